// What a record handler gets from the dispatch loop, and the shapes every
// record family shares.
#pragma once

#include <string_view>

#include "translate/DadosTransmissao.h"
#include "translate/Leitor.h"
#include "translate/Mensagem.h"

namespace traducao {

struct TContexto {
  TLeitor& leitor;
  TMensagem& mensagem;
  DadosTransmissao& dados;
};

using Tratador = void (*)(TContexto&);

// How a handler leaves the reader: a single-line record leaves its own line
// current and the loop advances; a group advances itself and returns with the
// first line that is not one of its items current.
enum class Consumo { LinhaUnica, Grupo };

// Reads the lines after a group's first line while they are of the item type,
// handing each to `item` with its line current.
template <class Item>
void LeItens(TLeitor& leitor, std::string_view tipoItem, Item&& item) {
  for (leitor.Avanca(); leitor.Tipo() == tipoItem; leitor.Avanca()) item();
}

}  // namespace traducao
