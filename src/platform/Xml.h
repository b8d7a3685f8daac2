// Reading XML documents received from outside (libxml2 here).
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

namespace plataforma {

// The bytes are not a well-formed (namespace-well-formed) document, the text
// being the parser's own message; or the document carries a DOCTYPE.
class ErroXml : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A read-only view of an element; valid while its document lives.
class ElementoXml {
 public:
  std::string NomeLocal() const;
  std::string Namespace() const;  // empty when the element has none
  std::vector<ElementoXml> Filhos() const;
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
  friend class DocumentoXml;
  explicit ElementoXml(const void* no) : no_(no) {}
  const void* no_;
};

class DocumentoXml {
 public:
  // Throws ErroXml when the bytes are not well-formed.
  explicit DocumentoXml(std::string_view bytes);
  ~DocumentoXml();
  DocumentoXml(DocumentoXml&&) noexcept;
  DocumentoXml& operator=(DocumentoXml&&) = delete;
  DocumentoXml(const DocumentoXml&) = delete;
  DocumentoXml& operator=(const DocumentoXml&) = delete;

  std::optional<ElementoXml> Raiz() const;

 private:
  void* doc_;
};

}  // namespace plataforma
