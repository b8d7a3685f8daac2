#include "platform/ValidacaoXml.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Arquivos.h"
#include "platform/Texto.h"
#include "platform/Xml.h"

namespace plataforma {
namespace {

namespace fs = std::filesystem;

// The library's messages end with a line break.
std::string Aparado(const char* texto) {
  return std::string(plataforma::Aparado(texto ? texto : ""));
}

// The folder the schema's includes may come from, while the schema compiles.
fs::path gPastaEsquema;

// Paths are UTF-8 in the program and for libxml2, whatever the system's own form.
fs::path Caminho(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

// Includes resolve against the schema's own path; anything outside its folder,
// and every URL that is not a plain file, is refused.
xmlParserInputPtr CarregaInclusao(const char* url, const char*, xmlParserCtxtPtr contexto) {
  if (url == nullptr) return nullptr;
  std::string caminho = url;
  // libxml2 names a local file "file:///p", "file:/p" or, on Windows, "file:/C:/p".
  if (caminho.rfind("file:", 0) == 0) {
    caminho.erase(0, 5);
    if (caminho.rfind("//", 0) == 0) caminho.erase(0, 2);
    if (caminho.size() > 2 && caminho[0] == '/' && caminho[2] == ':') caminho.erase(0, 1);
  }
  if (caminho.find("://") != std::string::npos) return nullptr;
  std::error_code ec;
  fs::path real = fs::weakly_canonical(Caminho(caminho), ec);
  // The library escapes a folder's accents, blanks and percent signs in the URL
  // it builds ("Farm%C3%A1cia"); a name that holds "%20" itself comes as it is.
  if (!ec && !fs::exists(real, ec)) {
    if (char* claro = xmlURIUnescapeString(caminho.c_str(), 0, nullptr)) {
      real = fs::weakly_canonical(Caminho(claro), ec);
      xmlFree(claro);
    }
  }
  if (ec || real.parent_path() != gPastaEsquema) return nullptr;
  return xmlNewInputFromFile(contexto, Utf8(real).c_str());
}

void Silencio(void*, xmlErrorPtr) {}

struct TAberto {
  long ordinal;
  std::string nome;
};

struct TEstado {
  explicit TEstado(TReceptorValidacao& r) : receptor(r) {}
  TReceptorValidacao& receptor;
  long contador = 0;
  std::vector<TAberto> abertos;
  // The element the validator is looking at: the one just opened, or after an
  // end tag the one just closed.
  TAberto atual{0, {}};
  long erros = 0;
};

// The parser's own handlers get the context; the state rides on it.
TEstado& DoContexto(void* contexto) {
  return *static_cast<TEstado*>(static_cast<xmlParserCtxtPtr>(contexto)->_private);
}

// The plug calls these before handing the same event to the validator.
void Inicio(void* contexto, const xmlChar* nome, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
            int, const xmlChar**) {
  auto& e = DoContexto(contexto);
  e.atual = {++e.contador, reinterpret_cast<const char*>(nome)};
  e.abertos.push_back(e.atual);
  e.receptor.Abre(e.atual.ordinal, e.atual.nome);
}

void Fim(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto& e = DoContexto(contexto);
  if (e.abertos.empty()) return;
  e.atual = std::move(e.abertos.back());
  e.abertos.pop_back();
  e.receptor.Fecha(e.atual.ordinal);
}

void ErroDoValidador(void* dados, xmlErrorPtr erro) {
  auto& e = *static_cast<TEstado*>(dados);
  if (erro && erro->level == XML_ERR_WARNING) return;
  ++e.erros;
  e.receptor.Erro(e.atual.ordinal, e.atual.nome, Aparado(erro ? erro->message : nullptr));
}

using TParser = std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)>;
using TValidador = std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)>;

}  // namespace

EEsquema::EEsquema(Motivo motivo, std::string caminho, int codigo, std::string textoSistema,
                   std::vector<std::string> mensagens)
    : std::runtime_error("schema \"" + caminho + "\": " +
                         (motivo == Motivo::Abertura     ? textoSistema
                          : motivo == Motivo::NaoArquivo ? std::string("not a file")
                          : mensagens.empty()            ? std::string("not compiled")
                                                         : mensagens.front())),
      motivo_(motivo),
      caminho_(std::move(caminho)),
      codigo_(codigo),
      textoSistema_(std::move(textoSistema)),
      mensagens_(std::move(mensagens)) {}

TEsquemaXml::TEsquemaXml(const std::string& caminho) : esquema_(nullptr) {
  std::error_code ec;
  const fs::path real = fs::canonical(Caminho(caminho), ec);
  if (ec) throw EEsquema(EEsquema::Motivo::Abertura, caminho, ec.value(), ec.message());
  if (!fs::is_regular_file(real)) throw EEsquema(EEsquema::Motivo::NaoArquivo, caminho, 0, "");
  xmlInitParser();
  xmlSetStructuredErrorFunc(nullptr, Silencio);
  struct Coletadas {
    std::vector<std::string> mensagens;
    std::size_t tamanho = 0;
  } coletadas;
  // A broken schema can give an error for every line of it: a few kilobytes say enough.
  const auto coleta = [](void* destino, xmlErrorPtr erro) {
    auto& c = *static_cast<Coletadas*>(destino);
    if (!erro || erro->level == XML_ERR_WARNING || c.tamanho >= 4000) return;
    c.mensagens.emplace_back(Aparado(erro->message ? erro->message : ""));
    c.tamanho += c.mensagens.back().size() + 3;
  };
  gPastaEsquema = real.parent_path();
  const xmlExternalEntityLoader anterior = xmlGetExternalEntityLoader();
  xmlSetExternalEntityLoader(CarregaInclusao);
  std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> contexto(
      xmlSchemaNewParserCtxt(Utf8(real).c_str()), xmlSchemaFreeParserCtxt);
  if (contexto) {
    xmlSchemaSetParserStructuredErrors(contexto.get(), coleta, &coletadas);
    esquema_ = xmlSchemaParse(contexto.get());
  }
  xmlSetExternalEntityLoader(anterior);
  gPastaEsquema.clear();
  if (esquema_ == nullptr)
    throw EEsquema(EEsquema::Motivo::Compilacao, caminho, 0, "", std::move(coletadas.mensagens));
}

TEsquemaXml::~TEsquemaXml() {
  xmlSchemaFree(static_cast<xmlSchemaPtr>(esquema_));
}

bool TEsquemaXml::Valida(const std::string& caminhoXml, TReceptorValidacao& receptor) const {
  TEstado estado(receptor);
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = Inicio;
  sax.endElementNs = Fim;

  TParser parser(xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, caminhoXml.c_str()), xmlFreeParserCtxt);
  TValidador validador(xmlSchemaNewValidCtxt(static_cast<xmlSchemaPtr>(esquema_)), xmlSchemaFreeValidCtxt);
  if (!parser || !validador) throw std::bad_alloc();
  parser->_private = &estado;
  RecusaDoctype(parser.get());
  xmlCtxtUseOptions(parser.get(), OpcoesXmlSeguras());
  xmlSchemaSetValidStructuredErrors(validador.get(), ErroDoValidador, &estado);
  // Unplugged before the parser is freed, on every way out: the parser frees
  // whatever handler it holds.
  std::unique_ptr<xmlSchemaSAXPlugStruct, decltype(&xmlSchemaSAXUnplug)> plugue(
      xmlSchemaSAXPlug(validador.get(), &parser->sax, &parser->userData), xmlSchemaSAXUnplug);
  if (!plugue) throw std::bad_alloc();

  bool parado = false;
  LeEmBlocos(caminhoXml, [&](std::string_view bloco) {
    while (!parado && !bloco.empty()) {
      const auto n = static_cast<int>(std::min<std::size_t>(bloco.size(), INT_MAX / 2));
      if (xmlParseChunk(parser.get(), bloco.data(), n, 0) != 0 || parser->disableSAX) parado = true;
      bloco.remove_prefix(static_cast<std::size_t>(n));
    }
  });
  if (!parado) xmlParseChunk(parser.get(), nullptr, 0, 1);
  plugue.reset();

  if (DoctypeRecusado(parser.get())) {
    receptor.Documento(TReceptorValidacao::Falha::Doctype, 0, {}, {});
    return false;
  }
  if (!parser->wellFormed) {
    const xmlError* e = xmlCtxtGetLastError(parser.get());
    receptor.Documento(TReceptorValidacao::Falha::MalFormado, estado.atual.ordinal, estado.atual.nome,
                       Aparado(e ? e->message : nullptr));
    return false;
  }
  return estado.erros == 0;
}

}  // namespace plataforma
