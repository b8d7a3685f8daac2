// Reading the XML the sandbox receives: request envelopes and the messages
// inside the archives. Nothing is loaded from outside: no DTD, no external
// entity, no network; a document with a DOCTYPE is refused before its
// declarations are read.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/Soap.h"

namespace sandbox {

// Once, before any thread reads XML.
void IniciaXml();

// Reads a SOAP 1.1 request envelope; throws FalhaSoap when it is not one.
ChamadaSoap LeRequisicao(std::string_view corpo);

// A message whose reading failed: the reason, in Portuguese, for the answer.
class MensagemInvalida : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Mensagem {
  bool inventario = false;
  std::string cnpjEmissor;
  std::string dataInicio;  // for an inventory, its date
  std::string dataFim;
  std::vector<std::string> errosSchema;  // empty when valid or when no schema is given
};

class Schema;

// Reads an envio.xml (its declaration names the encoding, ISO-8859-1 as the
// agency writes it). Throws MensagemInvalida when it is not well-formed or its
// root is not a SNGPC message; schema errors are returned, not thrown.
Mensagem LeMensagem(std::string_view xml, const Schema* schema);

// A compiled XSD set, shared by every request.
class Schema {
 public:
  // Throws std::runtime_error with the schema parser's messages.
  explicit Schema(const std::string& caminho);
  ~Schema();
  Schema(const Schema&) = delete;
  Schema& operator=(const Schema&) = delete;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  friend Mensagem LeMensagem(std::string_view xml, const Schema* schema);
};

}  // namespace sandbox
