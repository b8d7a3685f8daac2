// Placeholder until the SOAP client lands.
#include "submit/sngpc.h"

#include <stdexcept>

std::string EnderecoHomologacao() {
  return "http://homologacao.anvisa.gov.br/sngpc/webservice/sngpc.asmx";
}
std::string EnderecoProducao() {
  return "http://sngpc.anvisa.gov.br/webservice/sngpc.asmx";
}

sngpcSoapRef CriaClienteSNGPC(bool, const std::string&, std::shared_ptr<plataforma::ClienteHttp>) {
  throw std::runtime_error("cliente SOAP ainda não disponível");
}
