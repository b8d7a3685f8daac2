/*
 * Parses outside XML with libxml2, either whole into a tree (TDocumentoXml, read through
 * TElementoXml views into its nodes) or node by node (TLeitorXml), and TCopiaXml writes the nodes
 * a reader passes over back out as markup. Every parse or read step runs inside a
 * TTratadoresDaLeitura, which swaps in the library's process-wide handlers only for that span.
 * Those handlers collect the first fatal and first error messages into a TErros, silence generic
 * output and refuse external entities. A DOCTYPE either stops the tree parse through the SAX hook
 * or is seen as a reader node, and both become EXml::Motivo::Doctype.
 */
#include "platform/Xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlsave.h>

#include <climits>
#include <cstdarg>
#include <utility>

#include "platform/Texto.h"

namespace plataforma {
namespace {

const xmlNode* No(const void* p) {
  return static_cast<const xmlNode*>(p);
}

// A null libxml2 string reads as empty, so absent names or contents give "" rather than failing.
std::string Cadeia(const xmlChar* s) {
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// Takes a string the library allocated for the caller, copies it, then releases it with xmlFree.
std::string TomaTexto(xmlChar* s) {
  std::string r = Cadeia(s);
  xmlFree(s);
  return r;
}

const char* Descricao(EXml::Motivo motivo) {
  switch (motivo) {
    case EXml::Motivo::GrandeDemais:
      return "XML: document over INT_MAX bytes";
    case EXml::Motivo::Doctype:
      return "XML: DOCTYPE refused";
    case EXml::Motivo::MalFormado:
      return "XML: not well-formed";
    case EXml::Motivo::SemLeitor:
      return "XML: no reader";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

// The parser's first fatal message, or its first error.
std::string TextoDoParser(const std::string& fatal, const std::string& erro) {
  // The fatal message wins: with fatal empty and erro "x", the result is Aparado("x").
  return std::string(Aparado(!fatal.empty() ? fatal : erro));
}

bool SoEspacos(const xmlChar* s) {
  return Aparado(Cadeia(s)).empty();
}

struct TErros {
  std::string fatal;
  std::string erro;
};

// Keeps only the first of each kind. Because XML_ERR_FATAL ranks above XML_ERR_ERROR, a first
// fatal error also fills erro when erro is still empty. Errors without a message are ignored.
void GuardaErro(void* dados, xmlErrorPtr e) {
  auto* erros = static_cast<TErros*>(dados);
  if (!e || !e->message) return;
  if (e->level == XML_ERR_FATAL && erros->fatal.empty()) erros->fatal = e->message;
  if (e->level >= XML_ERR_ERROR && erros->erro.empty()) erros->erro = e->message;
}

// Drops every generic message, so the library prints nothing of its own.
void Silencia(void*, const char*, ...) {}

// Returning null for every load means no file or network resource is ever opened.
xmlParserInputPtr RecusaEntidade(const char*, const char*, xmlParserCtxtPtr) {
  return nullptr;
}

// Called at "<!DOCTYPE", with or without an internal subset.
void PararNoDoctype(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*) {
  // Stopping sets errNo to XML_ERR_USER_STOP, which DoctypeRecusado tests.
  xmlStopParser(static_cast<xmlParserCtxtPtr>(contexto));
}

// The library's handlers are process-wide; ours stand only for one parse.
class TTratadoresDaLeitura {
 public:
  // Saves the current global handlers before installing ours, and the destructor restores them in
  // reverse order. Copying is deleted because a copy would restore them twice.
  explicit TTratadoresDaLeitura(TErros& erros)
      : estruturado_(xmlStructuredError),
        contextoEstruturado_(xmlStructuredErrorContext),
        generico_(xmlGenericError),
        contextoGenerico_(xmlGenericErrorContext),
        carregador_(xmlGetExternalEntityLoader()) {
    xmlSetStructuredErrorFunc(&erros, GuardaErro);
    xmlSetGenericErrorFunc(nullptr, Silencia);
    xmlSetExternalEntityLoader(RecusaEntidade);
  }
  ~TTratadoresDaLeitura() {
    xmlSetExternalEntityLoader(carregador_);
    xmlSetGenericErrorFunc(contextoGenerico_, generico_);
    xmlSetStructuredErrorFunc(contextoEstruturado_, estruturado_);
  }
  TTratadoresDaLeitura(const TTratadoresDaLeitura&) = delete;
  TTratadoresDaLeitura& operator=(const TTratadoresDaLeitura&) = delete;

 private:
  xmlStructuredErrorFunc estruturado_;
  void* contextoEstruturado_;
  xmlGenericErrorFunc generico_;
  void* contextoGenerico_;
  xmlExternalEntityLoader carregador_;
};

}  // namespace

EXml::EXml(Motivo motivo, std::string textoParser)
    : std::runtime_error(textoParser.empty() ? std::string(Descricao(motivo))
                                             : std::string(Descricao(motivo)) + ": " + textoParser),
      motivo_(motivo),
      textoParser_(std::move(textoParser)) {}

// NOERROR and NOWARNING keep the parser's own reports off stderr. XML_PARSE_HUGE is added only
// when asked for.
int OpcoesXmlSeguras(bool textosGrandes) {
  // Neither XML_PARSE_NOENT nor XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR or
  // XML_PARSE_DTDVALID: entities stay unexpanded and no DTD is read.
  return XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | (textosGrandes ? XML_PARSE_HUGE : 0);
}

// Only the internalSubset callback is replaced. The context itself arrives as the callback's user
// data, which is what lets PararNoDoctype stop it.
void RecusaDoctype(_xmlParserCtxt* contexto) {
  contexto->sax->internalSubset = PararNoDoctype;
}

bool DoctypeRecusado(const _xmlParserCtxt* contexto) {
  // Nothing else stops these parses.
  return contexto->errNo == XML_ERR_USER_STOP;
}

TDocumentoXml::TDocumentoXml(std::string_view bytes) : doc_(nullptr) {
  // xmlCtxtReadMemory takes an int length, hence the INT_MAX bound.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw EXml(EXml::Motivo::GrandeDemais, "");
  xmlInitParser();
  TErros erros;
  xmlDocPtr doc = nullptr;
  bool bemFormado = false;
  bool dtd = false;
  {
    TTratadoresDaLeitura tratadores(erros);
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (ctxt) {
      RecusaDoctype(ctxt);
      doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                              OpcoesXmlSeguras());
      // Both flags are required because a namespace error can still leave a document behind.
      bemFormado = ctxt->wellFormed && ctxt->nsWellFormed;
      // Read before the context is freed, since errNo lives in it.
      dtd = DoctypeRecusado(ctxt);
      xmlFreeParserCtxt(ctxt);
    }
  }
  // SOAP and WSDL admit no DTD, and a few bytes of entity declarations can turn
  // into gigabytes of text once the content is read.
  if (dtd) {
    // A DOCTYPE is reported as such even when the parse also left a partial document, which is
    // freed first.
    xmlFreeDoc(doc);
    throw EXml(EXml::Motivo::Doctype, "");
  }
  if (!doc || !bemFormado) {
    xmlFreeDoc(doc);
    throw EXml(EXml::Motivo::MalFormado, TextoDoParser(erros.fatal, erros.erro));
  }
  doc_ = doc;
}

TDocumentoXml::~TDocumentoXml() {
  xmlFreeDoc(static_cast<xmlDocPtr>(doc_));
}

// The moved-from object keeps null, so its destructor has nothing to free.
TDocumentoXml::TDocumentoXml(TDocumentoXml&& outro) noexcept : doc_(std::exchange(outro.doc_, nullptr)) {}

std::optional<TElementoXml> TDocumentoXml::Raiz() const {
  const xmlNode* raiz = xmlDocGetRootElement(static_cast<xmlDocPtr>(doc_));
  if (!raiz) return std::nullopt;
  return TElementoXml(raiz);
}

std::string TElementoXml::NomeLocal() const {
  return Cadeia(No(no_)->name);
}

std::string TElementoXml::Namespace() const {
  return No(no_)->ns ? Cadeia(No(no_)->ns->href) : std::string();
}

// Only element children are returned; text, comments and other node kinds are skipped.
std::vector<TElementoXml> TElementoXml::Filhos() const {
  std::vector<TElementoXml> filhos;
  for (const xmlNode* n = No(no_)->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE) filhos.push_back(TElementoXml(n));
  return filhos;
}

// Children "\n  ", <a/> and "x" count 2. Comments, CDATA and instructions always count, because
// only XML_TEXT_NODE is tested for white space.
std::size_t TElementoXml::QuantidadeNos() const {
  std::size_t quantidade = 0;
  for (const xmlNode* n = No(no_)->children; n; n = n->next)
    if (n->type != XML_TEXT_NODE || !SoEspacos(n->content)) ++quantidade;
  return quantidade;
}

// Compares local names only, so p:id and q:id both match "id", and the first in document order
// wins.
std::optional<std::string> TElementoXml::Atributo(std::string_view nomeLocal) const {
  for (const xmlAttr* a = No(no_)->properties; a; a = a->next)
    if (Cadeia(a->name) == nomeLocal)
      return TomaTexto(xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a)));
  return std::nullopt;
}

std::string TElementoXml::Texto() const {
  return TomaTexto(xmlNodeGetContent(No(no_)));
}

// Gives an empty string when either the buffer or the save context cannot be created.
std::string TElementoXml::ComoXml() const {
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

// The reader and its collected errors live across Avanca calls.
struct TLeitorXml::Interno {
  xmlTextReaderPtr leitor = nullptr;
  TErros erros;

  ~Interno() { xmlFreeTextReader(leitor); }

  [[noreturn]] void Falha() const {
    throw EXml(EXml::Motivo::MalFormado, TextoDoParser(erros.fatal, erros.erro));
  }
};

namespace {

void GuardaErroLeitor(void* dados, xmlErrorPtr e) {
  GuardaErro(dados, e);
}

// The reader owns these strings, so they are copied and not freed, unlike TomaTexto.
std::string Constante(const xmlChar* s) {
  return Cadeia(s);
}

}  // namespace

TLeitorXml::TLeitorXml(std::string_view bytes) : interno_(std::make_unique<Interno>()) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw EXml(EXml::Motivo::GrandeDemais, "");
  // The reader has no words for no bytes at all; the parser's own are these.
  if (bytes.empty()) TDocumentoXml vazio(bytes);
  xmlInitParser();
  // Held until the end of the constructor, so anything reported while the reader is created is
  // collected rather than printed.
  TTratadoresDaLeitura tratadores(interno_->erros);
  // The answer as a whole is capped before it gets here. The reader keeps its
  // parser context to itself: a DOCTYPE is refused as the node it makes, still
  // before any entity it declares could be referred to.
  interno_->leitor = xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                        OpcoesXmlSeguras(true));
  if (!interno_->leitor) throw EXml(EXml::Motivo::SemLeitor, "");
  // From here the reader's own handler records into the same TErros.
  xmlTextReaderSetStructuredErrorHandler(interno_->leitor, GuardaErroLeitor, &interno_->erros);
}

TLeitorXml::~TLeitorXml() = default;

bool TLeitorXml::Avanca() {
  // Reinstalled on every call because the global handlers are restored when each call ends.
  TTratadoresDaLeitura tratadores(interno_->erros);
  const int r = xmlTextReaderRead(interno_->leitor);
  // A negative result or any fatal message fails at once, even if the read itself returned a node.
  if (r < 0 || !interno_->erros.fatal.empty()) interno_->Falha();
  if (r == 0) {
    // Namespace errors let the parser go on; the document still fails.
    if (!interno_->erros.erro.empty()) interno_->Falha();
    return false;
  }
  // A DOCTYPE is refused as the first node it makes, before any of its entities could be used.
  if (xmlTextReaderNodeType(interno_->leitor) == XML_READER_TYPE_DOCUMENT_TYPE)
    throw EXml(EXml::Motivo::Doctype, "");
  return true;
}

TLeitorXml::Tipo TLeitorXml::TipoNo() const {
  switch (xmlTextReaderNodeType(interno_->leitor)) {
    case XML_READER_TYPE_ELEMENT:
      return Tipo::Elemento;
    case XML_READER_TYPE_END_ELEMENT:
      return Tipo::FimElemento;
    case XML_READER_TYPE_TEXT:
      return Tipo::Texto;
    case XML_READER_TYPE_WHITESPACE:
    case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
      return Tipo::Espacos;
    case XML_READER_TYPE_CDATA:
      return Tipo::Cdata;
    case XML_READER_TYPE_COMMENT:
      return Tipo::Comentario;
    case XML_READER_TYPE_PROCESSING_INSTRUCTION:
      return Tipo::Instrucao;
    default:
      return Tipo::Outro;
  }
}

int TLeitorXml::Profundidade() const {
  return xmlTextReaderDepth(interno_->leitor);
}

bool TLeitorXml::Vazio() const {
  // Compared with 1 because the call returns -1 on error.
  return xmlTextReaderIsEmptyElement(interno_->leitor) == 1;
}

std::string TLeitorXml::NomeLocal() const {
  return Constante(xmlTextReaderConstLocalName(interno_->leitor));
}

std::string TLeitorXml::NomeQualificado() const {
  return Constante(xmlTextReaderConstName(interno_->leitor));
}

std::string TLeitorXml::Namespace() const {
  return Constante(xmlTextReaderConstNamespaceUri(interno_->leitor));
}

std::optional<std::string> TLeitorXml::Atributo(std::string_view nomeLocal) const {
  xmlTextReaderPtr r = interno_->leitor;
  std::optional<std::string> valor;
  // Namespace declarations are skipped, and the walk stops at the first match.
  while (!valor && xmlTextReaderMoveToNextAttribute(r) == 1)
    if (xmlTextReaderIsNamespaceDecl(r) != 1 && Constante(xmlTextReaderConstLocalName(r)) == nomeLocal)
      valor = Constante(xmlTextReaderConstValue(r));
  // Moves back onto the element so later calls such as NomeLocal see the element again.
  xmlTextReaderMoveToElement(r);
  return valor;
}

std::string TLeitorXml::Valor() const {
  return Constante(xmlTextReaderConstValue(interno_->leitor));
}

// "a<b\r" becomes "a&lt;b&#13;". Quotes pass through unchanged.
std::string TextoXml(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (const char c : s) switch (c) {
      case '&':
        r += "&amp;";
        break;
      case '<':
        r += "&lt;";
        break;
      case '>':
        r += "&gt;";
        break;
      case '\r':
        r += "&#13;";
        break;
      default:
        r += c;
    }
  return r;
}

namespace {

// Adds quote, LF and tab escapes to TextoXml's: x"<newline> becomes x&quot;&#10;.
std::string EscapaAtributo(std::string_view s) {
  std::string r;
  for (const char c : s) switch (c) {
      case '"':
        r += "&quot;";
        break;
      case '\n':
        r += "&#10;";
        break;
      case '\t':
        r += "&#9;";
        break;
      default:
        r += TextoXml(std::string_view(&c, 1));
    }
  return r;
}

}  // namespace

// xml_ never exceeds limite_, so the subtraction cannot wrap. With limite_ 10, 8 bytes written and
// s "abcd", only "ab" is appended, and every later write is dropped.
void TCopiaXml::Escreve(std::string_view s) {
  if (cortada_) return;
  if (s.size() > limite_ - xml_.size()) {
    xml_.append(s.substr(0, limite_ - xml_.size()));
    cortada_ = true;
    return;
  }
  xml_.append(s);
}

// A pending start tag is closed exactly once.
void TCopiaXml::FechaAbertura(bool vazio) {
  if (!aberturaPendente_) return;
  aberturaPendente_ = false;
  Escreve(vazio ? "/>" : ">");
}

void TCopiaXml::Acrescenta(const TLeitorXml& leitor) {
  using Tipo = TLeitorXml::Tipo;
  const Tipo tipo = leitor.TipoNo();
  if (tipo == Tipo::FimElemento && aberturaPendente_) {
    // Nothing came between the tags: the serialiser writes <a/> for it too.
    FechaAbertura(true);
    return;
  }
  // Any other node first finishes a pending start tag with ">".
  FechaAbertura(false);
  switch (tipo) {
    case Tipo::Elemento: {
      // Piece by piece: GCC 12 at -O3 warns falsely on `"x" + std::string` (-Wrestrict).
      Escreve("<");
      Escreve(leitor.NomeQualificado());
      xmlTextReaderPtr r = leitor.interno_->leitor;
      // Attributes keep their qualified names, namespace declarations included, and their values
      // are escaped again.
      while (xmlTextReaderMoveToNextAttribute(r) == 1) {
        Escreve(" ");
        Escreve(Constante(xmlTextReaderConstName(r)));
        Escreve("=\"");
        Escreve(EscapaAtributo(Constante(xmlTextReaderConstValue(r))));
        Escreve("\"");
      }
      // Returns to the element so that Vazio asks about the element and not its last attribute.
      xmlTextReaderMoveToElement(r);
      if (leitor.Vazio())
        Escreve("/>");
      else
        aberturaPendente_ = true;
      break;
    }
    case Tipo::FimElemento:
      Escreve("</");
      Escreve(leitor.NomeQualificado());
      Escreve(">");
      break;
    case Tipo::Texto:
    case Tipo::Espacos:
      // Text is escaped again; CDATA, comment and instruction contents are written raw.
      Escreve(TextoXml(leitor.Valor()));
      break;
    case Tipo::Cdata:
      Escreve("<![CDATA[");
      Escreve(leitor.Valor());
      Escreve("]]>");
      break;
    case Tipo::Comentario:
      Escreve("<!--");
      Escreve(leitor.Valor());
      Escreve("-->");
      break;
    case Tipo::Instrucao: {
      const std::string valor = leitor.Valor();
      Escreve("<?");
      Escreve(leitor.NomeQualificado());
      if (!valor.empty()) {
        Escreve(" ");
        Escreve(valor);
      }
      Escreve("?>");
      break;
    }
    case Tipo::Outro:
      break;
  }
}

std::string TCopiaXml::Texto() const {
  return xml_;
}

}  // namespace plataforma
