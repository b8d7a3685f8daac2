// Second opinions on the program's output, from code it does not use itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace apoio {

// Standard Base64 without line breaks; nothing when the text is not Base64.
std::optional<std::string> DecodificaBase64(std::string_view texto);
// 32 upper-case hexadecimal digits.
std::string Md5Referencia(std::string_view dados);
// Size of the raw deflate (RFC 1951) of the bytes at the normal level, 6, as zlib makes it.
std::size_t DeflateNivel6(std::string_view dados);

}  // namespace apoio
