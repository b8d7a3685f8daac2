// tramaldo-sandbox as a process: start, address, options, signals, log, description.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "platform/Resumo.h"
#include "sandbox/Sandbox.h"
#include "support/Apoio.h"

using namespace teste_sandbox;

// Windows has no such signals to end it with.
#ifndef _WIN32
TEST(SandboxProcesso, PrintsBothAddressesAndEndsWithStatusZeroOnEachSignal) {
  // Each signal gets a fresh sandbox, and each must end it with status 0.
  for (const int sinal : {SIGTERM, SIGINT}) {
    Sandbox s;
    EXPECT_EQ(s.Host(), "127.0.0.1");
    EXPECT_GT(s.Porta(), 0);
    // The port really is the one that answers.
    EXPECT_EQ(Chama(s, "ValidarUsuario", {{"Email", "demo@farmacia.example"}, {"Senha", "demo123"}}).status,
              200);
    EXPECT_EQ(s.Encerra(sinal), 0) << "signal " << sinal << "\n" << s.Log();
  }
}
#endif

// The help text must name every option and the demo email, password and CNPJ.
TEST(SandboxProcesso, HelpDocumentsEveryOption) {
  const auto r = apoio::Executa(SANDBOX_BIN, {"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* opcao :
       {"--host", "--port", "--data", "--schema", "--account", "--accounts", "--fault", "--fault-every",
        "--delay", "--max-body", "--rest-body", "--token-lifetime", "--expired-tokens", "--log-bodies",
        "--help", "demo@farmacia.example", "demo123", "11222333000181"})
    EXPECT_NE(r.saida.find(opcao), std::string::npos) << opcao;
}

// Covers an unknown option, a missing value, a port above 65535, a port with trailing letters, an
// unknown fault mode, an interval of zero, a negative delay and other bad values. Each must exit
// non-zero with a "tramaldo-sandbox: " message on standard error and nothing on standard output.
TEST(SandboxProcesso, RefusesBadCommandLinesWithAMessage) {
  const std::vector<std::vector<std::string>> casos = {{"--bogus"},
                                                       {"--port"},
                                                       {"--port", "70000"},
                                                       {"--port", "12x"},
                                                       {"--fault", "sometimes"},
                                                       {"--fault-every", "0"},
                                                       {"--delay", "-1"},
                                                       {"--rest-body", "json"},
                                                       {"--token-lifetime", "x"},
                                                       {"--expired-tokens", "-1"},
                                                       {"--account", "sem-dois-pontos"},
                                                       {"--accounts", "/nao/existe"},
                                                       {"--schema", "/nao/existe.xsd", "--port", "0"}};
  for (const auto& argumentos : casos) {
    const auto r = apoio::Executa(SANDBOX_BIN, argumentos);
    EXPECT_NE(r.status, 0) << argumentos[0];
    EXPECT_NE(r.erros.find("tramaldo-sandbox: "), std::string::npos) << argumentos[0];
    EXPECT_TRUE(r.saida.empty()) << argumentos[0];
  }
}

// Five requests go in order: a valid login, a wrong password, an upload, a malformed body on the
// production path, and a WSDL request. The password texts must never appear in the log.
TEST(SandboxProcesso, LogsOneLinePerCallAndNeverThePassword) {
  Sandbox s;
  Chama(s, "ValidarUsuario", {{"Email", "demo@farmacia.example"}, {"Senha", "demo123"}});
  Chama(s, "ValidarUsuario", {{"Email", "demo@farmacia.example"}, {"Senha", "segredo-errado"}});
  Envia(s, Zip({{"envio.xml", MensagemMovimentacao()}}));
  Posta(s, "/webservice/sngpc.asmx", "isto nao e xml", "ValidarUsuario");
  Obtem(s, "/sngpc/webservice/sngpc.asmx?WSDL");
  // The log is read only after the process has ended.
  ASSERT_EQ(s.Encerra(SIGTERM), 0);
  const std::string log = s.Log();
  EXPECT_EQ(log.find("demo123"), std::string::npos) << log;
  EXPECT_EQ(log.find("segredo-errado"), std::string::npos) << log;
  std::vector<std::string> chamadas;
  std::istringstream linhas(log);
  // Only lines containing " POST " or " GET " count as call lines; exactly five means one per
  // request.
  for (std::string l; std::getline(linhas, l);)
    if (l.find(" POST ") != std::string::npos || l.find(" GET ") != std::string::npos) chamadas.push_back(l);
  ASSERT_EQ(chamadas.size(), 5u) << log;
  EXPECT_NE(chamadas[0].find("ValidarUsuario"), std::string::npos);
  EXPECT_NE(chamadas[1].find("login recusado"), std::string::npos);
  EXPECT_NE(chamadas[2].find("recebido"), std::string::npos);
  EXPECT_NE(chamadas[3].find(" 500 "), std::string::npos);
  EXPECT_NE(chamadas[4].find("?WSDL 200"), std::string::npos);
}

// What tells a harness that a request arrived whole although the client failed before the answer.
TEST(SandboxProcesso, WithLogBodiesLogsEachBodyReadWholeBeforeItsAnswerAndNoCutOne) {
  // With --log-bodies each body read in full gets a "corpo inteiro" line before its call line, so
  // two complete requests give four lines. The cut connection gives one line for its unreadable
  // body, five POST lines in all.
  Sandbox s({"--log-bodies"});
  const std::string envelope =
      Envelope("ValidarUsuario", {{"Email", "demo@farmacia.example"}, {"Senha", "demo123"}});
  ASSERT_EQ(Posta(s, "/sngpc/webservice/sngpc.asmx", envelope, "ValidarUsuario").status, 200);
  // The JSON body "QUJD" with its quotes is 6 bytes, the size the log line below is expected to
  // report.
  ASSERT_EQ(PedeRest(s, "POST", "/v1/FileXml/EnviarArquivoXmlSNGPC", "application/json", "\"QUJD\"").status,
            401);
  {
    // Announces 1000 bytes, sends 10 and goes away.
    Conexao c(s.Porta());
    ASSERT_TRUE(c.Aberta());
    const std::string cortado =
        "POST /sngpc/webservice/sngpc.asmx HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n"
        "SOAPAction: \"http://tempuri.org/ValidarUsuario\"\r\n\r\n0123456789";
    EXPECT_TRUE(c.Envia(cortado));
    // Closing the write side tells the server the body ends after 10 of the 1000 announced bytes.
    c.FechaEscrita();
    c.LeAteOFim();
  }
  ASSERT_EQ(s.Encerra(SIGTERM), 0);
  std::vector<std::string> linhas;
  std::istringstream log(s.Log());
  for (std::string l; std::getline(log, l);)
    if (l.find(" POST ") != std::string::npos) linhas.push_back(l.substr(l.find(" POST ")));
  ASSERT_EQ(linhas.size(), 5u) << s.Log();
  EXPECT_EQ(linhas[0], " POST /sngpc/webservice/sngpc.asmx - corpo inteiro: " +
                           std::to_string(envelope.size()) + " bytes");
  EXPECT_EQ(linhas[1].rfind(" POST /sngpc/webservice/sngpc.asmx 200 ValidarUsuario", 0), 0u) << linhas[1];
  EXPECT_EQ(linhas[2], " POST /v1/FileXml/EnviarArquivoXmlSNGPC - corpo inteiro: 6 bytes");
  EXPECT_EQ(linhas[3].rfind(" POST /v1/FileXml/EnviarArquivoXmlSNGPC 401", 0), 0u) << linhas[3];
  EXPECT_NE(linhas[4].find("corpo ilegível"), std::string::npos) << linhas[4];
}

TEST(SandboxProcesso, StoresUnderTheDefaultDataFolderKeyedByDigest) {
  Sandbox s;  // started without --data
  const std::string arquivo = Zip({{"envio.xml", MensagemMovimentacao()}});
  ASSERT_EQ(Envia(s, arquivo).status, 200);
  // Without --data, submissions go to sandbox-dados in the sandbox's folder, under the MD5 of the
  // archive, holding both the archive and its extracted envio.xml.
  const auto pasta = s.Pasta() / "sandbox-dados" / plataforma::Md5Hex(arquivo);
  EXPECT_EQ(apoio::LeArquivo(pasta / "envio.zip"), arquivo);
  EXPECT_EQ(apoio::LeArquivo(pasta / "envio.xml"), MensagemMovimentacao());
}

TEST(SandboxProcesso, AccountsFromAFile) {
  apoio::DiretorioTemporario dir;
  // The file mixes a comment line, a blank line, CRLF endings and leading spaces; the test expects
  // rui's password to be "a:b", so only the first colon splits the line and the trailing colon is
  // not kept.
  apoio::GravaArquivo(dir.Caminho() / "contas.txt",
                      "# contas de teste\r\n\r\nana@farmacia.example:s3nha\r\n  rui@farmacia.example:a:b:\n");
  Sandbox s({"--accounts", (dir.Caminho() / "contas.txt").string()});
  auto valida = [&](const std::string& email, const std::string& senha) {
    return Resultado(Chama(s, "ValidarUsuario", {{"Email", email}, {"Senha", senha}}));
  };
  EXPECT_EQ(valida("ana@farmacia.example", "s3nha"), "Usuário validado com sucesso.");
  EXPECT_EQ(valida("rui@farmacia.example", "a:b"), "Usuário validado com sucesso.");
  // Given accounts replace the demo account.
  EXPECT_EQ(valida("demo@farmacia.example", "demo123"), "Usuário ou senha inválidos.");
}

TEST(SandboxProcesso, StoredSubmissionsOutliveARestart) {
  const std::string arquivo = Zip({{"envio.xml", MensagemMovimentacao()}});
  apoio::DiretorioTemporario dir;
  const std::string dados = (dir.Caminho() / "dados").string();
  {
    // This sandbox ends with its block; the second reuses the same data folder and must still know
    // the submission.
    Sandbox s({"--data", dados});
    ASSERT_EQ(Envia(s, arquivo).status, 200);
  }
  Sandbox s({"--data", dados});
  const auto r = Chama(s, "ConsultaDadosArquivoSNGPC",
                       {{"Email", "demo@farmacia.example"},
                        {"Senha", "demo123"},
                        {"CNPJ", "11222333000181"},
                        {"Hash", plataforma::Md5Hex(arquivo)}});
  EXPECT_EQ(Texto(Resultado(r), "validado"), "S") << r.corpo;
}

TEST(SandboxDescricao, ServedOnBothPathsWithItsOwnAddress) {
  Sandbox s;
  struct Caso {
    std::string pedido;
    std::string endereco;
  };
  // Each path is expected to give an address matching it: the homologation path gives Url(), the
  // production path UrlProducao(), and lowercase ?wsdl is accepted too.
  const std::vector<Caso> casos = {
      {"/sngpc/webservice/sngpc.asmx?WSDL", s.Url()},
      {"/webservice/sngpc.asmx?WSDL", s.UrlProducao()},
      {"/sngpc/webservice/sngpc.asmx?wsdl", s.Url()},
  };
  for (const auto& c : casos) {
    const auto r = Obtem(s, c.pedido);
    ASSERT_EQ(r.status, 200) << c.pedido;
    EXPECT_EQ(r.tipo.rfind("text/xml", 0), 0u) << r.tipo;
    // Read as a client binding through the description would: service sngpc, port sngpcSoap.
    EXPECT_EQ(XPath(r.corpo, "string(/*[local-name()='definitions']/@targetNamespace)"),
              "http://tempuri.org/");
    EXPECT_EQ(
        XPath(r.corpo,
              "string(//*[local-name()='service'][@name='sngpc']/*[local-name()='port'][@name='sngpcSoap']"
              "/*[local-name()='address']/@location)"),
        c.endereco)
        << r.corpo;
    // Every operation's soapAction in the binding must be the tempuri namespace followed by its
    // name.
    for (const std::string op : {"ValidarUsuario", "EnviaArquivoSNGPC", "ConsultaDadosArquivoSNGPC"})
      EXPECT_EQ(XPath(r.corpo, "string(//*[local-name()='binding']/*[local-name()='operation'][@name='" + op +
                                   "']/*[local-name()='operation']/@soapAction)"),
                "http://tempuri.org/" + op);
  }
}

TEST(SandboxDescricao, IsAWellFormedWsdlThatTheAgencyDescriptionMatches) {
  Sandbox s;
  const auto r = Obtem(s, "/sngpc/webservice/sngpc.asmx?WSDL");
  ASSERT_EQ(r.status, 200);
  // Three operations in the port type and three in the binding, each with its input and output message.
  EXPECT_EQ(XPath(r.corpo,
                  "string(count(//*[local-name()='operation' and "
                  "namespace-uri()='http://schemas.xmlsoap.org/wsdl/']))"),
            "6");
  EXPECT_EQ(Conta(r.corpo, "message"), 6);
  if (!apoio::TemReferencia()) GTEST_SKIP() << "agency reference files absent";
  // Every element the agency's description declares for the operations is declared here too.
  const std::string agencia = apoio::LeArquivo(apoio::Referencia("sngpc.wsdl"));
  for (const char* nome :
       {"ValidarUsuarioResult", "EnviaArquivoSNGPCResult", "ConsultaDadosArquivoSNGPCResult",
        "HashIdentificacao", "\"Arq\" type=\"s:base64Binary\"", "\"CNPJ\"", "\"Hash\""}) {
    // Asserting on the agency's file first ensures each name really is there before it is looked
    // for in the sandbox's description.
    ASSERT_NE(agencia.find(nome), std::string::npos) << nome;
    EXPECT_NE(r.corpo.find(nome), std::string::npos) << nome;
  }
}

TEST(SandboxDescricao, OtherPathsAreNotFound) {
  Sandbox s;
  EXPECT_EQ(Obtem(s, "/outro.asmx?WSDL").status, 404);
  // The unknown path gets 404 for a POST as well as for a description request.
  EXPECT_EQ(Posta(s, "/outro.asmx", Envelope("ValidarUsuario", {}), "ValidarUsuario").status, 404);
}
