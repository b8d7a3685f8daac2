// The catalogue of records against the record layouts: where each type stands
// in the file, where its line ends, and what its checked fields hold.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/Apoio.h"
#include "translate/Catalogo.h"

namespace {

using traducao::TConteudo;
using traducao::TFamilia;

// The table holds every record type in the order the catalogue lists them; the first check
// compares that whole sequence, so a type added to or moved in the catalogue needs its row here at
// the same place.
TEST(Catalogo, EveryTypeWithItsPlaceAndLength) {
  const struct {
    std::string tipo;
    TFamilia familia;
    std::string cabecalho, itens, grupo;
    int tamanho;  // end of the farthest field
  } casos[] = {
      {"01", TFamilia::Cabecalho, "", "", "", 254},     {"02", TFamilia::Movimento, "01", "03", "", 56},
      {"03", TFamilia::Movimento, "01", "", "02", 43},  {"04", TFamilia::Movimento, "01", "05", "", 443},
      {"05", TFamilia::Movimento, "01", "", "04", 43},  {"06", TFamilia::Movimento, "01", "07", "", 56},
      {"07", TFamilia::Movimento, "01", "", "06", 42},  {"08", TFamilia::Movimento, "01", "", "", 52},
      {"09", TFamilia::Movimento, "01", "10", "", 56},  {"10", TFamilia::Movimento, "01", "", "09", 53},
      {"11", TFamilia::Movimento, "01", "12", "", 443}, {"12", TFamilia::Movimento, "01", "", "11", 61},
      {"13", TFamilia::Movimento, "01", "14", "", 56},  {"14", TFamilia::Movimento, "01", "", "13", 52},
      {"15", TFamilia::Movimento, "01", "", "", 76},    {"16", TFamilia::Movimento, "01", "", "", 61},
      {"17", TFamilia::Movimento, "01", "18", "", 443}, {"18", TFamilia::Movimento, "01", "", "17", 58},
      {"19", TFamilia::Movimento, "01", "20", "", 56},  {"20", TFamilia::Movimento, "01", "", "19", 46},
      {"21", TFamilia::Movimento, "01", "", "", 56},    {"31", TFamilia::Cabecalho, "", "", "", 254},
      {"32", TFamilia::Inventario, "31", "", "", 43},   {"33", TFamilia::Inventario, "31", "", "", 53},
      {"41", TFamilia::Consulta, "", "", "", 259},      {"99", TFamilia::Fim, "", "", "", 2},
  };
  // Collecting the types in catalogue order and comparing the two vectors catches a missing, extra
  // or reordered record in one expectation.
  std::vector<std::string> tipos;
  for (const traducao::TRegistro& r : traducao::Catalogo()) tipos.emplace_back(r.tipo);
  std::vector<std::string> esperados;
  for (const auto& c : casos) esperados.push_back(c.tipo);
  EXPECT_EQ(tipos, esperados);

  // ASSERT_NE returns from the whole test before a null lookup is dereferenced, so the rows after
  // the first unknown type go unchecked.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tipo);
    const traducao::TRegistro* r = traducao::BuscaRegistro(c.tipo);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->familia, c.familia);
    EXPECT_EQ(r->cabecalho, c.cabecalho);
    EXPECT_EQ(r->itens, c.itens);
    EXPECT_EQ(r->grupo, c.grupo);
    // TamanhoMaximo ignores what the line holds: the sale headers 04, 11 and 17 give 443 here,
    // while TamanhoDoRegistro can give 433 for them, as the next test shows.
    EXPECT_EQ(traducao::TamanhoMaximo(*r), c.tamanho);
  }
  // Lookups match the whole type: "00" is unknown, and "3" finds nothing even though 31, 32 and 33
  // begin with it.
  EXPECT_EQ(traducao::BuscaRegistro("00"), nullptr);
  EXPECT_EQ(traducao::BuscaRegistro("3"), nullptr);
}

// The prescriber's council has a second source at 434, read only when the
// first (161, four characters) is blank: the line's length follows.
TEST(Catalogo, SaleHeaderEndsWhereItsCouncilIsRead) {
  // Traced: "CRM" at 161 makes the record end at 433, just before the second source. An empty
  // field or three blanks make 434 part of the record, so it ends at 443, its farthest field.
  // "CRMV" fills all four characters and still gives 433.
  const struct {
    std::string tipo;
    std::string conselho;  // at 161
    int tamanho;
  } casos[] = {
      {"04", "CRM", 433}, {"04", "", 443},     {"04", "   ", 443}, {"11", "CRO", 433},
      {"11", "", 443},    {"17", "CRMV", 433}, {"17", "", 443},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tipo + " [" + c.conselho + "]");
    // The line is padded to 443 characters, so both council sources exist and only what stands at
    // 161 decides the length.
    const std::string linha = apoio::Linha(c.tipo).Em(161, c.conselho).Ate(443);
    EXPECT_EQ(traducao::TamanhoDoRegistro(*traducao::BuscaRegistro(c.tipo), linha), c.tamanho);
  }
  // Records without such a field end at their farthest field whatever the line holds.
  EXPECT_EQ(traducao::TamanhoDoRegistro(*traducao::BuscaRegistro("03"), "03"), 43);
  // 99 has only its type, so its record ends at 2.
  EXPECT_EQ(traducao::TamanhoDoRegistro(*traducao::BuscaRegistro("99"), "99"), 2);
}

// Every field of every record holds what its element calls for: an element
// absent from this table holds free text.
TEST(Catalogo, EveryFieldSaysWhatItHolds) {
  // A field marked paraServico must hold Livre even when its element is listed here. Every other
  // field must hold its element's kind, or Livre when the element is absent.
  const std::map<std::string, TConteudo> conteudos = {
      {"cnpjEmissor", TConteudo::Cnpj},
      {"cnpjOrigem", TConteudo::Cnpj},
      {"cnpjDestino", TConteudo::Cnpj},
      {"insumoCNPJFornecedor", TConteudo::Cnpj},
      {"cpfTransmissor", TConteudo::Cpf},
      {"dataInicio", TConteudo::InicioPeriodo},
      {"dataFim", TConteudo::FimPeriodo},
      {"dataRecebimentoMedicamento", TConteudo::DataMovimento},
      {"dataVendaMedicamento", TConteudo::DataMovimento},
      {"dataTransferenciaMedicamento", TConteudo::DataMovimento},
      {"dataPerdaMedicamento", TConteudo::DataMovimento},
      {"dataTransformacaoEntrada", TConteudo::DataMovimento},
      {"dataRecebimentoInsumo", TConteudo::DataMovimento},
      {"dataVendaInsumo", TConteudo::DataMovimento},
      {"dataTransferenciaInsumo", TConteudo::DataMovimento},
      {"dataPerdaInsumo", TConteudo::DataMovimento},
      {"quantidadeMedicamento", TConteudo::QuantidadeInteira},
      {"quantidadeInsumo", TConteudo::Quantidade},
      {"quantidadeInsumoPerda", TConteudo::Quantidade},
      {"quantidadeDeInsumoPorUnidadeFarmacotecnica", TConteudo::Quantidade},
      {"quantidadeDeUnidadesFarmacotecnicas", TConteudo::Quantidade},
      {"registroMSMedicamento", TConteudo::RegistroMs},
      {"tipoDocumento", TConteudo::TipoDocumento},
      {"numeroDocumento", TConteudo::NumeroDocumento},
  };
  for (const traducao::TRegistro& r : traducao::Catalogo())
    for (const traducao::TCampoDoRegistro& c : r.campos) {
      // The message names the record type, the element and the position, so a failure points at
      // one field.
      const std::string elemento(c.campo->elemento);
      const auto it = conteudos.find(elemento);
      const TConteudo esperado = c.paraServico || it == conteudos.end() ? TConteudo::Livre : it->second;
      EXPECT_EQ(c.campo->conteudo, esperado) << r.tipo << " " << elemento << " at " << c.campo->posicao;
    }
}

}  // namespace
