#include "translate/Inventario.h"

#include <span>
#include <string_view>

#include "translate/Formas.h"

namespace traducao {
namespace {

// Layouts are kept one row per field, like the record layouts they follow.
// clang-format off

// The names of the receipt items, but the class comes first on the line and
// every other field one position further right than on records 03 and 10.
constexpr TCampo kMedicamento32[] = {
    {"classeTerapeutica", 3, 1},
    {"registroMSMedicamento", 4, 13, TRegra::Aparado, TConteudo::RegistroMs},
    {"numeroLoteMedicamento", 17, 20},
    {"quantidadeMedicamento", 37, 6, TRegra::Aparado, TConteudo::QuantidadeInteira},
    {"unidadeMedidaMedicamento", 43, 1},
};

constexpr TCampo kInsumo33[] = {
    {"classeTerapeutica", 3, 1},
    {"codigoInsumo", 4, 5},
    {"numeroLoteInsumo", 9, 20},
    {"insumoCNPJFornecedor", 29, 14, TRegra::Aparado, TConteudo::Cnpj},
    {"quantidadeInsumo", 43, 10, TRegra::Aparado, TConteudo::Quantidade},
    {"tipoUnidade", 53, 1},
};

// clang-format on

// Consecutive lines are not gathered: each gets a wrapper of its own.
void TraduzPosicoes(TLeitor& leitor, TSaidaXml& s, std::string_view tipo, std::string_view envoltorio,
                    std::string_view item, std::span<const TCampo> campos) {
  const auto posicao = [&] {
    s.Abre(envoltorio);
    EscreveElemento(s, item, campos);
    s.Fecha(envoltorio);
  };
  posicao();
  LeItens(leitor, tipo, posicao);
}

}  // namespace

void InventarioMedicamentos(TContexto& c) {
  TraduzPosicoes(c.leitor, c.mensagem.Medicamentos(), "32", "entradaMedicamentos", "medicamentoEntrada",
                 kMedicamento32);
}

void InventarioInsumos(TContexto& c) {
  TraduzPosicoes(c.leitor, c.mensagem.Insumos(), "33", "entradaInsumos", "insumoEntrada", kInsumo33);
}

// Consecutive lines are single records to the catalogue: none is a group's item.
void CatalogaInventario(TCatalogador& c) {
  c.Registro("32", TFamilia::Inventario).Le(kMedicamento32);
  c.Registro("33", TFamilia::Inventario).Le(kInsumo33);
}

}  // namespace traducao
