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

// One entry's header fields as the archive's bytes hold them.
struct CamposZip {
  std::uint16_t marcas = 0;  // general-purpose bits
  std::uint16_t metodo = 0;
  std::uint16_t hora = 0;  // MS-DOS time and date
  std::uint16_t data = 0;
  std::uint32_t crc = 0;
  std::uint32_t compactado = 0;
  std::uint32_t tamanho = 0;
  bool operator==(const CamposZip&) const = default;
};
// An archive of one entry, read field by field (not by libzip, which trusts
// the central directory): what a reader that streams the local header sees.
struct ZipDeUmaEntrada {
  CamposZip local;
  CamposZip central;
  std::uint64_t fimDados = 0;         // where the local header says the entry's data ends
  std::uint64_t inicioDiretorio = 0;  // where the end record puts the central directory
};
// Nothing when the bytes are not such an archive.
std::optional<ZipDeUmaEntrada> LeZipDeUmaEntrada(std::string_view bytes);

}  // namespace apoio
