#include <gtest/gtest.h>

#include <algorithm>

#include "docs/Registros.h"
#include "support/Apoio.h"
#include "translate/Traducao.h"

namespace {

TEST(Registros, TheDocumentMatchesTheOneGeneratedFromTheTables) {
  const std::string gerado = registros::Documento();
  const std::string guardado = apoio::LeArquivo(TRAMALDO_REGISTROS_MD);
  EXPECT_TRUE(gerado == guardado)
      << "docs/registros.md no longer matches the record layouts in the code. Regenerate it with\n"
         "  bash scripts/registros\n"
         "(or: cmake --build <build> --target registros) and commit the result.";
}

// A record type the translation reads must have its section in the document.
TEST(Registros, EveryTypeReadIsDocumented) {
  struct Ouvinte : traducao::TObservador {
    bool ignorada = false, lida = false;
    void LinhaIgnorada(long linha, std::string_view) override { ignorada |= linha == 2; }
    void ElementoDeCampo(long linha, const traducao::TCampo&) override { lida |= linha == 2; }
  };
  const auto documentados = registros::TiposDocumentados();
  apoio::DiretorioTemporario dir;
  for (int n = 0; n < 100; ++n) {
    const std::string tipo = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    if (std::find(documentados.begin(), documentados.end(), tipo) != documentados.end()) continue;
    SCOPED_TRACE(tipo);
    apoio::GravaArquivo(
        "entrada.txt",
        apoio::Arquivo({apoio::Cabecalho("01"), apoio::Linha(tipo).Em(3, std::string(600, '1')), "99"}));
    Ouvinte ouvinte;
    DadosTransmissao dados;
    traducao::TMensagem mensagem("mensagem.tmp");
    traducao::Traduz("entrada.txt", mensagem, dados, &ouvinte);
    EXPECT_TRUE(ouvinte.ignorada);
    EXPECT_FALSE(ouvinte.lida);
    EXPECT_FALSE(dados.Consulta);
  }
}

}  // namespace
