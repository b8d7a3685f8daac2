// The agency's service, whichever way the options reach it: one front, one
// backend per protocol (SOAP in sngpc.cpp, REST in Rest.cpp).
#pragma once

#include <memory>
#include <string>

#include "submit/Chamada.h"
#include "submit/Opcoes.h"
#include "submit/Pacote.h"

namespace submissao {

// Each call returns the service's answer text or throws std::runtime_error
// with the failure's message. The report given at creation hears what each
// call did on the wire.
class TServicoSngpc {
 public:
  virtual ~TServicoSngpc() = default;
  // Sends the package: its archive and digest, or its message, as the protocol takes it.
  virtual std::string Envia(const std::string& Email, const std::string& Senha, const TPacote& pacote) = 0;
  // Asks about the file of that CNPJ and digest.
  virtual std::string Consulta(const std::string& Email, const std::string& Senha, const std::string& CNPJ,
                               const std::string& Hash) = 0;
};

// The address the options give the service for one environment (production
// or homologation). An address left empty is the agency's published one;
// where the agency publishes none (REST homologation), the run cannot be sent:
// throws std::runtime_error saying so.
std::string EnderecoDoServico(const TOpcoesEnvio& opcoes, bool producao);

// The service the options choose, bound to its address for the environment
// and to a transport made with the options' settings. Fails before anything
// is sent, with the report's step "configuracao", when there is no address.
std::unique_ptr<TServicoSngpc> CriaServico(const TOpcoesEnvio& opcoes, bool producao,
                                           TRelatoChamada* relato = nullptr);

// The backends, each defined beside its protocol's client.
std::unique_ptr<TServicoSngpc> CriaServicoSoap(const std::string& endereco, const TOpcoesEnvio& opcoes,
                                               TRelatoChamada* relato);
std::unique_ptr<TServicoSngpc> CriaServicoRest(const std::string& endereco, const TOpcoesEnvio& opcoes,
                                               TRelatoChamada* relato);

}  // namespace submissao
