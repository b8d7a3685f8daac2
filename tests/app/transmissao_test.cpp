// Whole runs of the program against a local stand-in of the service: from the
// input file to the result file.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Principal.h"
#include "support/Apoio.h"
#include "support/Referencia.h"
#include "support/ServidorSoap.h"

namespace {

constexpr const char* kCnpj = "11222333000181";
constexpr const char* kEmail = "farmácia@exemplo.com.br";
// Email and password go into the file in Windows-1252, while the tests compare the request's
// parameters with these UTF-8 constants, so every send also checks the conversion back.
constexpr const char* kSenha = "senha çé";

const apoio::Acesso kAcesso = {
    .inicio = "20240101", .fim = "20240131", .email = apoio::Cp1252(kEmail), .senha = apoio::Cp1252(kSenha)};

// Header record 01 with the shared access data and the given environment flag, which picks the
// address the run calls.
std::string Cabecalho(std::string ambiente) {
  apoio::Acesso acesso = kAcesso;
  acesso.ambiente = std::move(ambiente);
  return apoio::Cabecalho("01", acesso);
}

// The query record carries its own credentials and CNPJ, distinct from the header's, so
// AQuerySendsOnlyTheQuery can tell which record's values reached the request.
std::string Consulta(std::string ambiente) {
  return apoio::Consulta("0123456789ABCDEF0123456789ABCDEF", {.cnpj = "99888777000166",
                                                              .email = "consulta@exemplo.com.br",
                                                              .senha = "outra",
                                                              .ambiente = std::move(ambiente)});
}

// The operation's parameters by name, as the service reads them.
std::map<std::string, std::string> Parametros(const std::string& corpo) {
  std::map<std::string, std::string> valores;
  // Parsed with XML_PARSE_NONET; a body that does not parse yields an empty map, so a later at()
  // in a test throws instead of comparing.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(corpo.data(), static_cast<int>(corpo.size()), nullptr, nullptr, XML_PARSE_NONET),
      xmlFreeDoc);
  if (!doc) return valores;
  xmlNode* n = xmlDocGetRootElement(doc.get());                              // Envelope
  // Takes the first element child twice, from Envelope to Body to the operation; the parameters
  // are the operation element's children.
  for (int nivel = 0; nivel < 2 && n; ++nivel) n = xmlFirstElementChild(n);  // Body, operation
  for (xmlNode* p = n ? xmlFirstElementChild(n) : nullptr; p; p = xmlNextElementSibling(p)) {
    xmlChar* texto = xmlNodeGetContent(p);
    // xmlNodeGetContent gives the parameter's whole text with entities decoded; a repeated name
    // keeps its last value.
    valores[reinterpret_cast<const char*>(p->name)] = reinterpret_cast<const char*>(texto);
    xmlFree(texto);
  }
  return valores;
}

// The caption of what the run shows once it reaches the call.
TEST(TituloDaExecucao, TheEnvironmentFlagPicksTheTitle) {
  // Only the exact strings "1" and "2" name an environment; empty, blank, other digits and longer
  // values all fall back to the bare name.
  const std::pair<std::string, std::string> casos[] = {
      {"1", "Comunicador Tramaldo Versão 4.5.6 - HOMOLOGAÇÃO"},
      {"2", "Comunicador Tramaldo Versão 4.5.6 - PRODUÇÃO"},
      {"", "Tramaldo"},
      {" ", "Tramaldo"},
      {"3", "Tramaldo"},
      {"12", "Tramaldo"},
  };
  for (const auto& [ambiente, titulo] : casos)
    EXPECT_EQ(aplicacao::TituloDaExecucao("4.5.6", ambiente), titulo) << "Ambiente \"" << ambiente << "\"";
}

class TransmissaoPonta : public ::testing::Test {
 protected:
  // Each test starts with a service that answers any call with "Arquivo recebido"; calling
  // Responde again replaces the handler for later runs.
  TransmissaoPonta() { Responde("Arquivo recebido"); }

  void Responde(const std::string& resultado) {
    servidor_.Responde([resultado](const apoio::PedidoRecebido& p) {
      // The answer's operation follows the request's SOAPAction: a query gets a
      // ConsultaDadosArquivoSNGPC response, anything else an EnviaArquivoSNGPC one.
      const std::string operacao = p.soapAction.find("Consulta") != std::string::npos
                                       ? "ConsultaDadosArquivoSNGPC"
                                       : "EnviaArquivoSNGPC";
      return apoio::RespostaPreparada{200, "text/xml; charset=utf-8",
                                      apoio::RespostaOperacao(operacao, resultado)};
    });
  }

  // Runs the program on `entrada` and returns the answer line's text.
  std::string Roda(const std::string& entrada, const std::string& homologacao = "") {
    // Homologation maps to /h and production to /p on the same local server, so the request path
    // shows which address the flag chose; a non-empty homologacao replaces the first.
    const auto r = apoio::RodaTramaldo(
        entrada,
        {"TRAMALDO_URL_HOMOLOGACAO=" + (homologacao.empty() ? servidor_.Url("/h/sngpc.asmx") : homologacao),
         "TRAMALDO_URL_PRODUCAO=" + servidor_.Url("/p/sngpc.asmx")});
    EXPECT_EQ(r.processo.status, 0) << r.processo.erros;
    // A finished run writes three lines, start, answer and end; only the middle one is returned.
    EXPECT_EQ(r.linhas.size(), 3u);
    if (r.linhas.size() == 3) {
      EXPECT_NE(r.linhas[0].find(": Transmiss\xE3o Iniciada..."), std::string::npos);
      EXPECT_NE(r.linhas[2].find(": Transmiss\xE3o Finalizada"), std::string::npos);
    }
    return r.Resposta();
  }

  apoio::DiretorioTemporario dir_;
  apoio::ServidorSoap servidor_;
};

// Which flag picks which address is the unit's table; here the flag read from
// the file takes a whole run to the production address, package and all.
TEST_F(TransmissaoPonta, TheFileFlagTakesTheRunToItsAddressWithThePackage) {
  EXPECT_EQ(Roda(apoio::Arquivo({Cabecalho("2"), "99"})), "Arquivo recebido");
  const auto pedidos = servidor_.Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  const apoio::PedidoRecebido& p = pedidos.back();
  EXPECT_EQ(p.caminho, "/p/sngpc.asmx");
  EXPECT_EQ(p.soapAction, "\"http://tempuri.org/EnviaArquivoSNGPC\"");
  const auto parametros = Parametros(p.corpo);
  EXPECT_EQ(parametros.at("Email"), kEmail);
  EXPECT_EQ(parametros.at("Senha"), kSenha);
  // The run leaves envio.zip in its folder; Arq must decode to exactly its bytes, and
  // HashIdentificacao must equal the reference MD5 of them.
  const std::string zip = apoio::LeArquivo("envio.zip");
  EXPECT_EQ(apoio::DecodificaBase64EmLinhas(parametros.at("Arq")), zip);
  EXPECT_EQ(parametros.at("HashIdentificacao"), apoio::Md5Referencia(zip));
}

TEST_F(TransmissaoPonta, TheAnswerReachesTheFileUnchanged) {
  const std::string respostas[] = {
      "Arquivo recebido com sucesso.",
      "Validação concluída.\nSituação: ação pendente — revisar\n\nFim",
      "",
  };
  for (const std::string& resposta : respostas) {
    SCOPED_TRACE(resposta);
    Responde(resposta);
    // The result file is written in Windows-1252, so each expected line is the UTF-8 answer
    // converted, including one with line breaks and an empty one.
    EXPECT_EQ(Roda(apoio::Arquivo({Cabecalho("1"), "99"})), apoio::Cp1252(resposta));
  }
}

TEST_F(TransmissaoPonta, AQuerySendsOnlyTheQuery) {
  EXPECT_EQ(Roda(apoio::Arquivo({Cabecalho("2"), Consulta("2"), "99"})), "Arquivo recebido");
  const auto pedidos = servidor_.Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].caminho, "/p/sngpc.asmx");
  EXPECT_EQ(pedidos[0].soapAction, "\"http://tempuri.org/ConsultaDadosArquivoSNGPC\"");
  EXPECT_EQ(Parametros(pedidos[0].corpo), (std::map<std::string, std::string>{
                                              {"Email", "consulta@exemplo.com.br"},
                                              {"Senha", "outra"},
                                              {"CNPJ", "99888777000166"},
                                              {"Hash", "0123456789ABCDEF0123456789ABCDEF"},
                                          }));
  // The package is built even when the run only queries, though it is not sent.
  EXPECT_TRUE(std::filesystem::exists("envio.zip")) << "built all the same";
}

TEST_F(TransmissaoPonta, FailuresBecomeTheErrorLine) {
  // A SOAP fault returned with HTTP 500 becomes the error line carrying its faultstring.
  servidor_.Responde({500, "text/xml",
                      apoio::EnvelopeSoap("<soap:Fault><faultcode>soap:Server</faultcode>"
                                          "<faultstring>Usuário não autorizado</faultstring></soap:Fault>")});
  EXPECT_EQ(Roda(apoio::Arquivo({Cabecalho("1"), "99"})),
            apoio::Cp1252("Ocorreu um erro na Comunicação. Mensagem Erro: Usuário não autorizado"));

  // Port 1 on loopback is expected to refuse the connection; that error's wording varies, so only
  // the prefix and the URL and SOAPAction suffix are checked.
  const std::string fechado = "http://127.0.0.1:1/h/sngpc.asmx";
  const std::string texto = Roda(apoio::Arquivo({Cabecalho("1"), "99"}), fechado);
  EXPECT_EQ(texto.rfind(apoio::Cp1252("Ocorreu um erro na Comunicação. Mensagem Erro: "), 0), 0u) << texto;
  const std::string fim = " - URL:" + fechado + " - SOAPAction:http://tempuri.org/EnviaArquivoSNGPC";
  // Guards the substr below: a text shorter than fim would make size() - fim.size() wrap around.
  ASSERT_GT(texto.size(), fim.size());
  EXPECT_EQ(texto.substr(texto.size() - fim.size()), fim);
}

}  // namespace
