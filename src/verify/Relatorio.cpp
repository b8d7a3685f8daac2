/*
 * Formats findings in two ways: for people as one text line each, and for programs as one JSON
 * object per line. Also builds the closing summary from the result's counts and flags.
 */
#include "verify/Relatorio.h"

#include "platform/Json.h"

namespace verificacao {
namespace {

std::string_view NomeGravidade(TGravidade g) {
  return g == TGravidade::Erro ? "erro" : "aviso";
}

// One finding per line, and no control character for a terminal to act on.
std::string Json(std::string_view t) {
  return plataforma::TextoJson(t, plataforma::TDelJson::Escapado);
}

}  // namespace

std::string LinhaTexto(const TAchado& a) {
  std::string s;
  if (a.linha == 0) {
    s = "documento";
  } else {
    s = "linha " + std::to_string(a.linha);
    // Columns are shown only when the start is positive. Start 5 and end 5 give ", coluna 5"; 5
    // and 9 give ", colunas 5-9".
    if (a.colunaInicio > 0)
      s += a.colunaInicio == a.colunaFim
               ? ", coluna " + std::to_string(a.colunaInicio)
               : ", colunas " + std::to_string(a.colunaInicio) + "-" + std::to_string(a.colunaFim);
  }
  if (!a.campo.empty()) s += " (" + a.campo + ")";
  s += ": ";
  s += NomeGravidade(a.gravidade);
  s += ": " + a.mensagem;
  return s;
}

std::string LinhaJson(const TAchado& a) {
  // Numbers are written bare; every text goes through Json, which quotes and escapes it.
  std::string s = "{\"linha\":" + std::to_string(a.linha);
  s += ",\"coluna_inicio\":" + std::to_string(a.colunaInicio);
  s += ",\"coluna_fim\":" + std::to_string(a.colunaFim);
  s += ",\"campo\":" + Json(a.campo);
  s += ",\"elemento\":" + Json(a.elemento);
  s += ",\"gravidade\":" + Json(NomeGravidade(a.gravidade));
  s += ",\"codigo\":" + Json(a.codigo);
  s += ",\"mensagem\":" + Json(a.mensagem);
  return s + "}";
}

std::string Resumo(const TResultado& r, bool comEsquema) {
  std::string s = std::to_string(r.erros) + " erro(s) e " + std::to_string(r.avisos) + " aviso(s) em " +
                  std::to_string(r.linhas) + " linha(s)";
  if (r.naoListados > 0) s += " (" + std::to_string(r.naoListados) + " além dos listados)";
  // linhaFalha is positive only when the translation stopped at a line.
  if (r.linhaFalha > 0)
    s += "; o comunicador para na linha " + std::to_string(r.linhaFalha) +
         ", e os campos depois dela não foram verificados";
  // There are three endings: the message was validated; a schema was given but no message was
  // produced to validate; or no schema was given at all.
  if (r.esquemaAplicado)
    s += "; mensagem validada pelo schema";
  else if (comEsquema)
    s += "; schema não aplicado: o arquivo não gera uma mensagem para enviar";
  else
    s += "; sem validação pelo schema (use --schema ou TRAMALDO_XSD)";
  return s + ".";
}

}  // namespace verificacao
