// JSON string literals (RFC 8259): the one writer and the one reader of the
// program's JSON texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plataforma {

// Whether DEL (U+007F) is written as "\u007f": for a line a terminal may show.
enum class TDelJson { Literal, Escapado };

// The text as a JSON string literal, quotes included: '"' and '\' escaped, LF,
// CR and tab as "\n", "\r", "\t", the other characters below U+0020 as
// "\u00XX", everything else as it is. Text that is not valid UTF-8 is never
// refused and never copied: each byte that begins no well-formed sequence is
// written as U+FFFD, so the literal is always valid UTF-8. A caller that must
// not alter the text checks it first (Utf8Valido).
std::string TextoJson(std::string_view utf8, TDelJson del = TDelJson::Literal);

// The text that a JSON string literal stands for, in UTF-8, when `json` is
// exactly one literal, white space around it allowed; nothing otherwise, nor
// when the literal holds bytes or escapes that are not valid UTF-8.
std::optional<std::string> LeTextoJson(std::string_view json);

}  // namespace plataforma
