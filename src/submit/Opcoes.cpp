#include "submit/Opcoes.h"

#include "VersaoProjeto.h"

namespace submissao {

plataforma::TOpcoesHttp OpcoesHttpPadrao() {
  plataforma::TOpcoesHttp opcoes;
  opcoes.segundosConexao = 60;
  opcoes.segundosInatividade = 300;
  opcoes.segundosPrazoTotal = 1800;
  // The build's own number: a test program or a copy without its resource sends the same.
  opcoes.agenteUsuario = "Tramaldo/" TRAMALDO_VERSAO_TEXTO;
  return opcoes;
}

}  // namespace submissao
