/*
 * Writes and reads JSON string literals. TextoJson walks the text one UTF-8 sequence at a time
 * with SequenciaUtf8: it copies multi-byte characters whole and escapes only single bytes.
 * LeTextoJson undoes the escapes, joins surrogate pairs read through Hex4 and rebuilds each
 * character with AcrescentaUtf8. A final Utf8Valido check covers the raw bytes the reader copies
 * without decoding.
 */
#include "platform/Json.h"

#include <cstdio>

#include "platform/Texto.h"

namespace plataforma {
namespace {

// Four hexadecimal digits at s[i]; nothing when they are not.
std::optional<char32_t> Hex4(std::string_view s, std::size_t i) {
  // All four digits must lie inside the view: "00e9" gives 0xE9, while "00g9" or an escape cut
  // short gives nothing.
  if (i + 4 > s.size()) return std::nullopt;
  char32_t v = 0;
  for (std::size_t k = i; k < i + 4; ++k) {
    const char c = s[k];
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (d < 0) return std::nullopt;
    v = (v << 4) | static_cast<char32_t>(d);
  }
  return v;
}

}  // namespace

std::string TextoJson(std::string_view utf8, TDelJson del) {
  std::string json = "\"";
  json.reserve(utf8.size() + 2);
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t codigo;
    const std::size_t n = SequenciaUtf8(utf8, i, codigo);
    // A bad byte is replaced and skipped alone, so the byte after it starts a sequence of its own.
    if (n == 0) {
      json += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (n > 1) {
      json.append(utf8.substr(i, n));
      i += n;
      continue;
    }
    const char c = utf8[i++];
    switch (c) {
      case '"':
      case '\\':
        json += '\\';
        json += c;
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        // Only DEL depends on del; every other single byte that reaches here and is not a control
        // character is printable ASCII.
        if (static_cast<unsigned char>(c) < 0x20 || (c == '\x7F' && del == TDelJson::Escapado)) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          json += escape;
        } else {
          json += c;
        }
    }
  }
  json += '"';
  return json;
}

std::optional<std::string> LeTextoJson(std::string_view json) {
  json = Aparado(json);
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return std::nullopt;
  const std::string_view s = json.substr(1, json.size() - 2);
  std::string texto;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    // A bare quote means the literal ended early: for "a" "b" the inside is a" "b, which is
    // refused.
    if (c == '"' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    if (c != '\\') {
      texto += c;
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) return std::nullopt;
    const char e = s[i + 1];
    i += 2;
    switch (e) {
      case '"':
      case '\\':
      case '/':
        texto += e;
        continue;
      case 'b':
        texto += '\b';
        continue;
      case 'f':
        texto += '\f';
        continue;
      case 'n':
        texto += '\n';
        continue;
      case 'r':
        texto += '\r';
        continue;
      case 't':
        texto += '\t';
        continue;
      case 'u':
        break;
      default:
        return std::nullopt;
    }
    const auto alto = Hex4(s, i);
    if (!alto) return std::nullopt;
    i += 4;
    char32_t codigo = *alto;
    // A low surrogate with no high one before it is refused.
    if (codigo >= 0xDC00 && codigo <= 0xDFFF) return std::nullopt;
    if (codigo >= 0xD800 && codigo <= 0xDBFF) {
      // Outside the basic plane a character is written as a pair of escapes.
      if (i + 2 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return std::nullopt;
      const auto baixo = Hex4(s, i + 2);
      if (!baixo || *baixo < 0xDC00 || *baixo > 0xDFFF) return std::nullopt;
      i += 6;
      codigo = 0x10000 + ((codigo - 0xD800) << 10) + (*baixo - 0xDC00);
    }
    AcrescentaUtf8(texto, codigo);
  }
  // Raw bytes copied above were never decoded, so an invalid sequence among them is caught only
  // here.
  if (!Utf8Valido(texto)) return std::nullopt;
  return texto;
}

}  // namespace plataforma
