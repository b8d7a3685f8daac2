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

// Reads a SOAP 1.1 request envelope; throws EPedidoRecusado when it is not one.
TChamadaSoap LeRequisicao(std::string_view corpo);

// A message whose reading failed: the reason, in Portuguese, for the answer.
class EMensagemInvalida : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TMensagem {
  bool inventario = false;
  std::string cnpjEmissor;
  std::string dataInicio;  // for an inventory, its date
  std::string dataFim;
  std::vector<std::string> errosSchema;  // empty when valid or when no schema is given
};

class TSchema;

// Reads an envio.xml (its declaration names the encoding, ISO-8859-1 as the
// agency writes it). Throws EMensagemInvalida when it is not well-formed or its
// root is not a SNGPC message; schema errors are returned, not thrown.
TMensagem LeMensagem(std::string_view xml, const TSchema* schema);

// A compiled XSD set, shared by every request.
class TSchema {
 public:
  // Throws std::runtime_error with the schema parser's messages.
  explicit TSchema(const std::string& caminho);
  ~TSchema();
  TSchema(const TSchema&) = delete;
  TSchema& operator=(const TSchema&) = delete;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  friend TMensagem LeMensagem(std::string_view xml, const TSchema* schema);
};

}  // namespace sandbox
