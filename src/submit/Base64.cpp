/*
 * Encodes bytes as standard padded Base64, either broken into 76-character lines with CR LF or as
 * one run, and computes the length of each form without encoding anything. Both public encoders
 * share one loop that turns each 3-byte group into four characters and passes each character
 * through a lambda that inserts the line break. The length functions must match that loop exactly,
 * so that a body's announced size equals what is sent.
 */
#include "submit/Base64.h"

namespace submissao {
namespace {

constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLinha = 76;

// Base64 of `bytes`; with `linha` non-zero, CR LF after every `linha` characters.
std::string Codifica(std::string_view bytes, std::size_t linha) {
  // Four characters for every started group of three bytes, e.g. 4 bytes give (4 + 2) / 3 * 4 = 8.
  const std::size_t caracteres = (bytes.size() + 2) / 3 * 4;
  std::string texto;
  // Two extra characters for each full line, and none when `linha` is 0.
  texto.reserve(caracteres + (linha ? caracteres / linha * 2 : 0));
  std::size_t naLinha = 0;
  auto poe = [&](char c) {
    texto += c;
    // With `linha` 0 the count starts above zero and never equals it, so no break is written.
    if (++naLinha == linha) {
      texto += "\r\n";
      naLinha = 0;
    }
  };
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t resto = bytes.size() - i;
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    // Missing bytes count as zero, so the shifts below still build a full 24-bit group.
    const auto b1 = resto > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
    const auto b2 = resto > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0u;
    const unsigned grupo = (unsigned{b0} << 16) | (unsigned{b1} << 8) | unsigned{b2};
    poe(kAlfabeto[(grupo >> 18) & 0x3F]);
    poe(kAlfabeto[(grupo >> 12) & 0x3F]);
    // One leftover byte ends in "==", and two end in one "=".
    poe(resto > 1 ? kAlfabeto[(grupo >> 6) & 0x3F] : '=');
    poe(resto > 2 ? kAlfabeto[grupo & 0x3F] : '=');
  }
  return texto;
}

}  // namespace

std::uint64_t TamanhoBase64(std::uint64_t bytes) {
  const std::uint64_t caracteres = TamanhoBase64Continuo(bytes);
  // A full line also gets its break when it is the last one, as in Codifica: 114 bytes give 152
  // characters, 2 breaks, 156 in all.
  return caracteres + caracteres / kLinha * 2;
}

std::string CodificaBase64(std::string_view bytes) {
  return Codifica(bytes, kLinha);
}

std::uint64_t TamanhoBase64Continuo(std::uint64_t bytes) {
  return (bytes + 2) / 3 * 4;
}

std::string CodificaBase64Continuo(std::string_view bytes) {
  return Codifica(bytes, 0);
}

}  // namespace submissao
