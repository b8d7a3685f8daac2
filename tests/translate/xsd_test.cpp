// Messages translated from realistic files, written in the order the agency's
// schema sets for the children of `medicamentos` and `insumos`, must validate
// against that schema. The translation itself follows the file's order.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "support/Apoio.h"

namespace {

using apoio::Cp1252;
using apoio::Linha;

// A template, so that it fits both the older and the newer (const) error
// callback of libxml2.
template <class Erro>
void AcumulaErro(void* destino, Erro erro) {
  auto& texto = *static_cast<std::string*>(destino);
  texto += "linha " + std::to_string(erro->line) + ": " + (erro->message ? erro->message : "?");
}

class Esquema : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!apoio::TemReferencia()) return;
    std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> analisador(
        xmlSchemaNewParserCtxt(apoio::Referencia("sngpc.xsd").string().c_str()), xmlSchemaFreeParserCtxt);
    esquema_ = xmlSchemaParse(analisador.get());
  }
  static void TearDownTestSuite() {
    if (esquema_) xmlSchemaFree(esquema_);
    esquema_ = nullptr;
  }
  void SetUp() override {
    if (!apoio::TemReferencia()) GTEST_SKIP() << "the agency's schema is not beside the project";
    ASSERT_NE(esquema_, nullptr) << "the schema did not compile";
  }

  // The schema's complaints about a message; empty when it validates.
  static std::string Erros(const std::string& xml) {
    std::string erros;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "envio.xml", nullptr, XML_PARSE_NONET),
        xmlFreeDoc);
    if (!doc) return "not well-formed";
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validador(
        xmlSchemaNewValidCtxt(esquema_), xmlSchemaFreeValidCtxt);
    xmlSchemaSetValidStructuredErrors(validador.get(), AcumulaErro, &erros);
    if (xmlSchemaValidateDoc(validador.get(), doc.get()) != 0 && erros.empty()) erros = "invalid";
    return erros;
  }

  static std::string Traduz(std::initializer_list<std::string> linhas) {
    return apoio::TraduzTexto(apoio::Arquivo(linhas)).xml;
  }

  static inline xmlSchemaPtr esquema_ = nullptr;
  apoio::DiretorioTemporario dir_;
};

using apoio::Cabecalho;

Linha NotaFiscal(std::string_view tipo, std::string_view numero, std::string_view operacao) {
  return Linha(tipo)
      .Em(3, numero)
      .Em(12, operacao)
      .Em(13, "20240304")
      .Em(21, "60665981000118")
      .Em(35, "11222333000181")
      .Em(49, "20240305");
}

// A sale header with every field; the sub-trees are blanked by the callers.
Linha Venda(std::string_view tipo) {
  return Linha(tipo)
      .Em(3, "2")
      .Em(4, "SP12345678")
      .Em(14, "20240310")
      .Em(22, "1")
      .Em(23, "20240311")
      .Em(31, Cp1252("Dra. Márcia Conceição Araújo"))
      .Em(131, "123456")
      .Em(161, "CRM")
      .Em(165, "SP")
      .Em(167, Cp1252("José Antônio da Silva"))
      .Em(267, "2")
      .Em(269, "123456789")
      .Em(299, "SSP")
      .Em(306, "SP")
      .Em(308, Cp1252("Ana Luíza Gonçalves"))
      .Em(408, "35")
      .Em(412, "1")
      .Em(413, "2")
      .Em(414, "F32")
      .Ate(443);
}

TEST_F(Esquema, AMovementInTheSchemasOrder) {
  const std::string branco100(100, ' ');
  const std::string xml = Traduz({
      Cabecalho("01"),
      // medicines
      NotaFiscal("02", "000012345", "1"),
      apoio::Exemplo("03"),
      Linha("03").Em(3, "1057300450021").Em(16, "LT2024B07").Em(36, "    20").Em(42, "2").Em(43, "1"),
      NotaFiscal("02", "000012400", "1"),
      Venda("04"),
      apoio::Exemplo("05"),
      Venda("04").Em(161, "    ").Em(434, "CRO").Em(167, branco100).Em(308, branco100),
      Linha("05").Em(3, "1057300450021").Em(16, "LT2024B07").Em(36, "000001").Em(42, "2").Em(43, "S"),
      NotaFiscal("06", "000000077", "2"),
      apoio::Exemplo("07"),
      apoio::Exemplo("08"),
      // compounded medicines
      apoio::Exemplo("16"),
      Venda("17").Em(308, branco100),
      apoio::Exemplo("18"),
      apoio::Exemplo("21"),
      // ingredients
      NotaFiscal("09", "000045678", "1"),
      apoio::Exemplo("10"),
      Venda("11").Em(3, "5").Em(167, branco100),
      apoio::Exemplo("12"),
      NotaFiscal("13", "000000078", "2"),
      apoio::Exemplo("14"),
      apoio::Exemplo("15"),
      "99",
  });
  EXPECT_EQ(Erros(xml), "") << xml;
}

TEST_F(Esquema, AnInventoryInTheSchemasOrder) {
  const std::string xml = Traduz({
      Cabecalho("31"),
      apoio::Exemplo("32"),
      Linha("32").Em(3, "1").Em(4, "1057300450021").Em(17, "LT2024B07").Em(37, "    35").Em(43, "2"),
      apoio::Exemplo("33"),
      "99",
  });
  EXPECT_EQ(Erros(xml), "") << xml;
}

// The schema is stricter than the translation: a file out of its order gives
// a message it rejects. This keeps the two tests above honest.
TEST_F(Esquema, OutOfOrderDoesNotValidate) {
  const std::string xml = Traduz({
      Cabecalho("01"),
      Linha("08").Em(3, "3").Em(5, "20240320").Em(13, "1005601230017").Em(26, "L1").Em(46, "1").Em(52, "1"),
      NotaFiscal("02", "000012345", "1"),
      "99",
  });
  EXPECT_NE(Erros(xml), "");
}

TEST_F(Esquema, TheExamples) {
  for (const char* exemplo : {"movimentacao.txt", "inventario.txt"}) {
    SCOPED_TRACE(exemplo);
    const std::string entrada = apoio::LeArquivo(std::filesystem::path(TRAMALDO_EXAMPLES_DIR) / exemplo);
    const std::string xml = apoio::TraduzTexto(entrada).xml;
    EXPECT_EQ(Erros(xml), "") << xml;
  }
}

}  // namespace
