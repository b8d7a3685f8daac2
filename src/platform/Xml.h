// Reading XML documents received from outside (libxml2 here), and escaping text
// for the XML the program writes.
//
// The encoding is detected by the rules of XML 1.0 and namespaces are honoured.
// Nothing outside the given bytes is ever read: no external entity, no external
// DTD, no network access. A document with a DOCTYPE is refused altogether.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// libxml2's parser context, for the readers that drive the library themselves.
struct _xmlParserCtxt;

namespace plataforma {

// One policy for every parse of XML that came from outside, here and wherever
// libxml2 is driven directly (the schema validation, the stand-in): nothing is
// fetched (no network, no external DTD or entity), no entity is substituted,
// the library writes nothing of its own to stderr, and a DOCTYPE is refused at
// "<!DOCTYPE", before any declaration of its internal subset is read.

// The parser options. `textosGrandes` lifts the library's 10 MB limit on one
// text value, for bytes whose total size was capped before.
int OpcoesXmlSeguras(bool textosGrandes = false);
// Makes the context stop at a DOCTYPE. Its SAX user data must be the context
// itself, the library's default; to wrap its handlers (a schema validator's
// plug), do so after this call.
void RecusaDoctype(_xmlParserCtxt* contexto);
// Whether the parse stopped at a DOCTYPE.
bool DoctypeRecusado(const _xmlParserCtxt* contexto);

// The bytes were refused. The facts only; the caller words the message.
class EXml : public std::runtime_error {
 public:
  enum class Motivo {
    GrandeDemais,  // more bytes than the parser takes (INT_MAX)
    Doctype,       // the document carries a DOCTYPE
    MalFormado,    // not a well-formed (namespace-well-formed) document
    SemLeitor,     // the library would not start a reader on the bytes
  };
  // `textoParser`: the parser's own message, empty when it gave none.
  EXml(Motivo motivo, std::string textoParser);
  Motivo Qual() const { return motivo_; }
  const std::string& TextoParser() const { return textoParser_; }

 private:
  Motivo motivo_;
  std::string textoParser_;
};

// A read-only view of an element; valid while its document lives.
class TElementoXml {
 public:
  std::string NomeLocal() const;
  std::string Namespace() const;  // empty when the element has none
  std::vector<TElementoXml> Filhos() const;
  // Child nodes of any kind, white-space-only text left out as a DOM that does
  // not preserve white space would.
  std::size_t QuantidadeNos() const;
  // The first attribute with that local name, whatever its namespace.
  std::optional<std::string> Atributo(std::string_view nomeLocal) const;
  // The concatenated text of every descendant, as it stands (UTF-8).
  std::string Texto() const;
  // The element written out as XML (UTF-8, no declaration).
  std::string ComoXml() const;

 private:
  friend class TDocumentoXml;
  explicit TElementoXml(const void* no) : no_(no) {}
  const void* no_;
};

class TDocumentoXml {
 public:
  // Throws EXml when the bytes are not well-formed.
  explicit TDocumentoXml(std::string_view bytes);
  ~TDocumentoXml();
  TDocumentoXml(TDocumentoXml&&) noexcept;
  TDocumentoXml& operator=(TDocumentoXml&&) = delete;
  TDocumentoXml(const TDocumentoXml&) = delete;
  TDocumentoXml& operator=(const TDocumentoXml&) = delete;

  std::optional<TElementoXml> Raiz() const;

 private:
  void* doc_;
};

// Reads a document once, node by node, keeping only the current node: memory
// stays bounded however many elements the bytes hold. Text values may be as
// long as the bytes themselves. The same safety rules as TDocumentoXml apply.
class TLeitorXml {
 public:
  enum class Tipo { Elemento, FimElemento, Texto, Espacos, Cdata, Comentario, Instrucao, Outro };

  // The bytes must outlive the reader.
  explicit TLeitorXml(std::string_view bytes);
  ~TLeitorXml();
  TLeitorXml(const TLeitorXml&) = delete;
  TLeitorXml& operator=(const TLeitorXml&) = delete;

  // Moves to the next node; false at the end of the document, once the whole
  // of it proved well-formed. Throws EXml with the parser's message.
  bool Avanca();

  Tipo TipoNo() const;
  int Profundidade() const;  // 0 for the document element
  // An element written <a/>: no FimElemento follows it.
  bool Vazio() const;
  std::string NomeLocal() const;
  std::string NomeQualificado() const;
  std::string Namespace() const;
  // The first attribute with that local name, whatever its namespace;
  // namespace declarations are not attributes.
  std::optional<std::string> Atributo(std::string_view nomeLocal) const;
  // Text of a text, white-space, CDATA, comment or instruction node (UTF-8).
  std::string Valor() const;

 private:
  friend class TCopiaXml;
  struct Interno;
  std::unique_ptr<Interno> interno_;
};

// Text as XML character data, escaped as libxml2's serialiser escapes it: '&',
// '<', '>', and CR as "&#13;" (a raw one would be read back as LF). The
// program's one XML escaper; other bytes are copied as they are.
std::string TextoXml(std::string_view texto);

// Writes out, as XML, the nodes a reader passes over, up to `limite` bytes: an
// element read node by node comes out as TDocumentoXml's ComoXml would give it.
class TCopiaXml {
 public:
  explicit TCopiaXml(std::size_t limite) : limite_(limite) {}
  // The reader's current node.
  void Acrescenta(const TLeitorXml& leitor);
  // The markup so far; `Cortada` tells whether the limit cut it.
  std::string Texto() const;
  bool Cortada() const { return cortada_; }

 private:
  void Escreve(std::string_view s);
  void FechaAbertura(bool vazio);

  std::size_t limite_;
  std::string xml_;
  bool aberturaPendente_ = false;
  bool cortada_ = false;
};

}  // namespace plataforma
