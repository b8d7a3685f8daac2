#include "translate/Medicamentos.h"

#include <string>

namespace traducao {
namespace {

// Layouts are kept one row per field, like the record layouts they follow.
// clang-format off

// The invoice line of every invoice group: 02, 06, 09, 13 and 19.
constexpr Campo kNotaFiscal[] = {
    {"numeroNotaFiscal", 3, 9},
    {"tipoOperacaoNotaFiscal", 12, 1},
    {"dataNotaFiscal", 13, 8, Regra::Data},
    {"cnpjOrigem", 21, 14},
    {"cnpjDestino", 35, 14},
};

// The parts of the sale header at the same places in records 04, 11 and 17.
constexpr Campo kPrescritor[] = {
    {"nomePrescritor", 31, 100},
    {"numeroRegistroProfissional", 131, 30},
};
constexpr Campo kConselho = {"conselhoProfissional", 161, 4};
// Read only when the field at 161 is blank.
constexpr Campo kConselhoAlternativo = {"conselhoProfissional", 434, 10};

constexpr Campo kNomeComprador = {"nomeComprador", 167, 100};
constexpr Campo kComprador[] = {
    kNomeComprador,
    {"tipoDocumento", 267, 2},
    {"numeroDocumento", 269, 30},
    {"orgaoExpedidor", 299, 7},
    {"UFEmissaoDocumento", 306, 2},
};

constexpr Campo kNomePaciente = {"nome", 308, 100};
constexpr Campo kPaciente[] = {
    kNomePaciente,
    {"idade", 408, 4},
    {"unidadeIdade", 412, 1},
    {"sexo", 413, 1},
    {"cid", 414, 20},
};

// Loss records 08 and 21: reason and date before the medicine on the line,
// the date written last.
constexpr Campo kMotivoPerda = {"motivoPerdaMedicamento", 3, 2};
constexpr Campo kDataPerda = {"dataPerdaMedicamento", 5, 8, Regra::Data};

// --- Records 02 and 03: entry ---

// The class stands last on the line and is written first.
constexpr Campo kItem03[] = {
    {"classeTerapeutica", 43, 1},
    {"registroMSMedicamento", 3, 13},
    {"numeroLoteMedicamento", 16, 20},
    {"quantidadeMedicamento", 36, 6},
    {"unidadeMedidaMedicamento", 42, 1},
};

constexpr GrupoNotaFiscal kEntrada02 = {
    .grupo = "entradaMedicamentos",
    .notaFiscal = "notaFiscalEntradaMedicamento",
    .data = {"dataRecebimentoMedicamento", 49, 8, Regra::Data},
    .tipoItem = "03",
    .item = "medicamentoEntrada",
    .campos = kItem03,
};

// --- Records 04 and 05: sale to consumer ---

// The prolonged-use flag stands last on the line and is written first.
constexpr Campo kItem05[] = {
    {"usoProlongado", 43, 1},
    {"registroMSMedicamento", 3, 13},
    {"numeroLoteMedicamento", 16, 20},
    {"quantidadeMedicamento", 36, 6},
    {"unidadeMedidaMedicamento", 42, 1},
};

void ItemVenda05(TSaidaXml& s) {
  EscreveElemento(s, "medicamentoVenda", kItem05);
}

// Form type, use and council state are taken as they stand.
constexpr GrupoVenda kVenda04 = {
    .grupo = "saidaMedicamentoVendaAoConsumidor",
    .tipoReceituario = {"tipoReceituarioMedicamento", 3, 1, Regra::Bruto},
    .numeroNotificacao = {"numeroNotificacaoMedicamento", 4, 10},
    .dataPrescricao = {"dataPrescricaoMedicamento", 14, 8, Regra::Data},
    .prescritor = "prescritorMedicamento",
    .ufConselho = {"UFConselho", 165, 2, Regra::Bruto},
    .uso = {"usoMedicamento", 22, 1, Regra::Bruto},
    .comprador = "compradorMedicamento",
    .paciente = "pacienteMedicamento",
    .data = {"dataVendaMedicamento", 23, 8, Regra::Data},
    .tipoItem = "05",
    .item = ItemVenda05,
};

// --- Records 06 and 07: transfer ---

// Nothing is read beyond position 42.
constexpr Campo kItem07[] = {
    {"registroMSMedicamento", 3, 13},
    {"numeroLoteMedicamento", 16, 20},
    {"quantidadeMedicamento", 36, 6},
    {"unidadeMedidaMedicamento", 42, 1},
};

constexpr GrupoNotaFiscal kTransferencia06 = {
    .grupo = "saidaMedicamentoTransferencia",
    .notaFiscal = "notaFiscalTransferenciaMedicamento",
    .data = {"dataTransferenciaMedicamento", 49, 8, Regra::Data},
    .tipoItem = "07",
    .item = "medicamentoTransferencia",
    .campos = kItem07,
};

// --- Record 08: loss ---

// The item's fields, ten positions further on.
constexpr Campo kMedicamento08[] = {
    {"registroMSMedicamento", 13, 13},
    {"numeroLoteMedicamento", 26, 20},
    {"quantidadeMedicamento", 46, 6},
    {"unidadeMedidaMedicamento", 52, 1},
};

// clang-format on

}  // namespace

void EscreveElemento(TSaidaXml& s, std::string_view elemento, std::span<const Campo> campos) {
  s.Abre(elemento);
  s.Escreve(campos);
  s.Fecha(elemento);
}

void TraduzGrupoNotaFiscal(TLeitor& leitor, TSaidaXml& s, const GrupoNotaFiscal& g) {
  s.Abre(g.grupo);
  EscreveElemento(s, g.notaFiscal, kNotaFiscal);
  const std::string data = leitor.Valor(g.data);
  const long linhaData = leitor.NumeroLinha();
  LeItens(leitor, g.tipoItem, [&] { EscreveElemento(s, g.item, g.campos); });
  s.Texto(g.data, linhaData, data);
  s.Fecha(g.grupo);
}

void TraduzGrupoVenda(TLeitor& leitor, TSaidaXml& s, const GrupoVenda& g) {
  s.Abre(g.grupo);
  s.Escreve(g.tipoReceituario);
  s.Escreve(g.numeroNotificacao);
  s.Escreve(g.dataPrescricao);

  s.Abre(g.prescritor);
  s.Escreve(kPrescritor);
  s.Escreve(leitor.Aparado(kConselho.posicao, kConselho.tamanho).empty() ? kConselhoAlternativo : kConselho);
  s.Escreve(g.ufConselho);
  s.Fecha(g.prescritor);

  s.Escreve(g.uso);
  // Buyer and patient are left out when their names are blank, each on its own.
  if (!leitor.Aparado(kNomeComprador.posicao, kNomeComprador.tamanho).empty())
    EscreveElemento(s, g.comprador, kComprador);
  if (!leitor.Aparado(kNomePaciente.posicao, kNomePaciente.tamanho).empty())
    EscreveElemento(s, g.paciente, kPaciente);

  const std::string data = leitor.Valor(g.data);
  const long linhaData = leitor.NumeroLinha();
  LeItens(leitor, g.tipoItem, [&] { g.item(s); });
  s.Texto(g.data, linhaData, data);
  s.Fecha(g.grupo);
}

void TraduzPerdaMedicamento(TSaidaXml& s, std::string_view elemento, std::span<const Campo> medicamento) {
  s.Abre(elemento);
  s.Escreve(kMotivoPerda);
  EscreveElemento(s, "medicamentoPerda", medicamento);
  s.Escreve(kDataPerda);
  s.Fecha(elemento);
}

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

}  // namespace traducao
