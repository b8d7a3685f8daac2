// Compounded medicines: entry (16), sale (17/18), transfer (19/20), loss (21).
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
  // Short alias for apoio::Elemento; a name alone marks an element expected empty.
  return apoio::Elemento(nome, conteudo);
}

const std::string kCabecalho = apoio::Cabecalho("01");

// The tests compare only the medicine container, which is where every expectation in this file
// lies.
std::string Medicamentos(const std::vector<std::string>& linhas) {
  return apoio::TraduzCorpo(linhas).medicamentos;
}

// --- Entry, 16 ---

const std::string kEntrada =
    X("entradaMedicamentoTransformacao",
      X("medicamentoTransformacaoEntrada",
        X("registroMSMedicamento", "1005601230017") + X("numeroLoteMedicamento", "MP2024-001") +
            X("quantidadeMedicamento", "000030") + X("unidadeMedidaMedicamento", "2") +
            X("quantidadeInsumo", "15.000000") + X("unidadeDeMedidaDoInsumo", "1")) +
          X("dataTransformacaoEntrada", "2024-03-08"));

// --- Loss, 21 ---

Linha Perda() {
  // Record 21 ends at 56 with the unit; the two-character motivo "10" at 3 and the date at 5 come
  // before the product fields.
  return Linha("21")
      .Em(3, "10")
      .Em(5, "20240322")
      .Em(13, "1005601230017")
      .Em(26, "MP2024-001")
      .Em(46, "   2.50000")
      .Em(56, "2");
}

// The date is read from 5 but written last, after the product; "   2.50000" is trimmed to
// "2.50000".
const std::string kPerda =
    X("saidaMedicamentoTransformacaoPerda",
      X("motivoPerdaMedicamento", "10") +
          X("medicamentoPerda", X("registroMSMedicamento", "1005601230017") +
                                    X("numeroLoteMedicamento", "MP2024-001") +
                                    X("quantidadeInsumo", "2.50000") + X("unidadeDeMedidaDoInsumo", "2")) +
          X("dataPerdaMedicamento", "2024-03-22"));

// --- Transfer, 19 with 20 ---

Linha NotaFiscal() {
  // This invoice sets its operation type "2" and its destination explicitly.
  return apoio::LinhaNotaFiscal("19", {.numero = "000000077",
                                       .tipoOperacao = "2",
                                       .data = "20240314",
                                       .origem = "11222333000181",
                                       .destino = "11222333000262",
                                       .dataMovimento = "20240315"});
}

// The origin and destination here are the ones the line sets.
const std::string kNotaFiscal = X("notaFiscalTransferenciaMedicamento",
                                  X("numeroNotaFiscal", "000000077") + X("tipoOperacaoNotaFiscal", "2") +
                                      X("dataNotaFiscal", "2024-03-14") + X("cnpjOrigem", "11222333000181") +
                                      X("cnpjDestino", "11222333000262"));
// The transfer date closes the element, after any items.
const std::string kDataTransferencia = X("dataTransferenciaMedicamento", "2024-03-15");

// Record 20 ends at 46 with the unit; the quantity at 36 is ten characters long.
Linha ItemTransferencia(std::string_view quantidade) {
  return Linha("20").Em(3, "1005601230017").Em(16, "MP2024-001").Em(36, quantidade).Em(46, "1");
}

// A transfer item carries quantidadeInsumo and unidadeDeMedidaDoInsumo, the same element names as
// the entry's ingredient fields.
std::string ItemTransferenciaEsperado(std::string_view quantidade) {
  return X("medicamentoTransferencia",
           X("registroMSMedicamento", "1005601230017") + X("numeroLoteMedicamento", "MP2024-001") +
               X("quantidadeInsumo", quantidade) + X("unidadeDeMedidaDoInsumo", "1"));
}

// --- Sale, 17 with 18 ---

Linha Venda() {
  // No council is given for this line, and the expected default is "CRM"; the council tests below
  // change it at 161 and 434.
  return apoio::LinhaVenda("17", {.tipoReceituario = "1",
                                  .notificacao = "RJ00004521",
                                  .dataPrescricao = "20240316",
                                  .dataVenda = "20240317",
                                  .prescritor = "Dra. Luíza Helena Brandão",
                                  .registro = "52-123456-7",
                                  .ufConselho = "RJ",
                                  .comprador = "Antônio Carlos Simões",
                                  .documento = "RJ998877",
                                  .orgao = "IFP",
                                  .ufDocumento = "RJ",
                                  .paciente = "Beatriz Simões",
                                  .idade = "6",
                                  .unidadeIdade = "2",
                                  .cid = "R51"});
}

// Record 18 ends at 58 with the prolonged-use flag; "0060.00" at 48 is expected with its zeros.
Linha ItemVenda(std::string_view uso) {
  return Linha("18")
      .Em(3, "1005601230017")
      .Em(16, "MP2024-001")
      .Em(36, "0.250000")
      .Em(46, "1")
      .Em(47, "2")
      .Em(48, "0060.00")
      .Em(58, uso);
}

// usoProlongado leads the item, though it is the line's last column.
std::string ItemVendaEsperado(std::string_view uso) {
  return X("medicamentoVenda", X("usoProlongado", uso) + X("registroMSMedicamento", "1005601230017") +
                                   X("numeroLoteMedicamento", "MP2024-001") +
                                   X("quantidadeDeInsumoPorUnidadeFarmacotecnica", "0.250000") +
                                   X("unidadeDeMedidaDoInsumo", "1") + X("unidadeFarmacotecnica", "2") +
                                   X("quantidadeDeUnidadesFarmacotecnicas", "0060.00"));
}

// Names go through Cp1252, so their accented characters are compared as Windows-1252 bytes.
const std::string kComprador =
    X("compradorMedicamento", X("nomeComprador", Cp1252("Antônio Carlos Simões")) + X("tipoDocumento", "2") +
                                  X("numeroDocumento", "RJ998877") + X("orgaoExpedidor", "IFP") +
                                  X("UFEmissaoDocumento", "RJ"));
// Unit of age "2" is set on the line, while sexo "2" is expected without being set in Venda().
const std::string kPaciente =
    X("pacienteMedicamento", X("nome", Cp1252("Beatriz Simões")) + X("idade", "6") + X("unidadeIdade", "2") +
                                 X("sexo", "2") + X("cid", "R51"));

// The defaults match Venda(), and cases override only what they change; an empty comprador or
// paciente removes that whole block. Items sit between the patient and the sale date.
struct VendaEsperada {
  std::string tipoReceituario = "1";
  std::string conselho = "CRM";
  std::string uf = "RJ";
  std::string uso = "1";
  std::string comprador = kComprador;
  std::string paciente = kPaciente;
  std::string itens = {};

  std::string Xml() const {
    return X("saidaMedicamentoTransformacaoVendaAoConsumidor",
             X("tipoReceituarioMedicamento", tipoReceituario) +
                 X("numeroNotificacaoMedicamento", "RJ00004521") +
                 X("dataPrescricaoMedicamento", "2024-03-16") +
                 X("prescritorMedicamento", X("nomePrescritor", Cp1252("Dra. Luíza Helena Brandão")) +
                                                X("numeroRegistroProfissional", "52-123456-7") +
                                                X("conselhoProfissional", conselho) + X("UFConselho", uf)) +
                 X("usoMedicamento", uso) + comprador + paciente + itens +
                 X("dataVendaMedicamento", "2024-03-17"));
  }
};

// A case names its lines and the whole medicine container they must produce.
struct Caso {
  const char* nome;
  std::vector<std::string> linhas;
  std::string esperado;
};

class Manipulado : public ::testing::Test {
 protected:
  // Each case is translated on its own, and its medicine container is compared whole.
  static void Verifica(const std::vector<Caso>& casos) {
    for (const auto& c : casos) {
      SCOPED_TRACE(c.nome);
      EXPECT_EQ(Medicamentos(c.linhas), c.esperado);
    }
  }
  apoio::DiretorioTemporario dir_;
};

// The second case shows a 16 closing an open 02 group: the 02, holding only an invoice number,
// writes its other fields empty and both of its dates as "--". An 08 holding only a motivo does
// the same for its loss.
TEST_F(Manipulado, RecordsAndGroups) {
  // In the sale case, ItemVenda(" ") gives an empty usoProlongado, so item flags are trimmed. An
  // 18 or 20 that does not match the open group closes it and is dropped: after Venda(), the 20
  // ends the sale and the following 18 is dropped too.
  Verifica({
      {"entrada seguida de entrada", {apoio::Exemplo("16"), apoio::Exemplo("16")}, kEntrada + kEntrada},
      {"entrada seguida de grupo e de perda de medicamento",
       {apoio::Exemplo("16"), Linha("02").Em(3, "000012345"), apoio::Exemplo("16"), Linha("08").Em(3, "1")},
       kEntrada +
           X("entradaMedicamentos", X("notaFiscalEntradaMedicamento",
                                      X("numeroNotaFiscal", "000012345") + X("tipoOperacaoNotaFiscal") +
                                          X("dataNotaFiscal", "--") + X("cnpjOrigem") + X("cnpjDestino")) +
                                        X("dataRecebimentoMedicamento", "--")) +
           kEntrada +
           X("saidaMedicamentoPerda",
             X("motivoPerdaMedicamento", "1") +
                 X("medicamentoPerda", X("registroMSMedicamento") + X("numeroLoteMedicamento") +
                                           X("quantidadeMedicamento") + X("unidadeMedidaMedicamento")) +
                 X("dataPerdaMedicamento", "--"))},
      {"perda escreve a data por ultimo", {Perda(), Perda()}, kPerda + kPerda},
      {"venda com tres itens seguida de transferencia",
       {Venda(), ItemVenda("N"), ItemVenda("S"), ItemVenda(" "), NotaFiscal(),
        ItemTransferencia("0000010.5")},
       VendaEsperada{.itens = ItemVendaEsperado("N") + ItemVendaEsperado("S") + ItemVendaEsperado("")}.Xml() +
           X("saidaMedicamentoTransformacaoTransferencia",
             kNotaFiscal + ItemTransferenciaEsperado("0000010.5") + kDataTransferencia)},
      {"transferencia seguida do fim",
       {NotaFiscal()},
       X("saidaMedicamentoTransformacaoTransferencia", kNotaFiscal + kDataTransferencia)},
      {"itens fora do grupo sao pulados",
       {apoio::Exemplo("16"), ItemVenda("N"), ItemTransferencia("1"), Venda(), ItemTransferencia("1"),
        ItemVenda("S")},
       kEntrada + VendaEsperada{}.Xml()},
      {"so o tipo",
       {"16", "21"},
       X("entradaMedicamentoTransformacao",
         X("medicamentoTransformacaoEntrada", X("registroMSMedicamento") + X("numeroLoteMedicamento") +
                                                  X("quantidadeMedicamento") + X("unidadeMedidaMedicamento") +
                                                  X("quantidadeInsumo") + X("unidadeDeMedidaDoInsumo")) +
             X("dataTransformacaoEntrada", "--")) +
           X("saidaMedicamentoTransformacaoPerda",
             X("motivoPerdaMedicamento") +
                 X("medicamentoPerda", X("registroMSMedicamento") + X("numeroLoteMedicamento") +
                                           X("quantidadeInsumo") + X("unidadeDeMedidaDoInsumo")) +
                 X("dataPerdaMedicamento", "--"))},
  });
}

// For 17, only tipo de receituário is trimmed; uso " " and the council's UF "  " are written as
// they stand, unlike record 11 in the ingredient tests.
TEST_F(Manipulado, TheSalesDecisions) {
  // A hundred blanks at 167 or 308 empty the buyer or the patient; with both blank, the sale keeps
  // only its prescription, prescriber, use, items and date.
  const std::string branco100(100, ' ');
  // When 161 holds a council, "RMS" at 434 is ignored; when 161 is four blanks, 434 is trimmed and
  // used; when both are blank, the element is empty.
  Verifica({
      {"conselho em branco em 161 vem de 434",
       {Venda().Em(161, "    ").Em(434, "RMS")},
       VendaEsperada{.conselho = "RMS"}.Xml()},
      {"conselho em branco nos dois lugares", {Venda().Em(161, "    ")}, VendaEsperada{.conselho = ""}.Xml()},
      {"conselho em 161 ignora 434", {Venda().Em(434, "RMS")}, VendaEsperada{}.Xml()},
      {"sem comprador", {Venda().Em(167, branco100)}, VendaEsperada{.comprador = ""}.Xml()},
      {"sem paciente", {Venda().Em(308, branco100)}, VendaEsperada{.paciente = ""}.Xml()},
      {"sem comprador nem paciente",
       {Venda().Em(167, branco100).Em(308, branco100)},
       VendaEsperada{.comprador = "", .paciente = ""}.Xml()},
      {"receituario aparado, uso e UF do conselho como estao",
       {Venda().Em(3, " ").Em(22, " ").Em(165, "  ")},
       VendaEsperada{.tipoReceituario = "", .uf = "  ", .uso = " "}.Xml()},
  });
}

}  // namespace
