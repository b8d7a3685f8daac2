#include "submit/Transmissao.h"

#include "platform/Aplicacao.h"
#include "submit/sngpc.h"

namespace submissao {

std::string Transmite(const DadosTransmissao& dados, const TPacote& pacote, const std::string& versao,
                      TRelatoChamada* relato) {
  auto& aplicacao = plataforma::Aplicacao::Instancia();
  std::string endereco;
  if (dados.Ambiente == "1") {
    aplicacao.DefineTitulo("Comunicador Tramaldo Versão " + versao + " - HOMOLOGAÇÃO");
    endereco = EnderecoHomologacao();
  } else if (dados.Ambiente == "2") {
    aplicacao.DefineTitulo("Comunicador Tramaldo Versão " + versao + " - PRODUÇÃO");
    endereco = EnderecoProducao();
  }
  const sngpcSoapRef servico = CriaClienteSNGPC(false, endereco, nullptr, relato);
  if (dados.Consulta)
    return servico->ConsultaDadosArquivoSNGPC(dados.Email, dados.Senha, dados.CNPJ, dados.HashConsulta);
  return servico->EnviaArquivoSNGPC(dados.Email, dados.Senha, TArquivoPacote{pacote.caminho, pacote.tamanho},
                                    pacote.hash);
}

}  // namespace submissao
