// Base64 as the requests write it: XML Schema's base64Binary in lines, or in one piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace submissao {

// Standard alphabet with "=" padding, in lines of 76 characters, each full line
// followed by CR LF; a shorter last line has no line break.
std::string CodificaBase64(std::string_view bytes);

// Length of CodificaBase64's text for that many bytes.
std::uint64_t TamanhoBase64(std::uint64_t bytes);

// The same without line breaks, as JSON's byte strings are written.
std::string CodificaBase64Continuo(std::string_view bytes);
std::uint64_t TamanhoBase64Continuo(std::uint64_t bytes);

// Bytes per full line. Blocks of a multiple of it encode to whole lines, so
// encoding such blocks one after another gives the text of the whole.
constexpr std::size_t kBytesPorLinhaBase64 = 57;

}  // namespace submissao
