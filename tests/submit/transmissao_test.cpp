// The one call of a run: environment, address and operation.
#include "submit/Transmissao.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Apoio.h"
#include "support/ServidorSoap.h"

namespace {

class Transmissao : public ::testing::Test {
 protected:
  Transmissao() {
    servidor.Responde([](const apoio::PedidoRecebido& p) {
      return apoio::RespostaPreparada{200, "text/xml; charset=utf-8",
                                      apoio::RespostaOperacao("Op", "resposta de " + p.caminho)};
    });
  }

  apoio::ServidorSoap servidor;
  const submissao::TOpcoesEnvio opcoes = [this] {
    submissao::TOpcoesEnvio o;
    o.urlHomologacao = servidor.Url("/h/sngpc.asmx");
    o.urlProducao = servidor.Url("/p/sngpc.asmx");
    return o;
  }();
  apoio::DiretorioTemporario dir;
  const submissao::TPacote pacote = [] {
    apoio::GravaArquivo("envio.zip", std::string("PK\x03\x04zip", 7));
    return submissao::TPacote{"envio.zip", "envio.xml", 7, "00112233445566778899AABBCCDDEEFF"};
  }();
};

TEST_F(Transmissao, TheEnvironmentFlagPicksTheAddress) {
  struct Caso {
    std::string ambiente;
    std::string caminho;
  };
  const Caso casos[] = {
      {"1", "/h/sngpc.asmx"}, {"2", "/p/sngpc.asmx"}, {"", "/h/sngpc.asmx"},
      {" ", "/h/sngpc.asmx"}, {"3", "/h/sngpc.asmx"}, {"12", "/h/sngpc.asmx"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE("Ambiente \"" + c.ambiente + "\"");
    DadosTransmissao dados;
    dados.Ambiente = c.ambiente;
    EXPECT_EQ(submissao::Transmite(dados, pacote, opcoes), "resposta de " + c.caminho);
    EXPECT_EQ(servidor.Pedidos().back().caminho, c.caminho);
  }
  EXPECT_EQ(servidor.Pedidos().size(), std::size(casos)) << "one call each";
}

// The call is made with the transport the options describe.
TEST_F(Transmissao, TheTransportComesFromTheOptions) {
  submissao::TOpcoesEnvio proprias = opcoes;
  proprias.transporte.agenteUsuario = "Agente-Das-Opcoes/1";
  DadosTransmissao dados;
  submissao::Transmite(dados, pacote, proprias);
  ASSERT_EQ(servidor.Pedidos().size(), 1u);
  EXPECT_EQ(servidor.Pedidos()[0].agente, "Agente-Das-Opcoes/1");
}

TEST_F(Transmissao, ThePackageGoesWithEnviaArquivo) {
  DadosTransmissao dados{"farmacia@exemplo.com.br", "senha", "12345678000199", "1", false, "IGNORADO"};
  submissao::Transmite(dados, pacote, opcoes);
  const auto pedidos = servidor.Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].soapAction, "\"http://tempuri.org/EnviaArquivoSNGPC\"");
  EXPECT_NE(pedidos[0].corpo.find("<Email>farmacia@exemplo.com.br</Email><Senha>senha</Senha>"
                                  "<Arq>UEsDBHppcA==</Arq>"
                                  "<HashIdentificacao>00112233445566778899AABBCCDDEEFF</HashIdentificacao>"),
            std::string::npos)
      << pedidos[0].corpo;
}

TEST_F(Transmissao, AQueryDoesNotSendThePackage) {
  DadosTransmissao dados{"farmacia@exemplo.com.br",         "senha", "12345678000199", "2", true,
                         "FFEEDDCCBBAA99887766554433221100"};
  submissao::Transmite(dados, pacote, opcoes);
  const auto pedidos = servidor.Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].soapAction, "\"http://tempuri.org/ConsultaDadosArquivoSNGPC\"");
  EXPECT_NE(pedidos[0].corpo.find("<Email>farmacia@exemplo.com.br</Email><Senha>senha</Senha>"
                                  "<CNPJ>12345678000199</CNPJ><Hash>FFEEDDCCBBAA99887766554433221100</Hash>"),
            std::string::npos)
      << pedidos[0].corpo;
}

TEST_F(Transmissao, AServiceFailureReachesTheCaller) {
  servidor.Responde({500, "text/xml",
                     apoio::EnvelopeSoap("<soap:Fault><faultcode>soap:Server</faultcode>"
                                         "<faultstring>Erro interno</faultstring></soap:Fault>")});
  DadosTransmissao dados;
  EXPECT_THROW(
      {
        try {
          submissao::Transmite(dados, pacote, opcoes);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "Erro interno");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(servidor.Pedidos().size(), 1u) << "no retry";
}

}  // namespace
