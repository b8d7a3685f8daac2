#include "translate/Medicamentos.h"

#include "translate/Formas.h"

namespace traducao {
namespace {

// Layouts are kept one row per field, like the record layouts they follow.
// clang-format off

// --- Records 02 and 03: entry ---

// The class stands last on the line and is written first.
constexpr TCampo kItem03[] = {
    {"classeTerapeutica", 43, 1},
    {"registroMSMedicamento", 3, 13, TRegra::Aparado, TConteudo::RegistroMs},
    {"numeroLoteMedicamento", 16, 20},
    {"quantidadeMedicamento", 36, 6, TRegra::Aparado, TConteudo::QuantidadeInteira},
    {"unidadeMedidaMedicamento", 42, 1},
};

constexpr TGrupoNotaFiscal kEntrada02 = {
    .grupo = "entradaMedicamentos",
    .notaFiscal = "notaFiscalEntradaMedicamento",
    .data = {"dataRecebimentoMedicamento", 49, 8, TRegra::Data, TConteudo::DataMovimento},
    .tipoItem = "03",
    .item = "medicamentoEntrada",
    .campos = kItem03,
};

// --- Records 04 and 05: sale to consumer ---

// The prolonged-use flag stands last on the line and is written first.
constexpr TCampo kItem05[] = {
    {"usoProlongado", 43, 1},
    {"registroMSMedicamento", 3, 13, TRegra::Aparado, TConteudo::RegistroMs},
    {"numeroLoteMedicamento", 16, 20},
    {"quantidadeMedicamento", 36, 6, TRegra::Aparado, TConteudo::QuantidadeInteira},
    {"unidadeMedidaMedicamento", 42, 1},
};

void ItemVenda05(TSaidaXml& s) {
  EscreveElemento(s, "medicamentoVenda", kItem05);
}

// Form type, use and council state are taken as they stand.
constexpr TGrupoVenda kVenda04 = {
    .grupo = "saidaMedicamentoVendaAoConsumidor",
    .tipoReceituario = {"tipoReceituarioMedicamento", 3, 1, TRegra::Bruto},
    .numeroNotificacao = {"numeroNotificacaoMedicamento", 4, 10},
    .dataPrescricao = {"dataPrescricaoMedicamento", 14, 8, TRegra::Data},
    .prescritor = "prescritorMedicamento",
    .ufConselho = {"UFConselho", 165, 2, TRegra::Bruto},
    .uso = {"usoMedicamento", 22, 1, TRegra::Bruto},
    .comprador = "compradorMedicamento",
    .paciente = "pacienteMedicamento",
    .data = {"dataVendaMedicamento", 23, 8, TRegra::Data, TConteudo::DataMovimento},
    .tipoItem = "05",
    .item = ItemVenda05,
};

// --- Records 06 and 07: transfer ---

// Nothing is read beyond position 42.
constexpr TCampo kItem07[] = {
    {"registroMSMedicamento", 3, 13, TRegra::Aparado, TConteudo::RegistroMs},
    {"numeroLoteMedicamento", 16, 20},
    {"quantidadeMedicamento", 36, 6, TRegra::Aparado, TConteudo::QuantidadeInteira},
    {"unidadeMedidaMedicamento", 42, 1},
};

constexpr TGrupoNotaFiscal kTransferencia06 = {
    .grupo = "saidaMedicamentoTransferencia",
    .notaFiscal = "notaFiscalTransferenciaMedicamento",
    .data = {"dataTransferenciaMedicamento", 49, 8, TRegra::Data, TConteudo::DataMovimento},
    .tipoItem = "07",
    .item = "medicamentoTransferencia",
    .campos = kItem07,
};

// --- Record 08: loss ---

// The item's fields, ten positions further on.
constexpr TCampo kMedicamento08[] = {
    {"registroMSMedicamento", 13, 13, TRegra::Aparado, TConteudo::RegistroMs},
    {"numeroLoteMedicamento", 26, 20},
    {"quantidadeMedicamento", 46, 6, TRegra::Aparado, TConteudo::QuantidadeInteira},
    {"unidadeMedidaMedicamento", 52, 1},
};

// clang-format on

}  // namespace

void EntradaMedicamentos(TContexto& c) {
  TraduzGrupoNotaFiscal(c.leitor, c.mensagem.Medicamentos(), kEntrada02);
}

void SaidaMedicamentoVendaAoConsumidor(TContexto& c) {
  TraduzGrupoVenda(c.leitor, c.mensagem.Medicamentos(), kVenda04);
}

void SaidaMedicamentoTransferencia(TContexto& c) {
  TraduzGrupoNotaFiscal(c.leitor, c.mensagem.Medicamentos(), kTransferencia06);
}

void SaidaMedicamentoPerda(TContexto& c) {
  TraduzPerdaMedicamento(c.mensagem.Medicamentos(), "saidaMedicamentoPerda", kMedicamento08);
}

void CatalogaMedicamentos(TCatalogador& c) {
  CatalogaGrupoNotaFiscal(c, "02", kEntrada02);
  CatalogaGrupoVenda(c, "04", kVenda04, {kItem05});
  CatalogaGrupoNotaFiscal(c, "06", kTransferencia06);
  CatalogaPerdaMedicamento(c, "08", kMedicamento08);
}

}  // namespace traducao
