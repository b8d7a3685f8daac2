// The few JSON texts the agency's REST API exchanges: string literals (RFC 8259).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace submissao {

// The UTF-8 text as a JSON string literal, quotes included: '"' and '\' and
// the control characters escaped, everything else as it is. Throws
// std::runtime_error naming `nome` when the text is not valid UTF-8.
std::string TextoJson(std::string_view utf8, std::string_view nome);

// The text that a JSON string literal stands for, in UTF-8, when `json` is
// exactly one literal, white space around it allowed; nothing otherwise.
std::optional<std::string> LeTextoJson(std::string_view json);

}  // namespace submissao
