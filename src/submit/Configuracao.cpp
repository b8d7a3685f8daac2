#include "submit/Configuracao.h"

#include <cerrno>
#include <cstdlib>

#include "platform/Aplicacao.h"
#include "platform/Versao.h"

namespace submissao {

std::string Configuracao(const std::string& nome) {
  return plataforma::VariavelAmbiente(nome.c_str());
}

long ConfiguracaoSegundos(const std::string& nome, long padrao) {
  const std::string valor = Configuracao(nome);
  if (valor.empty()) return padrao;
  char* fim = nullptr;
  errno = 0;
  const long n = std::strtol(valor.c_str(), &fim, 10);
  return (errno != 0 || *fim != '\0' || n <= 0) ? padrao : n;
}

plataforma::OpcoesHttp OpcoesTransporte() {
  plataforma::OpcoesHttp opcoes;
  opcoes.segundosConexao = ConfiguracaoSegundos("TRAMALDO_TIMEOUT_CONEXAO", 60);
  opcoes.segundosInatividade = ConfiguracaoSegundos("TRAMALDO_TIMEOUT_INATIVIDADE", 300);
  // Long enough for a large upload on a slow line.
  opcoes.segundosPrazoTotal = ConfiguracaoSegundos("TRAMALDO_PRAZO_TOTAL", 1800);
  opcoes.agenteUsuario = "Tramaldo/" + plataforma::VersaoArquivo(plataforma::CaminhoExecutavel(nullptr));
  return opcoes;
}

}  // namespace submissao
