// Validation of an XML file against an XSD set (libxml2 here), in one streamed
// pass: no tree is built, so memory stays bounded whatever the file's size.
//
// The schema's own includes are read from the schema's folder and from nowhere
// else; nothing is ever fetched from the network. The validated file is read
// without DTD or external entities; a DOCTYPE is refused.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace plataforma {

// The schema could not be read or compiled; the text carries the reasons.
class ErroEsquema : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Hears the validation as it goes. Elements are counted in document order, the
// root being 1, so that each error can be traced to the element it is about.
class ReceptorValidacao {
 public:
  virtual ~ReceptorValidacao() = default;
  virtual void Abre(long /*ordinal*/, std::string_view /*nomeLocal*/) {}
  virtual void Fecha(long /*ordinal*/) {}
  // An error about element `ordinal` (0 when it concerns no element, as when
  // the file is not well-formed), with the validator's own message.
  virtual void Erro(long ordinal, std::string_view nomeLocal, std::string_view mensagem) = 0;
};

class EsquemaXml {
 public:
  // Throws ErroEsquema. The include guard is process-wide while the schema
  // compiles: compile one schema at a time.
  explicit EsquemaXml(const std::string& caminho);
  ~EsquemaXml();
  EsquemaXml(const EsquemaXml&) = delete;
  EsquemaXml& operator=(const EsquemaXml&) = delete;

  // True when the file is well-formed and valid. Throws std::runtime_error only
  // when the file cannot be read.
  bool Valida(const std::string& caminhoXml, ReceptorValidacao& receptor) const;

 private:
  void* esquema_;
};

}  // namespace plataforma
