// What a record handler gets from the dispatch loop. The shapes the families
// share are in Formas.h.
#pragma once

#include "translate/DadosTransmissao.h"
#include "translate/Leitor.h"
#include "translate/Mensagem.h"

namespace traducao {

struct TContexto {
  TLeitor& leitor;
  TMontagemMensagem& mensagem;
  DadosTransmissao& dados;
};

using TTratador = void (*)(TContexto&);

// Each layout file describes its records to the catalogue through one.
class TCatalogador;

// How a handler leaves the reader: a single-line record leaves its own line
// current and the loop advances; a group advances itself and returns with the
// first line that is not one of its items current.
enum class TConsumo { LinhaUnica, Grupo };

}  // namespace traducao
