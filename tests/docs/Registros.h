// The record layouts as the translation reads them, written out as the
// Markdown of docs/registros.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "translate/Leitor.h"

namespace registros {

// The record types the document describes, in its order: the catalogue's.
std::vector<std::string_view> TiposDocumentados();

// The fields the translation fills in the message from a line of type `tipo`,
// found by translating full and partly blank sample lines, ordered by position.
std::vector<traducao::TCampo> CamposLidos(std::string_view tipo);

// The document as the code's layout tables make it today. Translates one
// sample file per record type in a temporary working directory.
std::string Documento();

}  // namespace registros
