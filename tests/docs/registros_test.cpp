/*
 * Holds docs/registros.md to the translation code in three ways. The stored file must equal what
 * registros::Documento generates. Every two-digit type the document leaves out must be passed over
 * by the translation, with no field read and no Consulta set. For each catalogued type with
 * fields, the catalogue's non-service fields must equal those registros::CamposLidos finds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "docs/Registros.h"
#include "support/Apoio.h"
#include "translate/Catalogo.h"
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
  // Only events of the second line count: the sample puts the header first, the line of the type
  // under test second and the end record "99" third.
  struct Ouvinte : traducao::TObservador {
    bool ignorada = false, lida = false;
    void LinhaIgnorada(long linha, std::string_view) override { ignorada |= linha == 2; }
    void ElementoDeCampo(long linha, const traducao::TCampo&) override { lida |= linha == 2; }
  };
  const auto documentados = registros::TiposDocumentados();
  apoio::DiretorioTemporario dir;
  for (int n = 0; n < 100; ++n) {
    // n runs over every two-digit type, e.g. n = 7 gives "07" and n = 42 gives "42".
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

// The catalogue lists, for each type, every field the translation fills in
// the message from such a line, with its position, length and rule: the
// checker and the tests' samples rely on it.
class CatalogoDoTipo : public testing::TestWithParam<std::string_view> {};

TEST_P(CatalogoDoTipo, ListsTheFieldsTheTranslationReads) {
  // Fields compare by position, length, element name and rule; both lists are sorted before
  // comparing, so only their contents and repeats matter, not their order.
  const auto Chave = [](const traducao::TCampo& c) {
    return std::make_tuple(c.posicao, c.tamanho, std::string(c.elemento), static_cast<int>(c.regra));
  };
  std::vector<std::tuple<int, int, std::string, int>> catalogo, lidos;
  for (const traducao::TCampoDoRegistro& c : traducao::BuscaRegistro(GetParam())->campos)
    if (!c.paraServico) catalogo.push_back(Chave(*c.campo));
  for (const traducao::TCampo& c : registros::CamposLidos(GetParam())) lidos.push_back(Chave(c));
  std::sort(catalogo.begin(), catalogo.end());
  std::sort(lidos.begin(), lidos.end());
  EXPECT_EQ(catalogo, lidos);
}

// Every type but the end record, which holds no field.
std::vector<std::string_view> TiposComCampos() {
  std::vector<std::string_view> tipos;
  for (const traducao::TRegistro& r : traducao::Catalogo())
    if (r.familia != traducao::TFamilia::Fim) tipos.push_back(r.tipo);
  return tipos;
}

// Each instance is named after its type, e.g. Tipo01 for type "01".
INSTANTIATE_TEST_SUITE_P(Registros, CatalogoDoTipo, testing::ValuesIn(TiposComCampos()),
                         [](const auto& caso) { return "Tipo" + std::string(caso.param); });

}  // namespace
