// tramaldo with TRAMALDO_SERVICO=rest against tramaldo-sandbox, both as real
// processes: the same input, envio.xml and result file as over SOAP.
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/Resumo.h"
#include "platform/Texto.h"
#include "sandbox/Sandbox.h"
#include "support/Apoio.h"

using namespace teste_sandbox;

namespace {

const std::string kCnpj = "11222333000181";
const std::string kEmail = "demo@farmacia.example";
const std::string kSenha = "demo123";
// Every failure line in the result file begins with this text, so the tests compare it followed by
// the message of each case.
const std::string kFalha = "Ocorreu um erro na Comunicação. Mensagem Erro: ";
// The trailing space makes a log count match only this request line, and appending a status
// narrows it further: kToken + "200" counts only token calls that succeeded.
const std::string kToken = "POST /v1/Authentication/GetToken ";
const std::string kEnvio = "POST /v1/FileXml/EnviarArquivoXmlSNGPC ";

// The password and environment flag are parameters so that the failure and environment cases
// change only those fields of the "01" record, followed by the "99" record.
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

// The "41" record carries the digest to look up, with the same pharmacy, login and password as the
// movement.
std::string Consulta(const std::string& hash) {
  return apoio::Arquivo(
      {apoio::Linha("41").Em(3, kCnpj).Em(17, kEmail).Em(117, kSenha).Em(167, hash).Em(259, "1"), "99"});
}

// Holds what one run of the client left in the working directory; status stays -1 if it is never
// set.
struct Execucao {
  int status = -1;
  std::vector<std::string> linhas;  // of the result file
  std::string resposta;             // the answer line without its time stamp, in UTF-8
  std::string estado;               // the status record
};

// All files are read and written in the current directory, so each caller creates a
// DiretorioTemporario first. Both REST bases point at the sandbox, and the SOAP addresses point at
// its SOAP side, so either way of sending reaches the same process.
Execucao Executa(const Sandbox& s, const std::string& entrada, std::vector<std::string> ambiente = {}) {
  apoio::GravaArquivo("ENTRADA.TXT", entrada);
  std::vector<std::string> todos = {
      "TRAMALDO_SERVICO=rest",
      "TRAMALDO_STATUS=1",
      "TRAMALDO_URL_REST=http://" + s.Host() + ":" + std::to_string(s.Porta()),
      "TRAMALDO_URL_REST_HOMOLOGACAO=http://" + s.Host() + ":" + std::to_string(s.Porta()),
      "TRAMALDO_URL_HOMOLOGACAO=" + s.Url(),
      "TRAMALDO_URL_PRODUCAO=" + s.UrlProducao()};
  // Later entries win: a case may replace any of these.
  todos.insert(todos.end(), ambiente.begin(), ambiente.end());
  // The client gets the input and result file names as its two arguments and runs as a separate
  // process.
  const auto r = apoio::Executa(TRAMALDO_BIN, {"ENTRADA.TXT", "RETORNO.TXT"}, todos);
  Execucao e;
  e.status = r.status;
  e.linhas = apoio::LinhasRetorno(apoio::LeArquivo("RETORNO.TXT"));
  // resposta is filled only for a three-line result; for any other shape it stays empty, so the
  // later comparisons fail on an empty text.
  if (e.linhas.size() == 3)
    e.resposta = plataforma::Cp1252ParaUtf8(e.linhas[1].substr(e.linhas[1].find(": ") + 2));
  // With no status file, estado stays empty, and every find on it then reports npos.
  if (std::filesystem::exists("RETORNO.TXT.json")) e.estado = apoio::LeArquivo("RETORNO.TXT.json");
  return e;
}

// Each search restarts one character past the last match, so overlapping matches count: "aa"
// occurs twice in "aaa".
std::size_t Vezes(const std::string& texto, const std::string& parte) {
  std::size_t n = 0;
  for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

// The client and the sandbox get the same body setting, so each form is accepted. The test then
// queries by the digest the service recorded.
TEST(RestPontaAPonta, EachBodyFormSendsThenAsksByTheDigest) {
  struct Caso {
    std::string forma;    // the client's setting, and the service's
    std::string arquivo;  // what the service files the upload under
  };
  for (const Caso& c : {Caso{"json-base64-xml", "envio.xml"}, Caso{"json-base64-zip", "envio.zip"},
                        Caso{"xml", "envio.xml"}}) {
    SCOPED_TRACE(c.forma);
    apoio::DiretorioTemporario dir;
    Sandbox s({"--rest-body", c.forma});
    const auto envio = Executa(s, Movimentacao(), {"TRAMALDO_REST_CORPO=" + c.forma});
    ASSERT_EQ(envio.status, 0);
    ASSERT_EQ(envio.linhas.size(), 3u);
    EXPECT_TRUE(envio.linhas[0].ends_with(": " + apoio::Cp1252("Transmissão Iniciada...")))
        << envio.linhas[0];
    // The digest is taken from the file that the service stores the upload under, because the
    // receipt names the digest of the bytes the service received. For the zip form that is
    // envio.zip, not envio.xml.
    const std::string hash = plataforma::Md5HexArquivo(c.arquivo);
    EXPECT_TRUE(Recibo(envio.resposta, hash)) << envio.resposta;
    // Both files are made whichever goes out.
    EXPECT_TRUE(std::filesystem::exists("envio.zip"));
    EXPECT_TRUE(std::filesystem::exists("RETORNO.TXT.XML"));
    // The service always keeps the XML under the digest's folder, and it matches the local
    // envio.xml whichever body carried it.
    EXPECT_EQ(apoio::LeArquivo(s.Dados() / hash / "envio.xml"), apoio::LeArquivo("envio.xml"));
    EXPECT_NE(envio.estado.find("\"operacao\": \"EnviarArquivoXmlSNGPC\""), std::string::npos)
        << envio.estado;
    EXPECT_NE(envio.estado.find("\"statusHttp\": 200"), std::string::npos) << envio.estado;
    // The status record's hash is always that of envio.zip, even when the XML itself was sent.
    EXPECT_NE(envio.estado.find("\"hash\": \"" + plataforma::Md5HexArquivo("envio.zip") + "\""),
              std::string::npos);

    // The same sandbox keeps running, so its store still holds the upload. This run uses the
    // default body setting, which a query does not depend on.
    const auto consulta = Executa(s, Consulta(hash));
    ASSERT_EQ(consulta.linhas.size(), 3u);
    EXPECT_EQ(Texto(consulta.resposta, "hash"), hash) << consulta.resposta;
    EXPECT_EQ(Texto(consulta.resposta, "dataInicioRetorno"), "2024-03-01");
    EXPECT_EQ(Texto(consulta.resposta, "validado"), "S");
    EXPECT_NE(consulta.estado.find("\"operacao\": \"ConsultaDadosArquivoXml\""), std::string::npos);
    // The log is read only after the sandbox has exited with status 0.
    ASSERT_EQ(s.Encerra(SIGTERM), 0);
    // Two successful token calls means one per run: the query does not reuse the upload's token.
    EXPECT_EQ(Vezes(s.Log(), kToken + "200"), 2u) << s.Log();
    EXPECT_EQ(Vezes(s.Log(), kEnvio), 1u) << s.Log();
    EXPECT_EQ(Vezes(s.Log(),
                    "GET /v1/FileXml/ConsultaDadosArquivoXml/" + kEmail + "/" + kCnpj + "/" + hash + " 200"),
              1u)
        << s.Log();
  }
}

TEST(RestPontaAPonta, AnExpiredTokenIsRenewedOnceAndNoMore) {
  struct Caso {
    std::vector<std::string> opcoes;
    bool recebido;
  };
  // With one token born expired, the single renewal succeeds. With two, the renewed token is also
  // expired and the run fails. With a lifetime of 0, every token is already expired.
  for (const Caso& c : {Caso{{"--expired-tokens", "1"}, true}, Caso{{"--expired-tokens", "2"}, false},
                        Caso{{"--token-lifetime", "0"}, false}}) {
    SCOPED_TRACE(c.opcoes[0]);
    apoio::DiretorioTemporario dir;
    Sandbox s(c.opcoes);
    const auto e = Executa(s, Movimentacao());
    if (c.recebido) {
      EXPECT_TRUE(Recibo(e.resposta, plataforma::Md5HexArquivo("envio.xml"))) << e.resposta;
    } else {
      // HTTP failures take the form reason (status) - 'full URL' - response body.
      EXPECT_EQ(e.resposta, kFalha + "Unauthorized (401) - 'http://" + s.Host() + ":" +
                                std::to_string(s.Porta()) +
                                "/v1/FileXml/EnviarArquivoXmlSNGPC' - Token expirado.");
      EXPECT_NE(e.estado.find("\"statusHttp\": 401"), std::string::npos) << e.estado;
      EXPECT_NE(e.estado.find("\"etapaFalha\": \"servico\""), std::string::npos) << e.estado;
    }
    ASSERT_EQ(s.Encerra(SIGTERM), 0);
    // Every case makes exactly two token requests and two uploads: one renewal after the first
    // 401, and never a third attempt.
    EXPECT_EQ(Vezes(s.Log(), kToken + "200"), 2u) << s.Log();
    EXPECT_EQ(Vezes(s.Log(), kEnvio + "401"), c.recebido ? 1u : 2u) << s.Log();
    EXPECT_EQ(Vezes(s.Log(), kEnvio), 2u) << s.Log();
  }
}

// Every refusal reaches the result file as a failure with its status, reason
// and the start of the answer; only a 401 is tried again.
TEST(RestPontaAPonta, EveryFailureStatusReachesTheResultFile) {
  // opcoes go to the sandbox and ambiente to the client. etapa is the expected etapaFalha, and
  // envios is how many upload requests the sandbox should log.
  struct Caso {
    std::vector<std::string> opcoes;
    std::vector<std::string> ambiente;
    std::string senha;
    std::string mensagem;  // {base} stands for the API's base address
    std::string etapa;
    std::size_t envios;
  };
  const Caso casos[] = {
      {{},
       {},
       "errada",
       "Unauthorized (401) - '{base}/v1/Authentication/GetToken' - Usuário ou senha inválidos.",
       "servico",
       0},
      {{"--rest-body", "xml"},
       {},
       kSenha,
       "Unsupported Media Type (415) - '{base}/v1/FileXml/EnviarArquivoXmlSNGPC' - Tipo de conteúdo não "
       "aceito: "
       "\"application/json\"; este serviço espera application/xml.",
       "servico",
       1},
      {{"--rest-body", "json-base64-zip"},
       {},
       kSenha,
       "Bad Request (400) - '{base}/v1/FileXml/EnviarArquivoXmlSNGPC' - O conteúdo não é um arquivo ZIP; "
       "este "
       "serviço espera o envio.zip em Base64.",
       "servico",
       1},
      {{"--fault", "503", "--fault-every", "2"},
       {},
       kSenha,
       "Service Unavailable (503) - '{base}/v1/FileXml/EnviarArquivoXmlSNGPC' - Serviço indisponível (falha "
       "simulada "
       "pelo tramaldo-sandbox, --fault 503).",
       "servico",
       1},
      {{"--fault", "soap"},
       {},
       kSenha,
       "Internal Server Error (500) - '{base}/v1/Authentication/GetToken' - Falha simulada pelo "
       "tramaldo-sandbox "
       "(--fault soap): o servidor não pôde processar a requisição.",
       "servico",
       0},
      {{"--fault", "html", "--fault-every", "2"},
       {},
       kSenha,
       "O serviço respondeu com uma página HTML (200) - '{base}/v1/FileXml/EnviarArquivoXmlSNGPC' - "
       "<!DOCTYPE html>"
       "<html><head><title>Sistema em manutenção</title></head><body><h1>Sistema em manutenção</h1><p>Falha "
       "simulada "
       "pelo tramaldo-sandbox (--fault html).</p></body></html>",
       "resposta",
       1},
      {{"--max-body", "1024"},
       {"TRAMALDO_REST_CORPO=xml"},
       kSenha,
       "Payload Too Large (413) - '{base}/v1/FileXml/EnviarArquivoXmlSNGPC' - Requisição grande demais: o "
       "corpo passa "
       "do limite de 1024 bytes.",
       "servico",
       1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mensagem.substr(0, 40));
    apoio::DiretorioTemporario dir;
    std::vector<std::string> opcoes = c.opcoes;
    // Unless the case chooses the body itself, the sandbox takes any body, so the refusal comes
    // only from the case's own options.
    if (c.opcoes.empty() || c.opcoes[0] != "--rest-body") opcoes.insert(opcoes.end(), {"--rest-body", "any"});
    Sandbox s(opcoes);
    const std::string base = "http://" + s.Host() + ":" + std::to_string(s.Porta());
    // The --max-body case needs an input whose upload passes 1024 bytes, so a movement repeated
    // 200 times replaces the normal one.
    const std::string entrada = c.opcoes.size() && c.opcoes[0] == "--max-body" ? apoio::MovimentoRepetido(200)
                                                                               : Movimentacao(c.senha);
    const auto e = Executa(s, entrada, c.ambiente);
    EXPECT_EQ(e.status, 0);
    std::string esperado = kFalha + c.mensagem;
    // Each message holds exactly one {base}, and only the first occurrence is replaced.
    esperado.replace(esperado.find("{base}"), 6, base);
    EXPECT_EQ(e.resposta, esperado);
    EXPECT_NE(e.estado.find("\"etapaFalha\": \"" + c.etapa + "\""), std::string::npos) << e.estado;
    ASSERT_EQ(s.Encerra(SIGTERM), 0);
    // Cases that fail at GetToken, such as the wrong password or the soap fault on the first call,
    // log 0 uploads. The others log 1, so a 503 or 413 is not retried.
    EXPECT_EQ(Vezes(s.Log(), kEnvio), c.envios) << s.Log();
    // Exactly one token request in every case shows that a 401 from GetToken itself is not
    // retried.
    EXPECT_EQ(Vezes(s.Log(), kToken), 1u) << s.Log();
    // The password is in no text the run leaves.
    for (const std::string& texto : {apoio::LeArquivo("RETORNO.TXT"), e.estado, s.Log()})
      EXPECT_EQ(texto.find(kSenha), std::string::npos) << texto;
  }
}

// The sandbox is started only to obtain an address and is stopped before the client runs, so the
// connection to that address fails.
TEST(RestPontaAPonta, NoServiceAtTheAddressIsATransportFailure) {
  apoio::DiretorioTemporario dir;
  Sandbox s;
  const std::string base = "http://" + s.Host() + ":" + std::to_string(s.Porta());
  ASSERT_EQ(s.Encerra(SIGTERM), 0);
  const auto e = Executa(s, Movimentacao());
  // rfind(x, 0) == 0 checks that the answer starts with x.
  EXPECT_EQ(e.resposta.rfind(kFalha, 0), 0u) << e.resposta;
  // Transport failures end with " - URL:" and the address of the first call, not with the
  // quoted-URL form of HTTP failures.
  EXPECT_TRUE(e.resposta.ends_with(" - URL:" + base + "/v1/Authentication/GetToken")) << e.resposta;
  EXPECT_NE(e.estado.find("\"etapaFalha\": \"conexao\""), std::string::npos) << e.estado;
}

TEST(RestPontaAPonta, TheServiceSettingChoosesTheWay) {
  struct Caso {
    std::string valor;  // empty: unset
    std::string chamada;
  };
  // The first case still passes "TRAMALDO_SERVICO=" with nothing after it, which replaces the rest
  // entry that Executa sets, and SOAP is used. "Rest" shows that the value's case is ignored.
  for (const Caso& c : {Caso{"", "POST /sngpc/webservice/sngpc.asmx 200"},
                        Caso{"soap", "POST /sngpc/webservice/sngpc.asmx 200"}, Caso{"Rest", kEnvio + "200"},
                        Caso{"rest2", ""}}) {
    SCOPED_TRACE(c.valor);
    apoio::DiretorioTemporario dir;
    Sandbox s;
    const auto e = Executa(s, Movimentacao(), {"TRAMALDO_SERVICO=" + c.valor});
    ASSERT_EQ(s.Encerra(SIGTERM), 0);
    // A value that is neither soap nor rest is refused as configuration before anything is sent.
    if (c.chamada.empty()) {
      EXPECT_EQ(e.resposta,
                kFalha +
                    "A configuração TRAMALDO_SERVICO (variável de ambiente) tem o valor \"rest2\", "
                    "que não é soap nem rest. Nada foi enviado.");
      EXPECT_NE(e.estado.find("\"etapaFalha\": \"configuracao\""), std::string::npos) << e.estado;
      // With no POST line in the log, neither SOAP nor REST was attempted.
      EXPECT_EQ(s.Log().find("POST "), std::string::npos) << "nothing sent\n" << s.Log();
      continue;
    }
    EXPECT_EQ(e.resposta.rfind("Arquivo recebido com sucesso em ", 0), 0u) << e.resposta;
    EXPECT_EQ(Vezes(s.Log(), c.chamada), 1u) << s.Log();
  }
}

// The flag picks the REST base as it picks the SOAP address; without a
// homologation base a test file is not sent to production.
TEST(RestPontaAPonta, TheEnvironmentFlagPicksTheRestBase) {
  struct Caso {
    std::string ambiente;
    bool comHomologacao;
    bool recebido;  // false: the run fails before sending anything
  };
  // An empty flag counts as homologation, the same as "1". Only "2" may use the production base,
  // and without a homologation base a homologation file is refused.
  for (const Caso& c :
       {Caso{"1", true, true}, Caso{"1", false, false}, Caso{"", false, false}, Caso{"2", false, true}}) {
    SCOPED_TRACE("Ambiente \"" + c.ambiente + "\"" + (c.comHomologacao ? " with" : " without"));
    apoio::DiretorioTemporario dir;
    Sandbox s;
    const std::string sandbox = "http://" + s.Host() + ":" + std::to_string(s.Porta());
    // Only the base the flag should choose leads to the stand-in.
    const std::string producao = c.ambiente == "2" ? sandbox : "http://127.0.0.1:1";
    const auto e = Executa(s, Movimentacao(kSenha, c.ambiente),
                           {"TRAMALDO_URL_REST=" + producao,
                            "TRAMALDO_URL_REST_HOMOLOGACAO=" + (c.comHomologacao ? sandbox : std::string())});
    ASSERT_EQ(s.Encerra(SIGTERM), 0);
    if (c.recebido) {
      EXPECT_EQ(e.resposta.rfind("Arquivo recebido com sucesso em ", 0), 0u) << e.resposta;
      continue;
    }
    // This refusal happens at the configuration stage, so the sandbox logs no POST.
    EXPECT_EQ(e.resposta.rfind(kFalha + "O arquivo é de homologação (ambiente diferente de \"2\")", 0), 0u)
        << e.resposta;
    EXPECT_NE(e.estado.find("\"etapaFalha\": \"configuracao\""), std::string::npos) << e.estado;
    EXPECT_EQ(s.Log().find("POST "), std::string::npos) << "nothing sent\n" << s.Log();
  }
}

}  // namespace
