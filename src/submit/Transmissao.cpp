#include "submit/Transmissao.h"

#include <memory>

#include "submit/Servico.h"

namespace submissao {

std::string Transmite(const DadosTransmissao& dados, const TPacote& pacote, const TOpcoesEnvio& opcoes,
                      TRelatoChamada* relato) {
  const std::unique_ptr<TServicoSngpc> servico = CriaServico(opcoes, dados.Ambiente == "2", relato);
  if (dados.Consulta) return servico->Consulta(dados.Email, dados.Senha, dados.CNPJ, dados.HashConsulta);
  return servico->Envia(dados.Email, dados.Senha, pacote);
}

}  // namespace submissao
