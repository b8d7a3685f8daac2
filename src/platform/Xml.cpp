#include "platform/Xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <climits>
#include <cstdarg>
#include <utility>

namespace plataforma {
namespace {

constexpr const char* kSemDtd = "Documento XML com declaração DOCTYPE não é aceito.";

const xmlNode* No(const void* p) {
  return static_cast<const xmlNode*>(p);
}

std::string Cadeia(const xmlChar* s) {
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

std::string TomaTexto(xmlChar* s) {
  std::string r = Cadeia(s);
  xmlFree(s);
  return r;
}

bool SoEspacos(const xmlChar* s) {
  for (; s && *s; ++s)
    if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
  return true;
}

std::string Aparado(std::string s) {
  const auto espaco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && espaco(s.back())) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && espaco(s[i])) ++i;
  return s.substr(i);
}

struct Erros {
  std::string fatal;
  std::string erro;
};

void GuardaErro(void* dados, xmlErrorPtr e) {
  auto* erros = static_cast<Erros*>(dados);
  if (!e || !e->message) return;
  if (e->level == XML_ERR_FATAL && erros->fatal.empty()) erros->fatal = e->message;
  if (e->level >= XML_ERR_ERROR && erros->erro.empty()) erros->erro = e->message;
}

void Silencia(void*, const char*, ...) {}

xmlParserInputPtr RecusaEntidade(const char*, const char*, xmlParserCtxtPtr) {
  return nullptr;
}

// The library's handlers are process-wide; ours stand only for one parse.
class TratadoresDaLeitura {
 public:
  explicit TratadoresDaLeitura(Erros& erros)
      : estruturado_(xmlStructuredError),
        contextoEstruturado_(xmlStructuredErrorContext),
        generico_(xmlGenericError),
        contextoGenerico_(xmlGenericErrorContext),
        carregador_(xmlGetExternalEntityLoader()) {
    xmlSetStructuredErrorFunc(&erros, GuardaErro);
    xmlSetGenericErrorFunc(nullptr, Silencia);
    xmlSetExternalEntityLoader(RecusaEntidade);
  }
  ~TratadoresDaLeitura() {
    xmlSetExternalEntityLoader(carregador_);
    xmlSetGenericErrorFunc(contextoGenerico_, generico_);
    xmlSetStructuredErrorFunc(contextoEstruturado_, estruturado_);
  }
  TratadoresDaLeitura(const TratadoresDaLeitura&) = delete;
  TratadoresDaLeitura& operator=(const TratadoresDaLeitura&) = delete;

 private:
  xmlStructuredErrorFunc estruturado_;
  void* contextoEstruturado_;
  xmlGenericErrorFunc generico_;
  void* contextoGenerico_;
  xmlExternalEntityLoader carregador_;
};

}  // namespace

DocumentoXml::DocumentoXml(std::string_view bytes) : doc_(nullptr) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw ErroXml("Documento XML grande demais.");
  xmlInitParser();
  Erros erros;
  xmlDocPtr doc = nullptr;
  bool bemFormado = false;
  {
    TratadoresDaLeitura tratadores(erros);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (ctxt) {
      // No XML_PARSE_NOENT or XML_PARSE_DTDLOAD: entities and DTDs outside the
      // bytes stay unread.
      doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                              XML_PARSE_NONET);
      bemFormado = ctxt->wellFormed && ctxt->nsWellFormed;
      xmlFreeParserCtxt(ctxt);
    }
  }
  if (!doc || !bemFormado) {
    xmlFreeDoc(doc);
    std::string mensagem = Aparado(!erros.fatal.empty() ? erros.fatal : erros.erro);
    throw ErroXml(mensagem.empty() ? "Documento XML inválido." : mensagem);
  }
  // SOAP and WSDL admit no DTD, and a few bytes of entity declarations can turn
  // into gigabytes of text once the content is read.
  if (doc->intSubset || doc->extSubset) {
    xmlFreeDoc(doc);
    throw ErroXml(kSemDtd);
  }
  doc_ = doc;
}

DocumentoXml::~DocumentoXml() {
  xmlFreeDoc(static_cast<xmlDocPtr>(doc_));
}

DocumentoXml::DocumentoXml(DocumentoXml&& outro) noexcept : doc_(std::exchange(outro.doc_, nullptr)) {}

std::optional<ElementoXml> DocumentoXml::Raiz() const {
  const xmlNode* raiz = xmlDocGetRootElement(static_cast<xmlDocPtr>(doc_));
  if (!raiz) return std::nullopt;
  return ElementoXml(raiz);
}

std::string ElementoXml::NomeLocal() const {
  return Cadeia(No(no_)->name);
}

std::string ElementoXml::Namespace() const {
  return No(no_)->ns ? Cadeia(No(no_)->ns->href) : std::string();
}

std::vector<ElementoXml> ElementoXml::Filhos() const {
  std::vector<ElementoXml> filhos;
  for (const xmlNode* n = No(no_)->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE) filhos.push_back(ElementoXml(n));
  return filhos;
}

std::size_t ElementoXml::QuantidadeNos() const {
  std::size_t quantidade = 0;
  for (const xmlNode* n = No(no_)->children; n; n = n->next)
    if (n->type != XML_TEXT_NODE || !SoEspacos(n->content)) ++quantidade;
  return quantidade;
}

std::optional<std::string> ElementoXml::Atributo(std::string_view nomeLocal) const {
  for (const xmlAttr* a = No(no_)->properties; a; a = a->next)
    if (Cadeia(a->name) == nomeLocal)
      return TomaTexto(xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a)));
  return std::nullopt;
}

std::string ElementoXml::Texto() const {
  return TomaTexto(xmlNodeGetContent(No(no_)));
}

std::string ElementoXml::ComoXml() const {
  xmlBufferPtr buffer = xmlBufferCreate();
  if (!buffer) return {};
  std::string xml;
  if (xmlSaveCtxtPtr s = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL)) {
    xmlSaveTree(s, const_cast<xmlNode*>(No(no_)));
    xmlSaveClose(s);
    xml.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
               static_cast<std::size_t>(xmlBufferLength(buffer)));
  }
  xmlBufferFree(buffer);
  return xml;
}

}  // namespace plataforma
