// Translation of the input file into the message document.
#pragma once

#include <string>

#include "translate/DadosTransmissao.h"
#include "translate/Mensagem.h"
#include "translate/Observador.h"

namespace traducao {

// The header and query records in the catalogue.
class TCatalogador;
void CatalogaCabecalhos(TCatalogador& c);

// Reads the whole file up to the end record "99", filling the document and the
// transmission data, and finishes the document.
// The observer, when given, hears of every line the loop skips and of the
// field behind every element.
void Traduz(const std::string& arquivoEntrada, TMensagem& mensagem, DadosTransmissao& dados,
            TObservador* observador = nullptr);

}  // namespace traducao
