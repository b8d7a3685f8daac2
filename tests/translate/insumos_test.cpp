// Ingredient movements: receipt (09/10), sale (11/12), transfer (13/14), loss (15).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/Apoio.h"

namespace {

using apoio::Cp1252;
using apoio::Linha;

// The expected message is written element by element.
std::string X(std::string_view nome, std::string_view conteudo = {}) {
  // Short alias for apoio::Elemento; it is called with a name alone for fields expected empty.
  return apoio::Elemento(nome, conteudo);
}

const std::string kCabecalho = apoio::Cabecalho("01");

using apoio::Corpo;

// Translates the lines through apoio::TraduzCorpo; the tests read its insumos and medicamentos
// containers.
Corpo Traduz(const std::vector<std::string>& linhas) {
  return apoio::TraduzCorpo(linhas);
}

// --- Invoice groups, 09 and 13 ---

Linha NotaFiscal(std::string_view tipo) {
  // Dates are written as YYYYMMDD on the line and expected as YYYY-MM-DD: "20240306" becomes
  // "2024-03-06".
  return apoio::LinhaNotaFiscal(
      tipo,
      {.numero = "000045678", .data = "20240306", .origem = "43940618000144", .dataMovimento = "20240307"});
}

// The invoice block takes its wrapper name as an argument, so entry 09 and transfer 13 share one
// expectation.
std::string NotaFiscalEsperada(std::string_view elemento) {
  return X(elemento, X("numeroNotaFiscal", "000045678") + X("tipoOperacaoNotaFiscal", "1") +
                         X("dataNotaFiscal", "2024-03-06") + X("cnpjOrigem", "43940618000144") +
                         X("cnpjDestino", "11222333000181"));
}

// Code, batch, supplier, quantity and unit at 3, 8, 28, 42 and 52 on records 10 and 14.
Linha Item(std::string_view tipo, std::string_view lote, std::string_view quantidade) {
  // Record 14 ends at 52 with the unit, and record 10 has one more column, 53, which the cases
  // fill with the class. On a 14, a class placed at 53 lies past the record's end and is not
  // written.
  return Linha(tipo).Em(3, "03546").Em(8, lote).Em(28, "43940618000144").Em(42, quantidade).Em(52, "1");
}

// The class is not part of this block: for entries, the case puts classeTerapeutica before it.
std::string InsumoEsperado(std::string_view lote, std::string_view quantidade) {
  return X("codigoInsumo", "03546") + X("numeroLoteInsumo", lote) +
         X("insumoCNPJFornecedor", "43940618000144") + X("quantidadeInsumo", quantidade) +
         X("tipoUnidade", "1");
}

// --- Sale, 11 with 12 ---

Linha Venda() {
  // The council "CRO" at 161 is not blank, so whatever stands at 434 is never read for this line.
  return apoio::LinhaVenda("11", {.tipoReceituario = "5",
                                  .notificacao = "0000123456",
                                  .dataPrescricao = "20240312",
                                  .dataVenda = "20240313",
                                  .prescritor = "Dr. Sérgio Luís Magalhães",
                                  .registro = "98765",
                                  .conselho = "CRO",
                                  .ufConselho = "MG",
                                  .comprador = "Conceição Aparecida Lopes",
                                  .documento = "MG1234567",
                                  .ufDocumento = "MG",
                                  .paciente = "João Pedro Lopes",
                                  .idade = "8",
                                  .sexo = "1",
                                  .cid = "J01"});
}

// Record 12 ends at 61 with the prolonged-use flag; "  30" at 57 is expected trimmed to "30".
Linha ItemVenda(std::string_view uso) {
  return Linha("12")
      .Em(3, "03546")
      .Em(8, "IN2024X3")
      .Em(28, "43940618000144")
      .Em(42, "0.500000")
      .Em(55, "1")
      .Em(56, "2")
      .Em(57, "  30")
      .Em(61, uso);
}

// usoProlongado comes first, before the nested block of code, batch and supplier, even though it
// is the last column of the line.
std::string ItemVendaEsperado(std::string_view uso) {
  return X("substanciaInsumoVendaAoConsumidor",
           X("usoProlongado", uso) +
               X("insumoVendaAoConsumidor", X("codigoInsumo", "03546") + X("numeroLoteInsumo", "IN2024X3") +
                                                X("insumoCNPJFornecedor", "43940618000144")) +
               X("quantidadeDeInsumoPorUnidadeFarmacotecnica", "0.500000") +
               X("unidadeDeMedidaDoInsumo", "1") + X("unidadeFarmacotecnica", "2") +
               X("quantidadeDeUnidadesFarmacotecnicas", "30"));
}

// Accented names are compared after Cp1252, so the expectation holds Windows-1252 bytes for them.
const std::string kComprador =
    X("compradorInsumo", X("nomeComprador", Cp1252("Conceição Aparecida Lopes")) + X("tipoDocumento", "2") +
                             X("numeroDocumento", "MG1234567") + X("orgaoExpedidor", "SSP") +
                             X("UFEmissaoDocumento", "MG"));
const std::string kPaciente =
    X("pacienteInsumo", X("nome", Cp1252("João Pedro Lopes")) + X("idade", "8") + X("unidadeIdade", "1") +
                            X("sexo", "1") + X("cid", "J01"));

// The defaults match Venda(), and each case overrides only what its line changes. An empty
// comprador or paciente drops that whole block. Items go after the patient, and the sale date
// closes the element even though it is read from 23.
struct VendaEsperada {
  std::string tipoReceituario = "5";
  std::string conselho = "CRO";
  std::string uf = "MG";
  std::string uso = "1";
  std::string comprador = kComprador;
  std::string paciente = kPaciente;
  std::string itens = {};

  std::string Xml() const {
    return X("saidaInsumoVendaAoConsumidor",
             X("tipoReceituarioInsumo", tipoReceituario) + X("numeroNotificacaoInsumo", "0000123456") +
                 X("dataPrescricaoInsumo", "2024-03-12") +
                 X("prescritorInsumo", X("nomePrescritor", Cp1252("Dr. Sérgio Luís Magalhães")) +
                                           X("numeroRegistroProfissional", "98765") +
                                           X("conselhoProfissional", conselho) + X("UFConselho", uf)) +
                 X("usoInsumo", uso) + comprador + paciente + itens + X("dataVendaInsumo", "2024-03-13"));
  }
};

// --- Loss, 15 ---

Linha Perda() {
  // The second supplier at 63 is fourteen characters long and ends at 76, the length the catalogue
  // gives record 15.
  return Linha("15")
      .Em(3, "2")
      .Em(5, "03546")
      .Em(10, "IN2023K1")
      .Em(30, "43940618000144")
      .Em(44, "12.500000")
      .Em(54, "1")
      .Em(55, "20240321")
      .Em(63, "60665981000118");
}

// The defaults match Perda(); the date is written after the substance block, and the second
// supplier comes last.
std::string PerdaEsperada(std::string_view motivo = "2", std::string_view unidade = "1",
                          std::string_view segundoFornecedor = "60665981000118") {
  return X("saidaInsumoPerda",
           X("motivoPerdaInsumo", motivo) +
               X("substanciaInsumoPerda",
                 X("insumoPerda", X("codigoInsumo", "03546") + X("numeroLoteInsumo", "IN2023K1") +
                                      X("insumoCNPJFornecedor", "43940618000144")) +
                     X("quantidadeInsumoPerda", "12.500000") + X("tipoUnidadePerda", unidade)) +
               X("dataPerdaInsumo", "2024-03-21") + X("insumoCNPJFornecedor", segundoFornecedor));
}

struct Caso {
  const char* nome;
  std::vector<std::string> linhas;
  // Everything expected in the ingredient container, in file order.
  std::string insumos;
};

class Insumo : public ::testing::Test {
 protected:
  // Ingredients never reach the medicine container.
  static void Verifica(const std::vector<Caso>& casos) {
    // Each case is translated separately under SCOPED_TRACE, and the whole ingredient container is
    // compared as one string.
    for (const auto& c : casos) {
      SCOPED_TRACE(c.nome);
      const Corpo corpo = Traduz(c.linhas);
      EXPECT_EQ(corpo.insumos, c.insumos);
      EXPECT_EQ(corpo.medicamentos, "");
    }
  }
  apoio::DiretorioTemporario dir_;
};

// An item whose type does not belong to the open group closes that group and is dropped: a 10
// after a 13, and then a 14 and a 12 after a 09, write nothing of their own. A loss is a single
// line and never opens a group.
TEST_F(Insumo, GroupsAndItems) {
  const std::string entrada = NotaFiscalEsperada("notaFiscalEntradaInsumo");
  const std::string recebimento = X("dataRecebimentoInsumo", "2024-03-07");
  const std::string transferencia = NotaFiscalEsperada("notaFiscalTransferenciaInsumo");
  const std::string dataTransferencia = X("dataTransferenciaInsumo", "2024-03-07");
  // The first case shows the item class at 53 leading its insumoEntrada, the batch "  IN2024X4  "
  // trimmed, and "     250" becoming "250", while "0000100.00" keeps its zeros. A 09 with no items
  // still writes its group, and a second 09 closes the first.
  Verifica({
      {"recebimento com dois itens seguido de perda",
       {NotaFiscal("09"), Item("10", "IN2024X3", "0000100.00").Em(53, "2"),
        Item("10", "  IN2024X4  ", "     250").Em(53, "1"), Perda()},
       X("entradaInsumos",
         entrada +
             X("insumoEntrada", X("classeTerapeutica", "2") + InsumoEsperado("IN2024X3", "0000100.00")) +
             X("insumoEntrada", X("classeTerapeutica", "1") + InsumoEsperado("IN2024X4", "250")) +
             recebimento) +
           PerdaEsperada()},
      {"duas entradas iguais seguidas",
       {NotaFiscal("09"), NotaFiscal("09")},
       X("entradaInsumos", entrada + recebimento) + X("entradaInsumos", entrada + recebimento)},
      {"transferencia com item",
       {NotaFiscal("13"), Item("14", "IN2024X3", "5.000000").Em(53, "2")},
       X("saidaInsumoTransferencia", transferencia +
                                         X("insumoTransferencia", InsumoEsperado("IN2024X3", "5.000000")) +
                                         dataTransferencia)},
      {"transferencia seguida do fim",
       {NotaFiscal("13")},
       X("saidaInsumoTransferencia", transferencia + dataTransferencia)},
      {"venda com itens, uso prolongado primeiro e insumo aninhado",
       {Venda(), ItemVenda("S"), ItemVenda("N")},
       VendaEsperada{.itens = ItemVendaEsperado("S") + ItemVendaEsperado("N")}.Xml()},
      {"item de outro grupo encerra o grupo e e pulado",
       {NotaFiscal("13"), Item("10", "IN2024X3", "1"), NotaFiscal("09"), Item("14", "IN2024X3", "1"),
        Item("12", "IN2024X3", "1")},
       X("saidaInsumoTransferencia", transferencia + dataTransferencia) +
           X("entradaInsumos", entrada + recebimento)},
      {"perda de uma linha seguida de qualquer registro",
       {Perda(), Perda(), NotaFiscal("13")},
       PerdaEsperada() + PerdaEsperada() + X("saidaInsumoTransferencia", transferencia + dataTransferencia)},
  });
}

// Motivo "  " is trimmed to empty, but unit " " is kept as written. Cutting the line to 62
// characters leaves the second supplier at 63 beyond its end, so that field is empty.
TEST_F(Insumo, ALossTrimsAllButTheUnit) {
  Verifica({
      {"motivo e unidade em branco", {Perda().Em(3, "  ").Em(54, " ")}, PerdaEsperada("", " ")},
      {"linha de 62 caracteres deixa o segundo fornecedor vazio",
       {Perda().Texto().substr(0, 62)},
       PerdaEsperada("2", "1", "")},
  });
}

// A line holding only its sale date still writes every prescription and prescriber element, all
// empty, and writes the prescription date as "    -  -  " because blanks keep their places; buyer
// and patient are absent. For 11, tipo de receituário, uso and the council's UF are trimmed.
TEST_F(Insumo, TheSalesDecisions) {
  // One hundred blanks at 167 or 308 empty the buyer or patient fields, and that whole block is
  // then left out.
  const std::string branco100(100, ' ');
  Verifica({
      {"conselho em branco em 161 vem de 434",
       {Venda().Em(161, "    ").Em(434, "   CRM    ")},
       VendaEsperada{.conselho = "CRM"}.Xml()},
      {"conselho em branco nos dois lugares", {Venda().Em(161, "    ")}, VendaEsperada{.conselho = ""}.Xml()},
      {"conselho em 161 ignora 434", {Venda().Em(434, "CRM")}, VendaEsperada{}.Xml()},
      {"sem comprador", {Venda().Em(167, branco100)}, VendaEsperada{.comprador = ""}.Xml()},
      {"sem paciente", {Venda().Em(308, branco100)}, VendaEsperada{.paciente = ""}.Xml()},
      {"prescritor em branco ainda e escrito",
       {Linha("11").Em(23, "20240313").Texto()},
       X("saidaInsumoVendaAoConsumidor",
         X("tipoReceituarioInsumo") + X("numeroNotificacaoInsumo") + X("dataPrescricaoInsumo", "    -  -  ") +
             X("prescritorInsumo", X("nomePrescritor") + X("numeroRegistroProfissional") +
                                       X("conselhoProfissional") + X("UFConselho")) +
             X("usoInsumo") + X("dataVendaInsumo", "2024-03-13"))},
      {"tipo de receituario, uso e UF do conselho sao aparados",
       {Venda().Em(3, " ").Em(22, " ").Em(165, "  ")},
       VendaEsperada{.tipoReceituario = "", .uf = "", .uso = ""}.Xml()},
  });
}

}  // namespace
