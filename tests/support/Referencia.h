// Second opinions on the program's output, from code it does not use itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace apoio {

// Standard Base64 without line breaks; nothing when the text is not Base64.
std::optional<std::string> DecodificaBase64(std::string_view texto);
// The same, for text broken into CR LF lines as the program sends it.
std::optional<std::string> DecodificaBase64EmLinhas(std::string texto);
// 32 upper-case hexadecimal digits.
std::string Md5Referencia(std::string_view dados);
// Size of the raw deflate (RFC 1951) of the bytes at the normal level, 6, as zlib makes it.
std::size_t DeflateNivel6(std::string_view dados);

struct EntradaZip {
  std::string nome;
  std::uint16_t metodo = 0;      // ZIP_CM_STORE, ZIP_CM_DEFLATE
  std::uint64_t compactado = 0;  // stored size
  std::string conteudo;
};
// Every entry of an archive held in memory, read whole with its CRC checked,
// by libzip; nothing when the archive or an entry cannot be read.
std::optional<std::vector<EntradaZip>> LeZip(const std::string& bytes);

}  // namespace apoio
