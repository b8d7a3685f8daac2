// The translation tells its observer of every element it writes; heard part by
// part, the main part then the ingredients, the names follow the document.
#include <gtest/gtest.h>

#include "translate/Mensagem.h"
#include "translate/Observador.h"
#include "translate/Traducao.h"
#include "verify/Verifica.h"

namespace {

using namespace teste_verifica;

struct Escuta : traducao::TObservador {
  std::vector<std::string> principal, insumos;
  std::vector<long> linhas;
  void Elemento(traducao::TParte parte, long linha, std::string_view elemento, const traducao::TCampo*,
                std::string_view) override {
    (parte == traducao::TParte::Principal ? principal : insumos).emplace_back(elemento);
    linhas.push_back(linha);
  }
};

std::vector<std::string> MarcasDeAbertura(const std::string& xml) {
  std::vector<std::string> nomes;
  for (std::size_t p = xml.find('<'); p != std::string::npos; p = xml.find('<', p + 1)) {
    if (p + 1 >= xml.size() || xml[p + 1] == '/' || xml[p + 1] == '?') continue;
    const auto fim = xml.find_first_of(" >", p);
    nomes.push_back(xml.substr(p + 1, fim - p - 1));
  }
  return nomes;
}

TEST(MapaDosElementos, InTheDocumentsOrder) {
  apoio::DiretorioTemporario dir;
  for (const auto& linhas : {Movimentacao(), Inventario()}) {
    apoio::GravaArquivo("entrada.txt", Junta(linhas));
    Escuta escuta;
    {
      traducao::TMensagem mensagem("mensagem.tmp");
      DadosTransmissao dados;
      traducao::Traduz("entrada.txt", mensagem, dados, &escuta);
      mensagem.Salva("mensagem.xml");
    }
    std::vector<std::string> ouvidos = escuta.principal;
    ouvidos.insert(ouvidos.end(), escuta.insumos.begin(), escuta.insumos.end());
    EXPECT_EQ(ouvidos, MarcasDeAbertura(apoio::LeArquivo("mensagem.xml")));
    // Every element comes from a line of the file, never from beyond the end record.
    for (long l : escuta.linhas) {
      EXPECT_GE(l, 1);
      EXPECT_LT(l, static_cast<long>(linhas.size()));
    }
  }
}

}  // namespace
