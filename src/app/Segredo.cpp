#include "app/Segredo.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "submit/Json.h"

namespace aplicacao {
namespace {

std::string ComoTextoXml(std::string_view s) {
  std::string r;
  for (const char c : s) {
    if (c == '&')
      r += "&amp;";
    else if (c == '<')
      r += "&lt;";
    else if (c == '>')
      r += "&gt;";
    else if (c == '"')
      r += "&quot;";
    else if (c == '\'')
      r += "&apos;";
    else
      r += c;
  }
  return r;
}

void Substitui(std::string& texto, std::string_view forma) {
  if (forma.empty()) return;
  for (auto p = texto.find(forma); p != std::string::npos; p = texto.find(forma, p + kMascara.size()))
    texto.replace(p, forma.size(), kMascara);
}

}  // namespace

std::string SemSegredo(std::string texto, std::string_view segredo) {
  if (segredo.empty()) return texto;
  std::vector<std::string> formas = {std::string(segredo), ComoTextoXml(segredo)};
  // Only the characters an XML writer must escape; quotes may have gone as they are.
  std::string parcial;
  for (const char c : segredo)
    parcial += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  formas.push_back(std::move(parcial));
  try {
    const std::string json = submissao::TextoJson(segredo, "Senha");
    formas.push_back(json.substr(1, json.size() - 2));
  } catch (const std::exception&) {
    // Not UTF-8: no JSON request could have carried it.
  }
  // The longest first, so that a shorter form never leaves part of a longer one.
  std::sort(formas.begin(), formas.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  for (const std::string& forma : formas) Substitui(texto, forma);
  return texto;
}

}  // namespace aplicacao
