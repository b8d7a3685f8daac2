// The service's front: which address the options give each protocol in each
// environment, and a run they cannot serve.
#include "submit/Servico.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Apoio.h"

namespace {

using submissao::TServico;

const std::string kSemEnderecoRest =
    "O arquivo é de homologação (ambiente diferente de \"2\") e não há endereço da API REST de "
    "homologação: a ANVISA não publica um. Configure TRAMALDO_URL_REST_HOMOLOGACAO ou use "
    "TRAMALDO_SERVICO=soap. Nada foi enviado.";

TEST(Servico, TheOptionsGiveEachProtocolItsAddressPerEnvironment) {
  struct Caso {
    TServico servico;
    bool producao;
    bool configurados;     // every address set in the options, or every one left empty
    std::string endereco;  // "!" and the failure's text when there is none
  };
  const Caso casos[] = {
      {TServico::Soap, true, true, "http://p/sngpc.asmx"},
      {TServico::Soap, false, true, "http://h/sngpc.asmx"},
      {TServico::Rest, true, true, "https://p"},
      {TServico::Rest, false, true, "https://h"},
      {TServico::Soap, true, false, submissao::kEnderecoProducao},
      {TServico::Soap, false, false, submissao::kEnderecoHomologacao},
      {TServico::Rest, true, false, submissao::kEnderecoRest},
      {TServico::Rest, false, false, "!" + kSemEnderecoRest},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.servico == TServico::Soap ? "soap" : "rest") +
                 (c.producao ? " production" : " homologation") + (c.configurados ? "" : ", empty"));
    submissao::TOpcoesEnvio opcoes;
    opcoes.servico = c.servico;
    opcoes.urlProducao = c.configurados ? "http://p/sngpc.asmx" : "";
    opcoes.urlHomologacao = c.configurados ? "http://h/sngpc.asmx" : "";
    opcoes.urlRest = c.configurados ? "https://p" : "";
    opcoes.urlRestHomologacao = c.configurados ? "https://h" : "";
    try {
      EXPECT_EQ(submissao::EnderecoDoServico(opcoes, c.producao), c.endereco);
    } catch (const std::runtime_error& e) {
      EXPECT_EQ("!" + std::string(e.what()), c.endereco);
    }
  }
}

// Without an address nothing is made, and the report says the options stopped it.
TEST(Servico, WithoutAnAddressTheRunStopsAtConfiguration) {
  submissao::TOpcoesEnvio opcoes;
  opcoes.servico = TServico::Rest;
  submissao::TRelatoChamada relato;
  try {
    submissao::CriaServico(opcoes, false, &relato);
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(e.what(), kSemEnderecoRest);
  }
  EXPECT_EQ(relato.etapa, "configuracao");
  EXPECT_EQ(relato.operacao, "") << "no call was made";
  EXPECT_NE(submissao::CriaServico(opcoes, true, &relato), nullptr);
}

}  // namespace
