#include "app/Segredo.h"

#include <algorithm>
#include <vector>

#include "platform/Json.h"
#include "platform/Texto.h"
#include "platform/Xml.h"

namespace aplicacao {
namespace {

void Substitui(std::string& texto, std::string_view forma) {
  if (forma.empty()) return;
  for (auto p = texto.find(forma); p != std::string::npos; p = texto.find(forma, p + kMascara.size()))
    texto.replace(p, forma.size(), kMascara);
}

}  // namespace

std::string SemSegredo(std::string texto, std::string_view segredo) {
  if (segredo.empty()) return texto;
  std::vector<std::string> formas = {std::string(segredo)};
  // XML text as the requests carry it, and as another writer may echo it: quotes
  // as entities, CR as it is.
  const std::string xml = plataforma::TextoXml(segredo);
  std::string comAspas;
  for (const char c : xml) comAspas += c == '"' ? "&quot;" : c == '\'' ? "&apos;" : std::string(1, c);
  for (const std::string& forma : {xml, comAspas}) {
    formas.push_back(forma);
    std::string crLiteral;
    for (std::size_t i = 0; i < forma.size(); ++i) {
      const bool referencia = forma.compare(i, 5, "&#13;") == 0;
      crLiteral += referencia ? '\r' : forma[i];
      if (referencia) i += 4;
    }
    formas.push_back(std::move(crLiteral));
  }
  // Text that is not UTF-8 could not have gone in a JSON request.
  if (plataforma::Utf8Valido(segredo)) {
    const std::string json = plataforma::TextoJson(segredo);
    formas.push_back(json.substr(1, json.size() - 2));
  }
  // The longest first, so that a shorter form never leaves part of a longer one.
  std::sort(formas.begin(), formas.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  for (const std::string& forma : formas) Substitui(texto, forma);
  return texto;
}

}  // namespace aplicacao
