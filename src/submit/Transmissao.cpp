#include "submit/Transmissao.h"

#include <filesystem>
#include <stdexcept>

#include "platform/Aplicacao.h"
#include "platform/Texto.h"
#include "submit/Configuracao.h"
#include "submit/Rest.h"
#include "submit/sngpc.h"

namespace submissao {
namespace {

constexpr const char* kMensagem = "envio.xml";

enum class TServico { Soap, Rest };

TServico ServicoConfigurado() {
  const std::string valor = Configuracao("TRAMALDO_SERVICO");
  if (valor.empty() || plataforma::IgualSemCaixa(valor, "soap")) return TServico::Soap;
  if (plataforma::IgualSemCaixa(valor, "rest")) return TServico::Rest;
  throw std::runtime_error("A configuração TRAMALDO_SERVICO tem o valor \"" + valor +
                           "\", que não é soap nem rest. Nada foi enviado.");
}

std::string TransmiteRest(const DadosTransmissao& dados, const TPacote& pacote, TRelatoChamada* relato) {
  TClienteRest servico(EnderecoRest(), nullptr, relato);
  if (dados.Consulta)
    return servico.ConsultaArquivo(dados.Email, dados.Senha, dados.CNPJ, dados.HashConsulta);
  const TFormaCorpoRest forma = FormaCorpoRestConfigurada();
  // The archive is made either way: its digest is what a later query asks about.
  const TArquivoPacote arquivo = forma == TFormaCorpoRest::JsonBase64Zip
                                     ? TArquivoPacote{pacote.caminho, pacote.tamanho}
                                     : TArquivoPacote{kMensagem, std::filesystem::file_size(kMensagem)};
  return servico.EnviaArquivo(dados.Email, dados.Senha, arquivo, forma);
}

}  // namespace

std::string Transmite(const DadosTransmissao& dados, const TPacote& pacote, const std::string& versao,
                      TRelatoChamada* relato) {
  auto& aplicacao = plataforma::TAplicacao::Instancia();
  std::string endereco;
  if (dados.Ambiente == "1") {
    aplicacao.DefineTitulo("Comunicador Tramaldo Versão " + versao + " - HOMOLOGAÇÃO");
    endereco = EnderecoHomologacao();
  } else if (dados.Ambiente == "2") {
    aplicacao.DefineTitulo("Comunicador Tramaldo Versão " + versao + " - PRODUÇÃO");
    endereco = EnderecoProducao();
  }
  // The agency publishes a single address for its REST API, for both environments.
  if (ServicoConfigurado() == TServico::Rest) return TransmiteRest(dados, pacote, relato);
  const sngpcSoapRef servico = CriaClienteSNGPC(false, endereco, nullptr, relato);
  if (dados.Consulta)
    return servico->ConsultaDadosArquivoSNGPC(dados.Email, dados.Senha, dados.CNPJ, dados.HashConsulta);
  return servico->EnviaArquivoSNGPC(dados.Email, dados.Senha, TArquivoPacote{pacote.caminho, pacote.tamanho},
                                    pacote.hash);
}

}  // namespace submissao
