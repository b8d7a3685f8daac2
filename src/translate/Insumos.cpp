#include "translate/Insumos.h"

#include "translate/Formas.h"

namespace traducao {
namespace {

// Layouts are kept one row per field, like the record layouts they follow.
// clang-format off

// --- Records 09 and 10: receipt ---

// The class stands last on the line and is written first.
constexpr TCampo kItem10[] = {
    {"classeTerapeutica", 53, 1},
    {"codigoInsumo", 3, 5},
    {"numeroLoteInsumo", 8, 20},
    {"insumoCNPJFornecedor", 28, 14, TRegra::Aparado, TConteudo::Cnpj},
    {"quantidadeInsumo", 42, 10, TRegra::Aparado, TConteudo::Quantidade},
    {"tipoUnidade", 52, 1},
};

constexpr TGrupoNotaFiscal kEntrada09 = {
    .grupo = "entradaInsumos",
    .notaFiscal = "notaFiscalEntradaInsumo",
    .data = {"dataRecebimentoInsumo", 49, 8, TRegra::Data, TConteudo::DataMovimento},
    .tipoItem = "10",
    .item = "insumoEntrada",
    .campos = kItem10,
};

// --- Records 11 and 12: sale to consumer ---

// The prolonged-use flag stands last on the line and is written first; the
// ingredient itself sits one level deeper than the compounding fields.
constexpr TCampo kUsoProlongado12 = {"usoProlongado", 61, 1};
constexpr TCampo kInsumo12[] = {
    {"codigoInsumo", 3, 5},
    {"numeroLoteInsumo", 8, 20},
    {"insumoCNPJFornecedor", 28, 14, TRegra::Aparado, TConteudo::Cnpj},
};
constexpr TCampo kFormula12[] = {
    {"quantidadeDeInsumoPorUnidadeFarmacotecnica", 42, 13, TRegra::Aparado, TConteudo::Quantidade},
    {"unidadeDeMedidaDoInsumo", 55, 1},
    {"unidadeFarmacotecnica", 56, 1},
    {"quantidadeDeUnidadesFarmacotecnicas", 57, 4, TRegra::Aparado, TConteudo::Quantidade},
};

void ItemVenda12(TSaidaXml& s) {
  s.Abre("substanciaInsumoVendaAoConsumidor");
  s.Escreve(kUsoProlongado12);
  EscreveElemento(s, "insumoVendaAoConsumidor", kInsumo12);
  s.Escreve(kFormula12);
  s.Fecha("substanciaInsumoVendaAoConsumidor");
}

// Every field trimmed, unlike the medicine sale.
constexpr TGrupoVenda kVenda11 = {
    .grupo = "saidaInsumoVendaAoConsumidor",
    .tipoReceituario = {"tipoReceituarioInsumo", 3, 1},
    .numeroNotificacao = {"numeroNotificacaoInsumo", 4, 10},
    .dataPrescricao = {"dataPrescricaoInsumo", 14, 8, TRegra::Data},
    .prescritor = "prescritorInsumo",
    .ufConselho = {"UFConselho", 165, 2},
    .uso = {"usoInsumo", 22, 1},
    .comprador = "compradorInsumo",
    .paciente = "pacienteInsumo",
    .data = {"dataVendaInsumo", 23, 8, TRegra::Data, TConteudo::DataMovimento},
    .tipoItem = "12",
    .item = ItemVenda12,
};

// --- Records 13 and 14: transfer ---

constexpr TCampo kItem14[] = {
    {"codigoInsumo", 3, 5},
    {"numeroLoteInsumo", 8, 20},
    {"insumoCNPJFornecedor", 28, 14, TRegra::Aparado, TConteudo::Cnpj},
    {"quantidadeInsumo", 42, 10, TRegra::Aparado, TConteudo::Quantidade},
    {"tipoUnidade", 52, 1},
};

constexpr TGrupoNotaFiscal kTransferencia13 = {
    .grupo = "saidaInsumoTransferencia",
    .notaFiscal = "notaFiscalTransferenciaInsumo",
    .data = {"dataTransferenciaInsumo", 49, 8, TRegra::Data, TConteudo::DataMovimento},
    .tipoItem = "14",
    .item = "insumoTransferencia",
    .campos = kItem14,
};

// --- Record 15: loss ---

// Two supplier numbers at different depths: one identifies the ingredient, the
// other closes the record after the date.
constexpr TCampo kMotivoPerda15 = {"motivoPerdaInsumo", 3, 2};
constexpr TCampo kInsumoPerda15[] = {
    {"codigoInsumo", 5, 5},
    {"numeroLoteInsumo", 10, 20},
    {"insumoCNPJFornecedor", 30, 14, TRegra::Aparado, TConteudo::Cnpj},
};
constexpr TCampo kQuantidadePerda15[] = {
    {"quantidadeInsumoPerda", 44, 10, TRegra::Aparado, TConteudo::Quantidade},
    {"tipoUnidadePerda", 54, 1, TRegra::Bruto},
};
constexpr TCampo kFimPerda15[] = {
    {"dataPerdaInsumo", 55, 8, TRegra::Data, TConteudo::DataMovimento},
    {"insumoCNPJFornecedor", 63, 14, TRegra::Aparado, TConteudo::Cnpj},
};

// clang-format on

}  // namespace

void EntradaInsumos(TContexto& c) {
  TraduzGrupoNotaFiscal(c.leitor, c.mensagem.Insumos(), kEntrada09);
}

void SaidaInsumoVendaAoConsumidor(TContexto& c) {
  TraduzGrupoVenda(c.leitor, c.mensagem.Insumos(), kVenda11);
}

void SaidaInsumoTransferencia(TContexto& c) {
  TraduzGrupoNotaFiscal(c.leitor, c.mensagem.Insumos(), kTransferencia13);
}

void SaidaInsumoPerda(TContexto& c) {
  TSaidaXml& s = c.mensagem.Insumos();
  s.Abre("saidaInsumoPerda");
  s.Escreve(kMotivoPerda15);
  s.Abre("substanciaInsumoPerda");
  EscreveElemento(s, "insumoPerda", kInsumoPerda15);
  s.Escreve(kQuantidadePerda15);
  s.Fecha("substanciaInsumoPerda");
  s.Escreve(kFimPerda15);
  s.Fecha("saidaInsumoPerda");
}

void CatalogaInsumos(TCatalogador& c) {
  CatalogaGrupoNotaFiscal(c, "09", kEntrada09);
  CatalogaGrupoVenda(c, "11", kVenda11, {std::span(&kUsoProlongado12, 1), kInsumo12, kFormula12});
  CatalogaGrupoNotaFiscal(c, "13", kTransferencia13);
  c.Registro("15", TFamilia::Movimento)
      .Le({std::span(&kMotivoPerda15, 1), kInsumoPerda15, kQuantidadePerda15, kFimPerda15});
}

}  // namespace traducao
