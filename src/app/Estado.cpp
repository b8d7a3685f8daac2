#include "app/Estado.h"

#include <cstdio>

#include "platform/Texto.h"

namespace {

// Length of the valid UTF-8 sequence at s[i], 0 when there is none.
std::size_t SequenciaUtf8(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  char32_t codigo = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
  for (std::size_t k = 1; k < n; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    codigo = (codigo << 6) | (d & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static constexpr char32_t kMenor[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codigo < kMenor[n] || codigo > 0x10FFFF || (codigo >= 0xD800 && codigo <= 0xDFFF)) return 0;
  return n;
}

void Texto(std::string& json, std::string_view s) {
  json += '"';
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = SequenciaUtf8(s, i);
    if (n == 0) {
      json += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    const char c = s[i];
    if (n == 1 && (c == '"' || c == '\\')) {
      json += '\\';
      json += c;
    } else if (n == 1 && (c == '\n' || c == '\r' || c == '\t')) {
      json += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
    } else if (n == 1 && static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      json += escape;
    } else {
      json.append(s.substr(i, n));
    }
    i += n;
  }
  json += '"';
}

void TextoOuNulo(std::string& json, const std::optional<std::string>& s) {
  if (s)
    Texto(json, *s);
  else
    json += "null";
}

void Chave(std::string& json, std::string_view nome) {
  json += json.size() > 1 ? ",\n  " : "\n  ";
  Texto(json, nome);
  json += ": ";
}

}  // namespace

void TColetaIgnoradas::LinhaIgnorada(long linha, std::string_view tipo) {
  ++estado_.totalLinhasIgnoradas;
  if (estado_.linhasIgnoradas.size() < kMaximo) estado_.linhasIgnoradas.push_back({linha, std::string(tipo)});
}

std::string EstadoComoJson(const TEstadoExecucao& e) {
  std::string json = "{";
  Chave(json, "versao");
  Texto(json, e.versao);
  Chave(json, "inicio");
  Texto(json, e.inicio);
  Chave(json, "fim");
  Texto(json, e.fim);
  Chave(json, "arquivoEntrada");
  Texto(json, e.arquivoEntrada);
  Chave(json, "arquivoRetorno");
  Texto(json, e.arquivoRetorno);
  Chave(json, "ambiente");
  TextoOuNulo(json, e.ambiente);
  Chave(json, "endereco");
  TextoOuNulo(json, e.endereco);
  Chave(json, "operacao");
  TextoOuNulo(json, e.operacao);
  Chave(json, "hash");
  TextoOuNulo(json, e.hash);
  Chave(json, "etapaFalha");
  TextoOuNulo(json, e.etapa);
  Chave(json, "pedidoEnviado");
  json += e.pedidoEnviado ? "true" : "false";
  Chave(json, "statusHttp");
  json += e.statusHttp ? std::to_string(*e.statusHttp) : "null";
  Chave(json, "resposta");
  Texto(json, e.resposta);
  Chave(json, "linhasIgnoradas");
  json += "[";
  for (std::size_t i = 0; i < e.linhasIgnoradas.size(); ++i) {
    json += i ? ",\n    " : "\n    ";
    json += "{\"linha\": " + std::to_string(e.linhasIgnoradas[i].linha) + ", \"tipo\": ";
    Texto(json, plataforma::Cp1252ParaUtf8(e.linhasIgnoradas[i].tipo));
    json += "}";
  }
  json += e.linhasIgnoradas.empty() ? "]" : "\n  ]";
  Chave(json, "totalLinhasIgnoradas");
  json += std::to_string(e.totalLinhasIgnoradas);
  json += "\n}\n";
  return json;
}
