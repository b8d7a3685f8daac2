// The record layouts as the translation reads them, written out as the
// Markdown of docs/registros.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace registros {

// The record types the document describes, in its order.
std::vector<std::string_view> TiposDocumentados();

// The document as the code's layout tables make it today. Translates one
// sample file per record type in a temporary working directory.
std::string Documento();

}  // namespace registros
