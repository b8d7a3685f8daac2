// Translation of the input file into the message document.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "translate/DadosTransmissao.h"
#include "translate/Mensagem.h"
#include "translate/Observador.h"

namespace traducao {

// A field of a header or query record that fills the transmission data rather
// than an element; `campo.elemento` names the member.
struct TCampoDeAcesso {
  TCampo campo;
  std::string DadosTransmissao::*destino;
};

// Those fields of record type `tipo` (01, 31 and 41; none for the others).
std::span<const TCampoDeAcesso> CamposDeAcesso(std::string_view tipo);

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
