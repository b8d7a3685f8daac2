// The SOAP 1.1 texts the sandbox answers with: responses, faults and its own
// service description.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sandbox {

inline constexpr std::string_view kNamespaceServico = "http://tempuri.org/";
inline constexpr std::string_view kNamespaceSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kNamespaceSoap12 = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr std::string_view kCaminhoHomologacao = "/sngpc/webservice/sngpc.asmx";
inline constexpr std::string_view kCaminhoProducao = "/webservice/sngpc.asmx";

// A request the contract does not allow; answered with a SOAP Fault.
class EPedidoRecusado : public std::runtime_error {
 public:
  // codigo: the local part of a SOAP 1.1 fault code (Client, Server, VersionMismatch, MustUnderstand).
  EPedidoRecusado(std::string codigo, const std::string& mensagem)
      : std::runtime_error(mensagem), codigo_(std::move(codigo)) {}
  const std::string& Codigo() const { return codigo_; }

 private:
  std::string codigo_;
};

// An operation call read from a request envelope.
struct TChamadaSoap {
  std::string operacao;
  std::map<std::string, std::string> parametros;  // only those present, by local name
};

// The text with "?" for every byte that is not valid UTF-8 and every character
// XML 1.0 cannot carry.
std::string TextoXmlValido(std::string_view texto);

// Escapes text for element content and attribute values, after TextoXmlValido,
// so that no echoed input can break the answer; CR is kept as a reference,
// since a parser would otherwise fold it away.
std::string EscapaXml(std::string_view texto);

std::string RespostaSoap(std::string_view operacao, std::string_view resultado);
std::string FaultSoap(std::string_view codigo, std::string_view mensagem);

// The service description, bound to `endereco` (the absolute URL of the path it is served on).
std::string DescricaoServico(std::string_view endereco);

}  // namespace sandbox
