// The shapes of record that several families share: the invoice group, the
// sale on prescription with its prescriber, buyer and patient, and the loss of
// one medicine.
#pragma once

#include <span>
#include <string_view>

#include "translate/Catalogo.h"
#include "translate/Leitor.h"
#include "translate/Mensagem.h"

namespace traducao {

// Reads the lines after a group's first line while they are of the item type,
// handing each to `item` with its line current.
template <class Item>
void LeItens(TLeitor& leitor, std::string_view tipoItem, Item&& item) {
  for (leitor.Avanca(); leitor.Tipo() == tipoItem; leitor.Avanca()) item();
}

// One element holding one element per field, in the order given.
void EscreveElemento(TSaidaXml& saida, std::string_view elemento, std::span<const TCampo> campos);

// A group opened by an invoice line (02, 06, 09, 13, 19): the invoice has the
// same layout in all of them, and each item line fills one flat element.
struct TGrupoNotaFiscal {
  std::string_view grupo;
  std::string_view notaFiscal;
  TCampo data;  // on the invoice line, written after the items
  std::string_view tipoItem;
  std::string_view item;
  std::span<const TCampo> campos;  // the item's children in the order written
};

void TraduzGrupoNotaFiscal(TLeitor& leitor, TSaidaXml& saida, const TGrupoNotaFiscal& g);

// A sale on prescription (04, 11, 17). The header lines share every position and
// the prescriber, buyer and patient sub-trees; the families differ in the names
// of the sale's own elements and in which of them are trimmed.
struct TGrupoVenda {
  std::string_view grupo;
  TCampo tipoReceituario;
  TCampo numeroNotificacao;
  TCampo dataPrescricao;
  std::string_view prescritor;
  TCampo ufConselho;
  TCampo uso;
  std::string_view comprador;
  std::string_view paciente;
  TCampo data;  // on the header line, written after the items
  std::string_view tipoItem;
  void (*item)(TSaidaXml& saida);
};

void TraduzGrupoVenda(TLeitor& leitor, TSaidaXml& saida, const TGrupoVenda& g);

// A loss of one medicine (08, 21): reason and date stand at the same places,
// the medicine's fields differ.
void TraduzPerdaMedicamento(TSaidaXml& saida, std::string_view elemento, std::span<const TCampo> medicamento);

// The same shapes in the catalogue of records: the group line and its items,
// the sale header with its item's fields, the loss line.
void CatalogaGrupoNotaFiscal(TCatalogador& c, std::string_view tipo, const TGrupoNotaFiscal& g);
void CatalogaGrupoVenda(TCatalogador& c, std::string_view tipo, const TGrupoVenda& g,
                        std::initializer_list<std::span<const TCampo>> item);
void CatalogaPerdaMedicamento(TCatalogador& c, std::string_view tipo, std::span<const TCampo> medicamento);

}  // namespace traducao
