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

// The demo account, which the stand-in service knows.
const std::string kEmail = apoio::Acesso{}.email;
const std::string kSenha = apoio::Acesso{}.senha;
// Start of a result line that reports a failed communication rather than an answer from the
// service.
const std::string kFalha = "Ocorreu um erro na Comunicação. Mensagem Erro: ";

// An input file of a header line and a closing line; the password can be swapped to test a refused
// login.
std::string Movimentacao(const std::string& senha = kSenha) {
  return apoio::Arquivo({apoio::Cabecalho("01", {.senha = senha}), "99"});
}

std::string Inventario() {
  return apoio::Arquivo({apoio::Cabecalho("31", {.inicio = "20240229"}), "99"});
}

std::string Consulta(const std::string& hash) {
  return apoio::Arquivo({apoio::Consulta(hash), "99"});
}

struct Execucao {
  int status = -1;
  std::vector<std::string> linhas;  // of the result file
  // The CP1252 answer is converted to UTF-8 so it can be compared with the UTF-8 literals in these
  // tests.
  std::string resposta;             // the answer line without its time stamp, in UTF-8
};

// Points both of tramaldo's addresses at the sandbox through its environment; ambiente is taken by
// value so the added entries never reach the caller.
Execucao Executa(const Sandbox& s, const std::string& entrada, std::vector<std::string> ambiente = {}) {
  ambiente.push_back("TRAMALDO_URL_HOMOLOGACAO=" + s.Url());
  ambiente.push_back("TRAMALDO_URL_PRODUCAO=" + s.UrlProducao());
  const auto r = apoio::RodaTramaldo(entrada, ambiente);
  return {r.processo.status, r.linhas, plataforma::Cp1252ParaUtf8(r.Resposta())};
}

}  // namespace

TEST(PontaAPonta, SendThenAskByTheDigest) {
  apoio::DiretorioTemporario dir;
  Sandbox s;
  const auto envio = Executa(s, Movimentacao());
  ASSERT_EQ(envio.status, 0);
  // Three lines are expected in the result file for a successful send.
  ASSERT_EQ(envio.linhas.size(), 3u);
  // The digest of the envio.zip the run left behind is the key the sandbox stores it under and the
  // one the query below asks by.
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
    // 5 is the length of "{url}", replaced with the sandbox's address, which the 503 message
    // carries.
    if (const auto p = esperado.find("{url}"); p != std::string::npos) esperado.replace(p, 5, s.Url());
    const auto e = Executa(s, Movimentacao());
    // A failure is expected in the result file with exit status 0.
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.resposta, esperado) << c.modo;
  }
}

TEST(PontaAPonta, AServiceThatDoesNotAnswerInTimeIsATransportFailure) {
  apoio::DiretorioTemporario dir;
  Sandbox s({"--fault", "delay", "--delay", "600"});
  // One second of inactivity against a 600-second hold makes the client give up well before any
  // answer.
  const auto e = Executa(s, Movimentacao(), {"TRAMALDO_TIMEOUT_INATIVIDADE=1"});
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(e.resposta.rfind(kFalha, 0), 0u) << e.resposta;
  EXPECT_NE(e.resposta.find(" - URL:" + s.Url() + " - SOAPAction:http://tempuri.org/EnviaArquivoSNGPC"),
            std::string::npos)
      << e.resposta;
  EXPECT_EQ(s.Encerra(SIGTERM), 0);
}

// The client binds through the description served at the production address, so the call should go
// to the path that description gives, not to the homologation path.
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
  // Skipped when the agency's reference files are absent, since the sandbox is started with their
  // schema.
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

// A resend of a message that may have arrived (the answer was lost) carries the
// same digest, and the service says it has it: never a second declaration.
TEST(PontaAPonta, TheSameMessageSentAgainIsKnownByItsDigest) {
  apoio::DiretorioTemporario dir;
  Sandbox s;
  // Hours apart by the clock the archive would see.
  const auto primeira = Executa(s, Movimentacao(), {"TZ=UTC0"});
  const std::string hash = plataforma::Md5HexArquivo("envio.zip");
  EXPECT_TRUE(Recibo(primeira.resposta, hash)) << primeira.resposta;
  const auto segunda = Executa(s, Movimentacao(), {"TZ=<+05>-5"});
  EXPECT_EQ(plataforma::Md5HexArquivo("envio.zip"), hash);
  EXPECT_NE(segunda.resposta.find("este arquivo já foi recebido em "), std::string::npos) << segunda.resposta;
}
