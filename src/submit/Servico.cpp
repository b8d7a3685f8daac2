/*
 * Maps the chosen protocol to its backend through a fixed table, resolves the address for one
 * environment and builds the service. EnderecoDoServico prefers the address in the options, falls
 * back to the agency's published one, and throws when neither exists. CriaServico resolves the
 * address first, so a missing address fails before any backend is made.
 */
#include "submit/Servico.h"

#include <stdexcept>

namespace submissao {
namespace {

using TCriaServico = std::unique_ptr<TServicoSngpc> (*)(const std::string&, const TOpcoesEnvio&,
                                                        TRelatoChamada*);

// Each protocol's addresses in the options, the agency's own, and its backend.
struct TBackend {
  TServico servico;
  // Pointers to members of TOpcoesEnvio, so one lookup reads whichever option field the protocol
  // and environment select.
  std::string TOpcoesEnvio::*producao;
  std::string TOpcoesEnvio::*homologacao;
  const char* publicadoProducao;
  const char* publicadoHomologacao;  // nullptr: none is published (REST only)
  TCriaServico cria;
};

constexpr TBackend kBackends[] = {
    {TServico::Soap, &TOpcoesEnvio::urlProducao, &TOpcoesEnvio::urlHomologacao, kEnderecoProducao,
     kEnderecoHomologacao, CriaServicoSoap},
    {TServico::Rest, &TOpcoesEnvio::urlRest, &TOpcoesEnvio::urlRestHomologacao, kEnderecoRest, nullptr,
     CriaServicoRest},
};

const TBackend& Backend(TServico servico) {
  for (const TBackend& b : kBackends)
    if (b.servico == servico) return b;
  // Reached only for a TServico value with no row in kBackends. CriaServico catches only
  // runtime_error, so this logic_error escapes without the configuracao tag.
  throw std::logic_error("serviço sem backend");
}

}  // namespace

std::string EnderecoDoServico(const TOpcoesEnvio& opcoes, bool producao) {
  const TBackend& b = Backend(opcoes.servico);
  const std::string& endereco = opcoes.*(producao ? b.producao : b.homologacao);
  if (!endereco.empty()) return endereco;
  const char* publicado = producao ? b.publicadoProducao : b.publicadoHomologacao;
  if (publicado) return publicado;
  throw std::runtime_error(
      "O arquivo é de homologação (ambiente diferente de \"2\") e não há endereço da API REST de "
      "homologação: a ANVISA não publica um. Configure TRAMALDO_URL_REST_HOMOLOGACAO ou use "
      "TRAMALDO_SERVICO=soap. Nada foi enviado.");
}

std::unique_ptr<TServicoSngpc> CriaServico(const TOpcoesEnvio& opcoes, bool producao,
                                           TRelatoChamada* relato) {
  std::string endereco;
  try {
    endereco = EnderecoDoServico(opcoes, producao);
  } catch (const std::runtime_error&) {
    if (relato) relato->etapa = "configuracao";
    throw;
  }
  return Backend(opcoes.servico).cria(endereco, opcoes, relato);
}

}  // namespace submissao
