/*
 * Fetches and reads a WSDL service description to find the address of the sngpcSoap port of the
 * sngpc service and the SOAPAction of each operation of the binding that port uses.
 * ObtemDescricaoSoap gets the document over HTTP and hands its body to LeDescricaoSoap. That
 * function parses it, looks among the top-level children of wsdl:definitions for the service and
 * port, takes the binding name from the port, and then collects the actions from that binding.
 * Parse and transport failures are rethrown as std::runtime_error in the program's wording.
 */
#include "submit/DescricaoSoap.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/Http.h"
#include "platform/Xml.h"
#include "submit/Falhas.h"
#include "submit/RespostaSoap.h"

namespace submissao {
namespace {

constexpr std::string_view kWsdl = "http://schemas.xmlsoap.org/wsdl/";
constexpr std::string_view kWsdlSoap11 = "http://schemas.xmlsoap.org/wsdl/soap/";
constexpr std::string_view kWsdlSoap12 = "http://schemas.xmlsoap.org/wsdl/soap12/";
constexpr const char* kServico = "sngpc";
constexpr const char* kPorta = "sngpcSoap";

using plataforma::TElementoXml;

// SOAP 1.1 and SOAP 1.2 extension elements are both accepted.
bool Soap(const TElementoXml& e, std::string_view nomeLocal) {
  const std::string ns = e.Namespace();
  return e.NomeLocal() == nomeLocal && (ns == kWsdlSoap11 || ns == kWsdlSoap12);
}

bool Wsdl(const TElementoXml& e, std::string_view nomeLocal, std::string_view nome) {
  return e.NomeLocal() == nomeLocal && e.Namespace() == kWsdl && e.Atributo("name") == nome;
}

// The binding attribute is a qualified name: "tns:sngpcSoap" gives "sngpcSoap", and the prefix is
// dropped without being resolved.
std::string SemPrefixo(const std::string& nomeQualificado) {
  const auto doisPontos = nomeQualificado.find(':');
  return doisPontos == std::string::npos ? nomeQualificado : nomeQualificado.substr(doisPontos + 1);
}

// The XML error is reworded by DescreveXml, so callers deal only with std::runtime_error.
plataforma::TDocumentoXml LeDocumentoXml(std::string_view bytes) {
  try {
    return plataforma::TDocumentoXml(bytes);
  } catch (const plataforma::EXml& e) {
    throw std::runtime_error(DescreveXml(e));
  }
}

// The port's address; `ligacao` gets the name of the binding it uses.
std::string EnderecoDaPorta(const std::vector<TElementoXml>& partes, std::string& ligacao) {
  std::string endereco;
  for (const TElementoXml& servico : partes) {
    if (!Wsdl(servico, "service", kServico)) continue;
    for (const TElementoXml& porta : servico.Filhos()) {
      if (!Wsdl(porta, "port", kPorta)) continue;
      ligacao = SemPrefixo(porta.Atributo("binding").value_or(""));
      // When several address elements match, the last one read wins.
      for (const TElementoXml& destino : porta.Filhos())
        if (Soap(destino, "address")) endereco = destino.Atributo("location").value_or("");
    }
  }
  return endereco;
}

std::map<std::string, std::string> AcoesDaLigacao(const std::vector<TElementoXml>& partes,
                                                  const std::string& ligacao) {
  std::map<std::string, std::string> acoes;
  for (const TElementoXml& binding : partes) {
    // Only top-level bindings named as the port says are read, and an empty `ligacao` matches only
    // a binding whose name attribute is empty.
    if (!Wsdl(binding, "binding", ligacao)) continue;
    for (const TElementoXml& operacao : binding.Filhos()) {
      if (operacao.NomeLocal() != "operation" || operacao.Namespace() != kWsdl) continue;
      for (const TElementoXml& soap : operacao.Filhos())
        if (Soap(soap, "operation")) {
          // Operations without a soapAction get no entry; for a repeated operation name, the later
          // one overwrites.
          if (auto acao = soap.Atributo("soapAction"))
            acoes[operacao.Atributo("name").value_or("")] = std::move(*acao);
        }
    }
  }
  return acoes;
}

}  // namespace

TDescricaoSoap LeDescricaoSoap(std::string_view corpo, const std::string& local) {
  const plataforma::TDocumentoXml documento = LeDocumentoXml(corpo);
  const std::optional<TElementoXml> definicoes = documento.Raiz();
  // A root that is not wsdl:definitions leaves no parts, so no address is found and the call below
  // throws.
  const std::vector<TElementoXml> partes =
      definicoes && definicoes->NomeLocal() == "definitions" && definicoes->Namespace() == kWsdl
          ? definicoes->Filhos()
          : std::vector<TElementoXml>{};
  TDescricaoSoap descricao;
  std::string ligacao;
  descricao.endereco = EnderecoDaPorta(partes, ligacao);
  if (descricao.endereco.empty())
    throw std::runtime_error(std::string("Unable to retrieve the URL endpoint for Service/Port '") +
                             kServico + "'/'" + kPorta + "' from WSDL '" + local + "'");
  // Read only after the address check, since it needs the binding name that EnderecoDaPorta found.
  descricao.acoes = AcoesDaLigacao(partes, ligacao);
  return descricao;
}

TDescricaoSoap ObtemDescricaoSoap(plataforma::TClienteHttp& transporte, const std::string& local) {
  plataforma::TRespostaHttp resposta;
  try {
    resposta = transporte.Obtem(local);
  } catch (const plataforma::ETransporte& e) {
    // The answer cap comes from the transport's own options, so the message states the limit
    // actually applied.
    throw std::runtime_error(DescreveTransporte(e, transporte.Opcoes().limiteResposta) + " - URL:" + local);
  }
  // An answer of 300 or above, redirects included, is handed to FalhaStatusSoap before any
  // parsing.
  if (resposta.status >= 300) FalhaStatusSoap(resposta, local);
  return LeDescricaoSoap(resposta.corpo, local);
}

}  // namespace submissao
