/*
 * Converts between Windows-1252 and UTF-8, and trims and compares byte strings. SequenciaUtf8 is
 * the single decoder that Utf8Valido, Utf8ParaCp1252 and the JSON code rely on, and AcrescentaUtf8
 * is the matching encoder. The Windows-1252 side rests on kFaixa80: CodigoCp1252 reads it forward
 * and ByteCp1252 searches it backward, so the two directions agree for bytes 0x80 to 0x9F.
 */
#include "platform/Texto.h"

#include <array>

namespace plataforma {
namespace {

// 0x80..0x9F; the rest of the code page is Latin-1.
constexpr std::array<char32_t, 32> kFaixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Inverse of CodigoCp1252: code points that are their own byte pass straight through, those found
// in the table become 0x80 plus their index, and any other becomes '?'.
char ByteCp1252(char32_t codigo) {
  if (codigo < 0x80 || (codigo >= 0xA0 && codigo <= 0xFF)) return static_cast<char>(codigo);
  for (std::size_t i = 0; i < kFaixa80.size(); ++i)
    if (kFaixa80[i] == codigo) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

bool EhBranco(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Aparado(std::string_view s) {
  while (!s.empty() && EhBranco(s.front())) s.remove_prefix(1);
  while (!s.empty() && EhBranco(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view AparadoDeControle(std::string_view s) {
  // The cast keeps bytes above 127, which are negative as a signed char, from counting as control
  // characters.
  const auto controle = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!s.empty() && controle(s.front())) s.remove_prefix(1);
  while (!s.empty() && controle(s.back())) s.remove_suffix(1);
  return s;
}

bool IgualSemCaixa(std::string_view a, std::string_view b) {
  // Only A to Z are folded, so accented letters and other non-ASCII bytes must match exactly.
  const auto minuscula = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (minuscula(a[i]) != minuscula(b[i])) return false;
  return true;
}

std::size_t PosicaoUtf8Latino(std::string_view linha) {
  // The loop stops one byte early so the pair never reads past the end; "é", written C3 A9, is
  // reported at its first byte.
  for (std::size_t i = 0; i + 1 < linha.size(); ++i) {
    const auto lider = static_cast<unsigned char>(linha[i]);
    const auto seguinte = static_cast<unsigned char>(linha[i + 1]);
    if ((lider == 0xC2 || lider == 0xC3) && seguinte >= 0x80 && seguinte <= 0xBF) return i;
  }
  return std::string_view::npos;
}

std::size_t SequenciaUtf8(std::string_view s, std::size_t i, char32_t& codigo) {
  // The caller keeps i below s.size(). The lead byte alone fixes the length, and a continuation
  // byte in lead position gives 0.
  const auto b = static_cast<unsigned char>(s[i]);
  const std::size_t n = b < 0x80             ? 1
                        : (b & 0xE0) == 0xC0 ? 2
                        : (b & 0xF0) == 0xE0 ? 3
                        : (b & 0xF8) == 0xF0 ? 4
                                             : 0;
  if (n == 0 || i + n > s.size()) return 0;
  char32_t c = n == 1 ? b : n == 2 ? b & 0x1Fu : n == 3 ? b & 0x0Fu : b & 0x07u;
  for (std::size_t k = 1; k < n; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    c = (c << 6) | (d & 0x3Fu);
  }
  static constexpr char32_t kMenor[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms: C0 AF decodes to 0x2F, below the two-byte minimum 0x80. A lead F5
  // passes the length test but yields at least 0x140000, over the limit.
  if (c < kMenor[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  codigo = c;
  return n;
}

bool Utf8Valido(std::string_view s) {
  char32_t c;
  for (std::size_t i = 0, n; i < s.size(); i += n)
    if ((n = SequenciaUtf8(s, i, c)) == 0) return false;
  return true;
}

char32_t CodigoCp1252(unsigned char byte) {
  return (byte >= 0x80 && byte < 0xA0) ? kFaixa80[byte - 0x80] : byte;
}

// For example, 0xE9 becomes C3 A9.
void AcrescentaUtf8(std::string& d, char32_t c) {
  if (c < 0x80) {
    d += static_cast<char>(c);
  } else if (c < 0x800) {
    d += static_cast<char>(0xC0 | (c >> 6));
    d += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    d += static_cast<char>(0xE0 | (c >> 12));
    d += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    d += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    d += static_cast<char>(0xF0 | (c >> 18));
    d += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    d += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    d += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Cp1252ParaUtf8(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (unsigned char b : texto) AcrescentaUtf8(saida, CodigoCp1252(b));
  return saida;
}

std::string Utf8ParaCp1252(std::string_view t) {
  std::string saida;
  saida.reserve(t.size());
  for (std::size_t i = 0; i < t.size();) {
    char32_t c = 0;
    const std::size_t n = SequenciaUtf8(t, i, c);
    saida += n == 0 ? '?' : ByteCp1252(c);
    // A bad byte costs one '?' and one byte, so decoding resumes at the very next byte.
    i += n == 0 ? 1 : n;
  }
  return saida;
}

}  // namespace plataforma
