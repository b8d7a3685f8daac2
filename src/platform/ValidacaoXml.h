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
#include <vector>

namespace plataforma {

// The schema could not be read or compiled. The facts only; the caller words
// the message.
class EEsquema : public std::runtime_error {
 public:
  enum class Motivo {
    Abertura,    // the path does not lead to a file (the system's code and text)
    NaoArquivo,  // it leads to something else, a folder say
    Compilacao,  // the library did not compile it (its messages)
  };
  EEsquema(Motivo motivo, std::string caminho, int codigo, std::string textoSistema,
           std::vector<std::string> mensagens = {});
  Motivo Qual() const { return motivo_; }
  const std::string& Caminho() const { return caminho_; }  // as the caller gave it
  int Codigo() const { return codigo_; }
  const std::string& TextoSistema() const { return textoSistema_; }
  // The library's messages, in its order; the first few kilobytes of them.
  const std::vector<std::string>& Mensagens() const { return mensagens_; }

 private:
  Motivo motivo_;
  std::string caminho_;
  int codigo_;
  std::string textoSistema_;
  std::vector<std::string> mensagens_;
};

// Hears the validation as it goes. Elements are counted in document order, the
// root being 1, so that each error can be traced to the element it is about.
class TReceptorValidacao {
 public:
  virtual ~TReceptorValidacao() = default;
  virtual void Abre(long /*ordinal*/, std::string_view /*nomeLocal*/) {}
  virtual void Fecha(long /*ordinal*/) {}
  // An error about element `ordinal` (0 when it concerns no element, as when
  // the file is not well-formed), with the validator's own message.
  virtual void Erro(long ordinal, std::string_view nomeLocal, std::string_view mensagem) = 0;
  // The document itself could not be read to the end: it has a DOCTYPE (which
  // is refused before it is read), or it is not well formed (the parser's
  // message, and the element it stopped in, if any).
  enum class Falha { Doctype, MalFormado };
  virtual void Documento(Falha falha, long ordinal, std::string_view nomeLocal,
                         std::string_view mensagem) = 0;
};

class TEsquemaXml {
 public:
  // Throws EEsquema. The include guard is process-wide while the schema
  // compiles: compile one schema at a time.
  explicit TEsquemaXml(const std::string& caminho);
  ~TEsquemaXml();
  TEsquemaXml(const TEsquemaXml&) = delete;
  TEsquemaXml& operator=(const TEsquemaXml&) = delete;

  // True when the file is well-formed and valid. Throws std::runtime_error only
  // when the file cannot be read.
  bool Valida(const std::string& caminhoXml, TReceptorValidacao& receptor) const;

 private:
  void* esquema_;
};

}  // namespace plataforma
