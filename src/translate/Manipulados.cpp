/*
 * Describes compounded-medicine records 16 to 21 and turns each into elements appended to the
 * message's medicines part. Each table row gives an element's name and its place on the line, and
 * the order of the rows is the order written, which can differ from the order on the line. The
 * handlers for 17 and 19 also read their item lines, 18 and 20, leaving the reader on the first
 * line of another type. CatalogaManipulados registers the same tables.
 */
#include "translate/Manipulados.h"

#include "translate/Formas.h"

namespace traducao {
namespace {

// Layouts are kept one row per field, like the record layouts they follow.
// clang-format off

// --- Record 16: entry of one compounded preparation ---

constexpr TCampo kMedicamento16[] = {
    {"registroMSMedicamento", 3, 13, TRegra::Aparado, TConteudo::RegistroMs},
    {"numeroLoteMedicamento", 16, 20},
    {"quantidadeMedicamento", 36, 6, TRegra::Aparado, TConteudo::QuantidadeInteira},
    {"unidadeMedidaMedicamento", 42, 1},
    {"quantidadeInsumo", 43, 10, TRegra::Aparado, TConteudo::Quantidade},
    {"unidadeDeMedidaDoInsumo", 53, 1},
};
// Starts right after the ingredient's unit at 53 and ends at 61, the farthest position record 16
// reads.
constexpr TCampo kData16 = {"dataTransformacaoEntrada", 54, 8, TRegra::Data, TConteudo::DataMovimento};

// --- Records 17 and 18: sale to consumer ---

// The prolonged-use flag stands last on the line and is written first.
constexpr TCampo kItem18[] = {
    {"usoProlongado", 58, 1},
    {"registroMSMedicamento", 3, 13, TRegra::Aparado, TConteudo::RegistroMs},
    {"numeroLoteMedicamento", 16, 20},
    {"quantidadeDeInsumoPorUnidadeFarmacotecnica", 36, 10, TRegra::Aparado, TConteudo::Quantidade},
    {"unidadeDeMedidaDoInsumo", 46, 1},
    {"unidadeFarmacotecnica", 47, 1},
    {"quantidadeDeUnidadesFarmacotecnicas", 48, 10, TRegra::Aparado, TConteudo::Quantidade},
};

// Called once for each 18 line, with that line current; the flag at 58 ends the line, so
// TamanhoMaximo for 18 is 58.
void ItemVenda18(TSaidaXml& s) {
  EscreveElemento(s, "medicamentoVenda", kItem18);
}

// Use and council state are taken as they stand; the form type is trimmed.
constexpr TGrupoVenda kVenda17 = {
    .grupo = "saidaMedicamentoTransformacaoVendaAoConsumidor",
    .tipoReceituario = {"tipoReceituarioMedicamento", 3, 1},
    .numeroNotificacao = {"numeroNotificacaoMedicamento", 4, 10},
    .dataPrescricao = {"dataPrescricaoMedicamento", 14, 8, TRegra::Data},
    .prescritor = "prescritorMedicamento",
    .ufConselho = {"UFConselho", 165, 2, TRegra::Bruto},
    .uso = {"usoMedicamento", 22, 1, TRegra::Bruto},
    .comprador = "compradorMedicamento",
    .paciente = "pacienteMedicamento",
    .data = {"dataVendaMedicamento", 23, 8, TRegra::Data, TConteudo::DataMovimento},
    .tipoItem = "18",
    .item = ItemVenda18,
};

// --- Records 19 and 20: transfer ---

constexpr TCampo kItem20[] = {
    {"registroMSMedicamento", 3, 13, TRegra::Aparado, TConteudo::RegistroMs},
    {"numeroLoteMedicamento", 16, 20},
    {"quantidadeInsumo", 36, 10, TRegra::Aparado, TConteudo::Quantidade},
    {"unidadeDeMedidaDoInsumo", 46, 1},
};

// The invoice fields end at 48, so the date sits at 49 to 56 on the 19 line but is written after
// the 20 items.
constexpr TGrupoNotaFiscal kTransferencia19 = {
    .grupo = "saidaMedicamentoTransformacaoTransferencia",
    .notaFiscal = "notaFiscalTransferenciaMedicamento",
    .data = {"dataTransferenciaMedicamento", 49, 8, TRegra::Data, TConteudo::DataMovimento},
    .tipoItem = "20",
    .item = "medicamentoTransferencia",
    .campos = kItem20,
};

// --- Record 21: loss ---

constexpr TCampo kMedicamento21[] = {
    {"registroMSMedicamento", 13, 13, TRegra::Aparado, TConteudo::RegistroMs},
    {"numeroLoteMedicamento", 26, 20},
    {"quantidadeInsumo", 46, 10, TRegra::Aparado, TConteudo::Quantidade},
    {"unidadeDeMedidaDoInsumo", 56, 1},
};

// clang-format on

}  // namespace

// Reads only the current 16 line and leaves the reader on it.
void EntradaMedicamentoTransformacao(TContexto& c) {
  TSaidaXml& s = c.mensagem.Medicamentos();
  s.Abre("entradaMedicamentoTransformacao");
  EscreveElemento(s, "medicamentoTransformacaoEntrada", kMedicamento16);
  s.Escreve(kData16);
  s.Fecha("entradaMedicamentoTransformacao");
}

// Use and council state are taken untrimmed, so a blank use at 22 yields one space rather than an
// empty value.
void SaidaMedicamentoTransformacaoVendaAoConsumidor(TContexto& c) {
  TraduzGrupoVenda(c.leitor, c.mensagem.Medicamentos(), kVenda17);
}

void SaidaMedicamentoTransformacaoTransferencia(TContexto& c) {
  TraduzGrupoNotaFiscal(c.leitor, c.mensagem.Medicamentos(), kTransferencia19);
}

// Reason at 3 and date at 5 to 12 come first on the line, so the medicine starts at 13 and ends
// with its unit at 56; the date is written last.
void SaidaMedicamentoTransformacaoPerda(TContexto& c) {
  TraduzPerdaMedicamento(c.mensagem.Medicamentos(), "saidaMedicamentoTransformacaoPerda", kMedicamento21);
}

// All four are movement records under header "01"; the order of the calls here does not matter,
// since Monta sorts the table afterwards.
void CatalogaManipulados(TCatalogador& c) {
  c.Registro("16", TFamilia::Movimento).Le(kMedicamento16).Le(kData16);
  CatalogaGrupoVenda(c, "17", kVenda17, {kItem18});
  CatalogaGrupoNotaFiscal(c, "19", kTransferencia19);
  CatalogaPerdaMedicamento(c, "21", kMedicamento21);
}

}  // namespace traducao
