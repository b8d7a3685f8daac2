/*
 * Builds the status record's JSON by hand and maps each failed step to and from its name. Small
 * helpers append to one growing string: Chave writes the separator and the quoted key, then Texto,
 * TextoOuNulo or a literal writes the value. Keys come out in the order EstadoComoJson writes
 * them, two spaces deep, with the skipped-line objects four deep. TColetaIgnoradas fills the
 * record's skipped-line list while the translation reports lines, and EstadoComoJson later writes
 * that list with its total.
 */
#include "app/Estado.h"

#include "platform/Json.h"
#include "platform/Texto.h"

namespace aplicacao {

namespace {

// Quoting and escaping are left to plataforma::TextoJson, so keys and values are escaped the same
// way.
void Texto(std::string& json, std::string_view s) {
  json += plataforma::TextoJson(s);
}

void TextoOuNulo(std::string& json, const std::optional<std::string>& s) {
  if (s)
    Texto(json, *s);
  else
    json += "null";
}

void Chave(std::string& json, std::string_view nome) {
  // At size 1 the string holds only "{", so the first key gets no comma. Every later key is
  // preceded by ",\n  ". For example, "{" becomes "{\n  \"versao\": ".
  json += json.size() > 1 ? ",\n  " : "\n  ";
  Texto(json, nome);
  json += ": ";
}

}  // namespace

std::string_view NomeEtapa(TEtapa etapa) {
  switch (etapa) {
    case TEtapa::Configuracao:
      return "configuracao";
    case TEtapa::Trava:
      return "trava";
    case TEtapa::Entrada:
      return "entrada";
    case TEtapa::Pacote:
      return "pacote";
    case TEtapa::Conexao:
      return "conexao";
    case TEtapa::Envio:
      return "envio";
    case TEtapa::Resposta:
      return "resposta";
    case TEtapa::Servico:
      return "servico";
  }
  // Reached only for a value outside the listed enumerators, which yields an empty name.
  return "";
}

std::optional<TEtapa> EtapaPorNome(std::string_view nome) {
  // A linear search over all eight steps with exact comparison, so "Conexao" with a capital letter
  // gives none.
  for (const TEtapa e : {TEtapa::Configuracao, TEtapa::Trava, TEtapa::Entrada, TEtapa::Pacote,
                         TEtapa::Conexao, TEtapa::Envio, TEtapa::Resposta, TEtapa::Servico})
    if (NomeEtapa(e) == nome) return e;
  return std::nullopt;
}

void TColetaIgnoradas::LinhaIgnorada(long linha, std::string_view tipo) {
  // The total counts every skipped line, but the list stops at kMaximo. The 1001st skipped line
  // raises the total to 1001 while the list stays at 1000.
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
  Chave(json, "servico");
  TextoOuNulo(json, e.servico);
  Chave(json, "endereco");
  TextoOuNulo(json, e.endereco);
  Chave(json, "operacao");
  TextoOuNulo(json, e.operacao);
  Chave(json, "chamada");
  TextoOuNulo(json, e.chamada);
  Chave(json, "hash");
  TextoOuNulo(json, e.hash);
  Chave(json, "etapaFalha");
  // With no failed step, the key is written as null.
  TextoOuNulo(json, e.etapa ? std::optional<std::string>(NomeEtapa(*e.etapa)) : std::nullopt);
  Chave(json, "pedidoEnviado");
  json += e.pedidoEnviado ? "true" : "false";
  Chave(json, "statusHttp");
  // The HTTP status is written as an unquoted number, or as null when there was none.
  json += e.statusHttp ? std::to_string(*e.statusHttp) : "null";
  Chave(json, "resposta");
  Texto(json, e.resposta);
  Chave(json, "linhasIgnoradas");
  json += "[";
  for (std::size_t i = 0; i < e.linhasIgnoradas.size(); ++i) {
    json += i ? ",\n    " : "\n    ";
    json += "{\"linha\": " + std::to_string(e.linhasIgnoradas[i].linha) + ", \"tipo\": ";
    // The type keeps the file's Windows-1252 bytes, so it is converted to UTF-8 before escaping.
    Texto(json, plataforma::Cp1252ParaUtf8(e.linhasIgnoradas[i].tipo));
    json += "}";
  }
  // An empty list is written as "[]"; otherwise the closing bracket goes on its own line, two
  // spaces deep.
  json += e.linhasIgnoradas.empty() ? "]" : "\n  ]";
  Chave(json, "totalLinhasIgnoradas");
  json += std::to_string(e.totalLinhasIgnoradas);
  json += "\n}\n";
  return json;
}

}  // namespace aplicacao
