/*
 * Performs the run's single exchange with the service. Transmite turns the file's Ambiente into
 * production or homologation, picks the protocol from the options, and either sends the package or
 * asks about an earlier file. REST goes through TClienteRest, with the address checked here. SOAP
 * goes through a client from CriaClienteSNGPC, bound directly to the option's endpoint over a
 * fresh HTTP client built from the options' transport settings.
 */
#include "submit/Transmissao.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/Http.h"
#include "submit/Rest.h"
#include "submit/sngpc.h"

namespace submissao {
namespace {

std::string TransmiteRest(const DadosTransmissao& dados, const TPacote& pacote, const std::string& endereco,
                          const TOpcoesEnvio& opcoes, TRelatoChamada* relato) {
  TClienteRest servico(endereco, opcoes.transporte, relato);
  if (dados.Consulta)
    return servico.ConsultaArquivo(dados.Email, dados.Senha, dados.CNPJ, dados.HashConsulta);
  // The archive is made either way: its digest is what a later query asks about.
  const TArquivoPacote arquivo =
      opcoes.corpoRest == TFormaCorpoRest::JsonBase64Zip
          ? TArquivoPacote{pacote.caminho, pacote.tamanho}
          : TArquivoPacote{pacote.mensagem, std::filesystem::file_size(pacote.mensagem)};
  return servico.EnviaArquivo(dados.Email, dados.Senha, arquivo, opcoes.corpoRest);
}

}  // namespace

std::string Transmite(const DadosTransmissao& dados, const TPacote& pacote, const TOpcoesEnvio& opcoes,
                      TRelatoChamada* relato) {
  const bool producao = dados.Ambiente == "2";

  // The one place where the environment picks the address: anything but "2" is homologation.
  if (opcoes.servico == TServico::Rest) {
    const std::string& endereco = producao ? opcoes.urlRest : opcoes.urlRestHomologacao;
    // An empty REST address fails here, before any client exists, so the report is tagged without
    // anything reaching the wire.
    if (endereco.empty()) {
      if (relato) relato->etapa = "configuracao";
      throw std::runtime_error(
          "O arquivo é de homologação (ambiente diferente de \"2\") e não há endereço da API REST de "
          "homologação: a ANVISA não publica um. Configure TRAMALDO_URL_REST_HOMOLOGACAO ou use "
          "TRAMALDO_SERVICO=soap. Nada foi enviado.");
    }
    return TransmiteRest(dados, pacote, endereco, opcoes, relato);
  }
  const sngpcSoapRef servico =
      CriaClienteSNGPC(false, producao ? opcoes.urlProducao : opcoes.urlHomologacao,
                       std::make_shared<plataforma::TClienteHttp>(opcoes.transporte), relato);
  if (dados.Consulta)
    return servico->ConsultaDadosArquivoSNGPC(dados.Email, dados.Senha, dados.CNPJ, dados.HashConsulta);
  return servico->EnviaArquivoSNGPC(dados.Email, dados.Senha, TArquivoPacote{pacote.caminho, pacote.tamanho},
                                    pacote.hash);
}

}  // namespace submissao
