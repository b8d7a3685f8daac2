// Medicine movements: entry (02/03), sale (04/05), transfer (06/07), loss (08).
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
  // Every expected string is built by nesting X calls, so a group element wraps the concatenation
  // of its children, and a call without content gives an element with nothing inside, as the
  // short-line cases need.
  return apoio::Elemento(nome, conteudo);
}

// One movement header of type 01 is shared by every case, so cases differ only in the body lines
// they pass.
const std::string kCabecalho = apoio::Cabecalho("01");

// What `medicamentos` holds after translating the lines between a header and the end record.
std::string Medicamentos(const std::vector<std::string>& linhas, const std::string& cabecalho = kCabecalho) {
  // Only the medicine container is compared, so expected strings begin at the first movement
  // element and the header section is never checked here.
  return apoio::TraduzCorpo(linhas, cabecalho).medicamentos;
}

// --- Invoice groups, 02 and 06 ---

Linha NotaFiscal(std::string_view tipo) {
  // Groups 02 and 06 use one invoice line layout that differs only in its type.
  return apoio::LinhaNotaFiscal(tipo);
}

// Entry and transfer invoices have the same five children in the same order; only the wrapping
// element changes, for example notaFiscalEntradaMedicamento for 02.
std::string NotaFiscalEsperada(std::string_view elemento) {
  return X(elemento, X("numeroNotaFiscal", "000012345") + X("tipoOperacaoNotaFiscal", "1") +
                         X("dataNotaFiscal", "2024-03-04") + X("cnpjOrigem", "60665981000118") +
                         X("cnpjDestino", "11222333000181"));
}

// Registry number, batch, quantity and unit at 3, 16, 36 and 42 in every item.
Linha Item(std::string_view tipo, std::string_view lote, std::string_view quantidade) {
  // Column 43 is left unset so each case can add the type-specific field there: therapeutic class
  // on 03, prolonged use on 05, nothing read on 07.
  return Linha(tipo).Em(3, "1005601230017").Em(16, lote).Em(36, quantidade).Em(42, "1");
}

// Values come out trimmed: a batch of "  LT2024B07   " and a quantity of "    20" become LT2024B07
// and 20, while "000010" keeps its leading zeros.
std::string MedicamentoEsperado(std::string_view lote, std::string_view quantidade) {
  return X("registroMSMedicamento", "1005601230017") + X("numeroLoteMedicamento", lote) +
         X("quantidadeMedicamento", quantidade) + X("unidadeMedidaMedicamento", "1");
}

// --- Sale, 04 ---

Linha Venda() {
  // The sale tests edit this line at 161, 167, 267, 308 and 434 to steer which council, buyer and
  // patient elements are written.
  return apoio::LinhaVenda("04");
}

// The accented names pass through Cp1252 on the expected side too, so the comparison is of the
// same bytes the line carries.
const std::string kComprador =
    X("compradorMedicamento", X("nomeComprador", Cp1252("José Antônio da Silva")) + X("tipoDocumento", "2") +
                                  X("numeroDocumento", "123456789") + X("orgaoExpedidor", "SSP") +
                                  X("UFEmissaoDocumento", "SP"));
// Blanking the 100 columns from 308 drops this whole element, not just its children.
const std::string kPaciente =
    X("pacienteMedicamento", X("nome", Cp1252("Ana Luíza Gonçalves")) + X("idade", "35") +
                                 X("unidadeIdade", "1") + X("sexo", "2") + X("cid", "F32"));

// Defaults describe the unedited Venda() line; each case overrides only the members its edit
// changes, and Xml() rebuilds the full sale element around them.
struct VendaEsperada {
  std::string tipoReceituario = "2";
  std::string conselho = "CRM";
  std::string uf = "SP";
  std::string uso = "1";
  // Setting this to an empty string removes compradorMedicamento entirely, which is what a blank
  // buyer block produces.
  std::string comprador = kComprador;
  std::string paciente = kPaciente;
  // Empty by default: a sale with no 05 lines still closes with its sale date.
  std::string itens = {};

  // Items sit after buyer and patient and before the sale date, so the date is written only when
  // the sale group closes, after its last item.
  std::string Xml() const {
    return X("saidaMedicamentoVendaAoConsumidor",
             X("tipoReceituarioMedicamento", tipoReceituario) +
                 X("numeroNotificacaoMedicamento", "SP12345678") +
                 X("dataPrescricaoMedicamento", "2024-03-10") +
                 X("prescritorMedicamento", X("nomePrescritor", Cp1252("Dra. Márcia Conceição Araújo")) +
                                                X("numeroRegistroProfissional", "123456") +
                                                X("conselhoProfissional", conselho) + X("UFConselho", uf)) +
                 X("usoMedicamento", uso) + comprador + paciente + itens +
                 X("dataVendaMedicamento", "2024-03-11"));
  }
};

// --- Loss, 08 ---

Linha Perda() {
  // A loss is a single line with no item records: reason at 3, date at 5, then registry, batch,
  // quantity and unit at 13, 26, 46 and 52.
  return Linha("08")
      .Em(3, "3")
      .Em(5, "20240320")
      .Em(13, "1005601230017")
      .Em(26, "LT2023Z99")
      .Em(46, "000001")
      .Em(52, "2");
}

// The date is written last, after medicamentoPerda, though it comes before the item fields on the
// line; 20240320 becomes 2024-03-20.
const std::string kPerda =
    X("saidaMedicamentoPerda",
      X("motivoPerdaMedicamento", "3") +
          X("medicamentoPerda",
            X("registroMSMedicamento", "1005601230017") + X("numeroLoteMedicamento", "LT2023Z99") +
                X("quantidadeMedicamento", "000001") + X("unidadeMedidaMedicamento", "2")) +
          X("dataPerdaMedicamento", "2024-03-20"));

// One named case: the body lines and the exact medicamentos text they must produce.
struct Caso {
  const char* nome;
  std::vector<std::string> linhas;
  std::string esperado;
};

class Medicamento : public ::testing::Test {
 protected:
  // SCOPED_TRACE tags each failure with the case name, and EXPECT_EQ lets the loop go on, so every
  // failing case is reported in one run.
  static void Verifica(const std::vector<Caso>& casos) {
    for (const auto& c : casos) {
      SCOPED_TRACE(c.nome);
      EXPECT_EQ(Medicamentos(c.linhas), c.esperado);
    }
  }
  apoio::DiretorioTemporario dir_;
};

TEST_F(Medicamento, GroupsAndItems) {
  const std::string entrada = NotaFiscalEsperada("notaFiscalEntradaMedicamento");
  // The receipt date comes from the 02 line yet closes the entry group after its items; it is a
  // separate field from the 2024-03-04 invoice date.
  const std::string recebimento = X("dataRecebimentoMedicamento", "2024-03-05");
  const std::string transferencia = NotaFiscalEsperada("notaFiscalTransferenciaMedicamento");
  const std::string dataTransferencia = X("dataTransferenciaMedicamento", "2024-03-05");
  // A new 02 closes the open entry with its receipt date even when it has no items, a loss closes
  // right after its single line, and items whose type does not match the open group, such as 03
  // after a loss or in a sale and 07 in a sale, are skipped without output.
  Verifica({
      {"entrada com dois itens e uma transferencia",
       {NotaFiscal("02"), Item("03", "LT2024A01", "000010").Em(43, "2"),
        Item("03", "  LT2024B07   ", "    20").Em(43, "1"), NotaFiscal("06"),
        Item("07", "LT2024A01", "000004")},
       X("entradaMedicamentos",
         entrada +
             X("medicamentoEntrada",
               X("classeTerapeutica", "2") + MedicamentoEsperado("LT2024A01", "000010")) +
             X("medicamentoEntrada", X("classeTerapeutica", "1") + MedicamentoEsperado("LT2024B07", "20")) +
             recebimento) +
           X("saidaMedicamentoTransferencia",
             transferencia + X("medicamentoTransferencia", MedicamentoEsperado("LT2024A01", "000004")) +
                 dataTransferencia)},
      {"duas entradas seguidas, a primeira sem itens",
       {NotaFiscal("02"), NotaFiscal("02"), Item("03", "LT2024A01", "000010").Em(43, "2")},
       X("entradaMedicamentos", entrada + recebimento) +
           X("entradaMedicamentos",
             entrada +
                 X("medicamentoEntrada",
                   X("classeTerapeutica", "2") + MedicamentoEsperado("LT2024A01", "000010")) +
                 recebimento)},
      {"o item 07 nao le alem da posicao 42",
       {NotaFiscal("06"), Item("07", "LT2024A01", "000004").Em(43, "2 sobra")},
       X("saidaMedicamentoTransferencia",
         transferencia + X("medicamentoTransferencia", MedicamentoEsperado("LT2024A01", "000004")) +
             dataTransferencia)},
      {"venda com dois itens, uso prolongado primeiro",
       {Venda(), Item("05", "LT2024A01", "000002").Em(43, "N"),
        Item("05", "LT2024A01", "000001").Em(43, "S")},
       VendaEsperada{
           .itens =
               X("medicamentoVenda", X("usoProlongado", "N") + MedicamentoEsperado("LT2024A01", "000002")) +
               X("medicamentoVenda", X("usoProlongado", "S") + MedicamentoEsperado("LT2024A01", "000001"))}
           .Xml()},
      {"venda seguida do fim fecha com a data", {Venda()}, VendaEsperada{}.Xml()},
      {"perda escreve a data por ultimo", {Perda()}, kPerda},
      {"perda de uma linha seguida de outra perda e de uma entrada",
       {Perda(), Perda(), NotaFiscal("02")},
       kPerda + kPerda + X("entradaMedicamentos", entrada + recebimento)},
      {"itens fora do grupo sao pulados",
       {Perda(), Item("03", "LT2024A01", "000010"), Venda(), Item("05", "LT2024A01", "000002").Em(43, "N"),
        Item("03", "LT2024A01", "000010"), Item("07", "LT2024A01", "000010")},
       kPerda + VendaEsperada{.itens = X("medicamentoVenda", X("usoProlongado", "N") +
                                                                 MedicamentoEsperado("LT2024A01", "000002"))}
                    .Xml()},
  });
}

TEST_F(Medicamento, ShortLinesAndBlankDates) {
  // Fields beyond the end of a short line come out empty, but dates keep their dashes, so an empty
  // date gives "--".
  const std::string notaVazia = X("numeroNotaFiscal") + X("tipoOperacaoNotaFiscal") +
                                X("dataNotaFiscal", "--") + X("cnpjOrigem") + X("cnpjDestino");
  // All four medicine fields of an item cut at its type are empty, yet the item element is still
  // written.
  const std::string medicamentoVazio = X("registroMSMedicamento") + X("numeroLoteMedicamento") +
                                       X("quantidadeMedicamento") + X("unidadeMedidaMedicamento");
  // A line of two characters still yields the full group structure; a date of eight blanks is
  // reformatted to "    -  -  " rather than dropped; cutting the 02 line at 55 keeps seven date
  // digits, 2024030, giving 2024-03-0; a sale cut at 166 ends before the buyer at 167, so buyer
  // and patient are both omitted.
  Verifica({
      {"so o tipo",
       {"02", "03", "06", "07", "08"},
       X("entradaMedicamentos", X("notaFiscalEntradaMedicamento", notaVazia) +
                                    X("medicamentoEntrada", X("classeTerapeutica") + medicamentoVazio) +
                                    X("dataRecebimentoMedicamento", "--")) +
           X("saidaMedicamentoTransferencia", X("notaFiscalTransferenciaMedicamento", notaVazia) +
                                                  X("medicamentoTransferencia", medicamentoVazio) +
                                                  X("dataTransferenciaMedicamento", "--")) +
           X("saidaMedicamentoPerda", X("motivoPerdaMedicamento") + X("medicamentoPerda", medicamentoVazio) +
                                          X("dataPerdaMedicamento", "--"))},
      {"datas em branco e cortadas",
       {NotaFiscal("02").Em(13, "        ").Texto().substr(0, 55)},
       X("entradaMedicamentos", X("notaFiscalEntradaMedicamento",
                                  X("numeroNotaFiscal", "000012345") + X("tipoOperacaoNotaFiscal", "1") +
                                      X("dataNotaFiscal", "    -  -  ") + X("cnpjOrigem", "60665981000118") +
                                      X("cnpjDestino", "11222333000181")) +
                                    X("dataRecebimentoMedicamento", "2024-03-0"))},
      {"venda curta sem comprador nem paciente",
       {Venda().Texto().substr(0, 166)},
       VendaEsperada{.comprador = "", .paciente = ""}.Xml()},
  });
}

TEST_F(Medicamento, TheSalesDecisions) {
  // One hundred blanks cover the whole buyer block from 167 or patient block from 308, and a fully
  // blank block drops its element.
  const std::string branco100(100, ' ');
  // With the 41 document columns from 267 blank, the buyer element stays with its name and empty
  // document children.
  const std::string compradorSemDocumento =
      X("compradorMedicamento", X("nomeComprador", Cp1252("José Antônio da Silva")) + X("tipoDocumento") +
                                    X("numeroDocumento") + X("orgaoExpedidor") + X("UFEmissaoDocumento"));
  // The council is read from 161 and trimmed; only when that is blank is 434 used, so "  CRO     "
  // gives CRO, and it is empty when both are blank or the line ends before 434. Prescription type
  // at 3, use at 22 and council UF at 165 are copied untrimmed, so their blanks survive.
  Verifica({
      {"conselho em branco em 161 vem de 434",
       {Venda().Em(161, "    ").Em(434, "  CRO     ")},
       VendaEsperada{.conselho = "CRO"}.Xml()},
      {"conselho em branco nos dois lugares", {Venda().Em(161, "    ")}, VendaEsperada{.conselho = ""}.Xml()},
      {"conselho em branco e linha que acaba antes de 434",
       {Venda().Em(161, "    ").Texto().substr(0, 433)},
       VendaEsperada{.conselho = ""}.Xml()},
      {"conselho em 161 ignora 434",
       {Venda().Em(161, " CRF").Em(434, "CRO")},
       VendaEsperada{.conselho = "CRF"}.Xml()},
      {"sem comprador", {Venda().Em(167, branco100)}, VendaEsperada{.comprador = ""}.Xml()},
      {"sem paciente", {Venda().Em(308, branco100)}, VendaEsperada{.paciente = ""}.Xml()},
      {"sem comprador nem paciente",
       {Venda().Em(167, branco100).Em(308, branco100)},
       VendaEsperada{.comprador = "", .paciente = ""}.Xml()},
      {"comprador sem documento",
       {Venda().Em(267, std::string(41, ' '))},
       VendaEsperada{.comprador = compradorSemDocumento}.Xml()},
      {"tipo de receituario, uso e UF do conselho nao sao aparados",
       {Venda().Em(3, " ").Em(22, " ").Em(165, "  ")},
       VendaEsperada{.tipoReceituario = " ", .uf = "  ", .uso = " "}.Xml()},
  });
}

// A loss after an inventory header lands in medicamentos exactly as after a movement header.
TEST_F(Medicamento, AMovementInAnInventoryFile) {
  // Header of type 31 with CNPJ at 3, CPF at 17 and date at 28.
  const std::string inventario = Linha("31").Em(3, "11222333000181").Em(17, "12345678909").Em(28, "20240301");
  EXPECT_EQ(Medicamentos({Perda()}, inventario), kPerda);
}

}  // namespace
