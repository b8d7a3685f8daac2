// What a transmission needs from the program's settings, already checked. The
// application reads and checks the settings; submit never reads one by name.
#pragma once

#include <string>

#include "platform/Http.h"

namespace submissao {

// The agency's published addresses.
inline constexpr const char* kEnderecoHomologacao =
    "http://homologacao.anvisa.gov.br/sngpc/webservice/sngpc.asmx";
inline constexpr const char* kEnderecoProducao = "http://sngpc.anvisa.gov.br/webservice/sngpc.asmx";
// The REST API's production base; no homologation base is published.
inline constexpr const char* kEnderecoRest = "https://sngpc-api.anvisa.gov.br";

enum class TServico { Soap, Rest };

// How the REST upload carries the message; the agency's documents disagree.
enum class TFormaCorpoRest {
  JsonBase64Xml,  // a JSON string holding the Base64 of envio.xml (the OpenAPI document)
  JsonBase64Zip,  // the same of envio.zip
  Xml,            // envio.xml itself as application/xml (the agency's page)
};

// Time-outs of 60 s to connect, 300 s without a byte moving and 1800 s for the
// whole call (long enough for a large upload on a slow line), the answer cap
// and the user agent "Tramaldo/<version>".
plataforma::TOpcoesHttp OpcoesHttpPadrao();

struct TOpcoesEnvio {
  TServico servico = TServico::Soap;
  std::string urlHomologacao = kEnderecoHomologacao;
  std::string urlProducao = kEnderecoProducao;
  std::string urlRest = kEnderecoRest;
  std::string urlRestHomologacao;  // empty: a REST run outside production cannot be sent
  TFormaCorpoRest corpoRest = TFormaCorpoRest::JsonBase64Xml;
  plataforma::TOpcoesHttp transporte = OpcoesHttpPadrao();
};

}  // namespace submissao
