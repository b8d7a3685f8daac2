// tramaldo against tramaldo-sandbox, both as real processes: what an ERP
// integrator sees in the result file for each outcome.
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/Resumo.h"
#include "platform/Texto.h"
#include "sandbox/Sandbox.h"
#include "submit/sngpc.h"
#include "support/Apoio.h"

using namespace teste_sandbox;

namespace {

const std::string kCnpj = "11222333000181";
const std::string kEmail = "demo@farmacia.example";
const std::string kSenha = "demo123";
const std::string kFalha = "Ocorreu um erro na Comunicação. Mensagem Erro: ";

std::string Movimentacao(const std::string& senha = kSenha, const std::string& ambiente = "1") {
  return apoio::Arquivo({apoio::Linha("01")
                             .Em(3, kCnpj)
                             .Em(17, "12345678909")
                             .Em(28, "20240301")
                             .Em(36, "20240331")
                             .Em(44, kEmail)
                             .Em(144, senha)
                             .Em(254, ambiente),
                         "99"});
}

std::string Inventario() {
  return apoio::Arquivo({apoio::Linha("31")
                             .Em(3, kCnpj)
                             .Em(17, "12345678909")
                             .Em(28, "20240229")
                             .Em(44, kEmail)
                             .Em(144, kSenha)
                             .Em(254, "1"),
                         "99"});
}

std::string Consulta(const std::string& hash) {
  return apoio::Arquivo(
      {apoio::Linha("41").Em(3, kCnpj).Em(17, kEmail).Em(117, kSenha).Em(167, hash).Em(259, "1"), "99"});
}

struct Execucao {
  int status = -1;
  std::vector<std::string> linhas;  // of the result file
  std::string resposta;             // the answer line without its time stamp, in UTF-8
};

Execucao Executa(const Sandbox& s, const std::string& entrada, std::vector<std::string> ambiente = {}) {
  apoio::GravaArquivo("ENTRADA.TXT", entrada);
  ambiente.push_back("TRAMALDO_URL_HOMOLOGACAO=" + s.Url());
  ambiente.push_back("TRAMALDO_URL_PRODUCAO=" + s.UrlProducao());
  const auto r = apoio::Executa(TRAMALDO_BIN, {"ENTRADA.TXT", "RETORNO.TXT"}, ambiente);
  Execucao e;
  e.status = r.status;
  e.linhas = apoio::LinhasRetorno(apoio::LeArquivo("RETORNO.TXT"));
  if (e.linhas.size() == 3)
    e.resposta = plataforma::Cp1252ParaUtf8(e.linhas[1].substr(e.linhas[1].find(": ") + 2));
  return e;
}

}  // namespace

TEST(PontaAPonta, SendThenAskByTheDigest) {
  apoio::DiretorioTemporario dir;
  Sandbox s;
  const auto envio = Executa(s, Movimentacao());
  ASSERT_EQ(envio.status, 0);
  ASSERT_EQ(envio.linhas.size(), 3u);
  const std::string hash = plataforma::Md5HexArquivo("envio.zip");
  EXPECT_TRUE(Recibo(envio.resposta, hash)) << envio.resposta;
  // What arrived is what was sent.
  EXPECT_EQ(apoio::LeArquivo(s.Dados() / hash / "envio.zip"), apoio::LeArquivo("envio.zip"));
  EXPECT_EQ(apoio::LeArquivo(s.Dados() / hash / "envio.xml"), apoio::LeArquivo("envio.xml"));

  const auto consulta = Executa(s, Consulta(hash));
  ASSERT_EQ(consulta.linhas.size(), 3u);
  EXPECT_EQ(Texto(consulta.resposta, "hash"), hash) << consulta.resposta;
  EXPECT_EQ(Texto(consulta.resposta, "dataInicioRetorno"), "2024-03-01");
  EXPECT_EQ(Texto(consulta.resposta, "dataFimRetorno"), "2024-03-31");
  EXPECT_EQ(Texto(consulta.resposta, "validado"), "S");
}

TEST(PontaAPonta, AnInventoryIsReceived) {
  apoio::DiretorioTemporario dir;
  Sandbox s;
  const auto e = Executa(s, Inventario());
  EXPECT_EQ(e.resposta.rfind("Arquivo recebido com sucesso em ", 0), 0u) << e.resposta;
  const std::string hash = plataforma::Md5HexArquivo("envio.zip");
  EXPECT_EQ(XPath(apoio::LeArquivo(s.Dados() / hash / "envio.xml"), "local-name(/*)"),
            "mensagemSNGPCInventario");
}

TEST(PontaAPonta, TheEnvironmentFlagPicksThePath) {
  struct Caso {
    std::string ambiente, caminho;
  };
  for (const auto& c :
       {Caso{"1", "POST /sngpc/webservice/sngpc.asmx 200"}, Caso{"2", "POST /webservice/sngpc.asmx 200"},
        Caso{" ", "POST /sngpc/webservice/sngpc.asmx 200"}}) {
    apoio::DiretorioTemporario dir;
    Sandbox s;
    const auto e = Executa(s, Movimentacao(kSenha, c.ambiente));
    EXPECT_EQ(e.resposta.rfind("Arquivo recebido com sucesso em ", 0), 0u) << e.resposta;
    ASSERT_EQ(s.Encerra(SIGTERM), 0);
    EXPECT_NE(s.Log().find(c.caminho), std::string::npos) << "flag '" << c.ambiente << "'\n" << s.Log();
  }
}

TEST(PontaAPonta, AWrongPasswordIsTheServicesAnswer) {
  apoio::DiretorioTemporario dir;
  Sandbox s;
  const auto e = Executa(s, Movimentacao("errada"));
  EXPECT_EQ(e.resposta, "Usuário ou senha inválidos.");
}

TEST(PontaAPonta, EachFaultModeReachesTheResultFileAsAFailure) {
  struct Caso {
    std::string modo, mensagem;
  };
  for (const auto& c : {Caso{"soap",
                             "Falha simulada pelo tramaldo-sandbox (--fault soap): o servidor não pôde "
                             "processar a requisição."},
                        Caso{"503", "Service Unavailable (503) - '{url}'"},
                        Caso{"html",
                             "Received content of invalid Content-Type setting: text/html - SOAP expects "
                             "\"text/xml\""}}) {
    apoio::DiretorioTemporario dir;
    Sandbox s({"--fault", c.modo});
    std::string esperado = kFalha + c.mensagem;
    if (const auto p = esperado.find("{url}"); p != std::string::npos) esperado.replace(p, 5, s.Url());
    const auto e = Executa(s, Movimentacao());
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.resposta, esperado) << c.modo;
  }
}

TEST(PontaAPonta, AServiceThatDoesNotAnswerInTimeIsATransportFailure) {
  apoio::DiretorioTemporario dir;
  Sandbox s({"--fault", "delay", "--delay", "600"});
  const auto e = Executa(s, Movimentacao(), {"TRAMALDO_TIMEOUT_INATIVIDADE=1"});
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.resposta.rfind(kFalha, 0), 0u) << e.resposta;
  EXPECT_NE(e.resposta.find(" - URL:" + s.Url() + " - SOAPAction:http://tempuri.org/EnviaArquivoSNGPC"),
            std::string::npos)
      << e.resposta;
  EXPECT_EQ(s.Encerra(SIGTERM), 0);
}

TEST(PontaAPonta, TheClientBindsThroughTheSandboxsDescription) {
  Sandbox s;
  {
    const sngpcSoapRef servico = CriaClienteSNGPC(true, s.UrlProducao() + "?WSDL");
    EXPECT_EQ(servico->ValidarUsuario(kEmail, kSenha), "Usuário validado com sucesso.");
  }  // the client's open connection goes with it
  ASSERT_EQ(s.Encerra(SIGTERM), 0);
  // The call went to the address the description gave.
  EXPECT_NE(s.Log().find("POST /webservice/sngpc.asmx 200 ValidarUsuario"), std::string::npos) << s.Log();
}

TEST(PontaAPonta, TheExamplesAreReceivedByASchemaCheckingSandbox) {
  if (!apoio::TemReferencia()) GTEST_SKIP() << "agency reference files absent";
  for (const char* exemplo : {"movimentacao.txt", "inventario.txt"}) {
    const auto caminho = std::filesystem::path(TRAMALDO_EXAMPLES_DIR) / exemplo;
    if (!std::filesystem::exists(caminho)) GTEST_SKIP() << caminho << " absent";
    apoio::DiretorioTemporario dir;
    Sandbox s({"--schema", apoio::Referencia("sngpc.xsd").string()});
    const auto e = Executa(s, apoio::LeArquivo(caminho));
    EXPECT_EQ(e.resposta.rfind("Arquivo recebido com sucesso em ", 0), 0u) << exemplo << ": " << e.resposta;
  }
}
