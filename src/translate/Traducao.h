// Translation of the input file into the message document.
#pragma once

#include <string>

#include "translate/DadosTransmissao.h"
#include "translate/Mensagem.h"

namespace traducao {

// Reads the whole file up to the end record "99", filling the document and the
// transmission data, and finishes the document.
void Traduz(const std::string& arquivoEntrada, TMensagem& mensagem, DadosTransmissao& dados);

}  // namespace traducao
