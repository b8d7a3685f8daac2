// The status record an ERP reads instead of the result file's Portuguese:
// written only when asked for, whole, with every field, never the password.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "VersaoProjeto.h"
#include "support/Apoio.h"
#include "support/Referencia.h"
#include "support/ServidorSoap.h"

namespace {

using apoio::Linha;

// The double quote would need escaping in JSON; each test checks that "segredo" appears nowhere in
// the record.
constexpr const char* kSenha = "segredo\"123";

std::string Entrada() {
  return apoio::Arquivo({apoio::Cabecalho("01", {.email = "a@b.c", .senha = kSenha}),
                         Linha("6 ").Em(3, "grupo digitado errado"), "XY", "99"});
}

// A time stamp with its offset, such as "2024-03-01T10:00:00-03:00", quoted.
bool DataIso(const std::string& valor) {
  // Either sign of the offset is accepted.
  return apoio::Molde(valor, "\"####-##-##T##:##:##+##:##\"") ||
         apoio::Molde(valor, "\"####-##-##T##:##:##-##:##\"");
}

// Returns the raw text after the key up to the end of that line, trailing comma included;
// "<ausente>" marks a missing key, so it cannot be confused with null.
std::string Campo(const std::string& json, const std::string& nome) {
  const std::string chave = "\"" + nome + "\": ";
  const auto i = json.find(chave);
  if (i == std::string::npos) return "<ausente>";
  return json.substr(i + chave.size(), json.find('\n', i) - i - chave.size());
}

// Drops the separating comma, so the last field and the others compare alike.
std::string SemVirgula(std::string s) {
  if (!s.empty() && s.back() == ',') s.pop_back();
  return s;
}

class Estado : public ::testing::Test {
 protected:
  // Runs with only the test address in the environment; comEstado adds TRAMALDO_STATUS=1, the
  // setting that asks for the record.
  apoio::ResultadoProcesso Tramaldo(const std::vector<std::string>& argumentos, const std::string& url,
                                    bool comEstado = true) {
    std::vector<std::string> ambiente = {"TRAMALDO_URL_HOMOLOGACAO=" + url};
    if (comEstado) ambiente.push_back("TRAMALDO_STATUS=1");
    return apoio::Executa(TRAMALDO_BIN, argumentos, ambiente);
  }
  apoio::DiretorioTemporario dir_;
  apoio::ServidorSoap servidor_;
};

TEST_F(Estado, ASuccessfulRunHasEveryField) {
  // The answer holds quotes and CR LF, so the "resposta" field shows its escaping: each quote
  // becomes \" and the CR LF a single \n.
  servidor_.Responde(
      {200, "text/xml",
       apoio::RespostaOperacao("EnviaArquivoSNGPC", "Recebido \"ok\"\r\n01/01/2024 10:00:00: falso")});
  apoio::GravaArquivo("entrada.txt", Entrada());
  // With no second argument the result goes to retorno.txt and the record to retorno.json.
  Tramaldo({"entrada.txt"}, servidor_.Url());
  const std::string json = apoio::LeArquivo("retorno.json");
  EXPECT_EQ(json.find("segredo"), std::string::npos);
  EXPECT_EQ(SemVirgula(Campo(json, "versao")), "\"" TRAMALDO_VERSAO_TEXTO "\"");
  EXPECT_TRUE(DataIso(SemVirgula(Campo(json, "inicio")))) << json;
  EXPECT_TRUE(DataIso(SemVirgula(Campo(json, "fim")))) << json;
  EXPECT_EQ(SemVirgula(Campo(json, "arquivoEntrada")), "\"entrada.txt\"");
  EXPECT_EQ(SemVirgula(Campo(json, "arquivoRetorno")), "\"retorno.txt\"");
  EXPECT_EQ(SemVirgula(Campo(json, "ambiente")), "\"1\"");
  EXPECT_EQ(SemVirgula(Campo(json, "endereco")), "\"" + servidor_.Url() + "\"");
  EXPECT_EQ(SemVirgula(Campo(json, "operacao")), "\"EnviaArquivoSNGPC\"");
  // The hash must be the MD5 of the archive actually left on disk.
  EXPECT_EQ(SemVirgula(Campo(json, "hash")),
            "\"" + apoio::Md5Referencia(apoio::LeArquivo("envio.zip")) + "\"");
  EXPECT_EQ(SemVirgula(Campo(json, "etapaFalha")), "null");
  EXPECT_EQ(SemVirgula(Campo(json, "pedidoEnviado")), "true");
  EXPECT_EQ(SemVirgula(Campo(json, "statusHttp")), "200");
  EXPECT_EQ(SemVirgula(Campo(json, "resposta")), "\"Recebido \\\"ok\\\"\\n01/01/2024 10:00:00: falso\"");
  // Ignored lines are listed one per line, with line number and two-character type, in exactly
  // this layout.
  EXPECT_NE(json.find("\"linhasIgnoradas\": [\n    {\"linha\": 2, \"tipo\": \"6 \"},\n    {\"linha\": 3, "
                      "\"tipo\": \"XY\"}\n  ]"),
            std::string::npos)
      << json;
  EXPECT_EQ(SemVirgula(Campo(json, "totalLinhasIgnoradas")), "2");
  // The record ends with its closing brace and one newline, with nothing after them.
  EXPECT_EQ(json.back(), '\n');
  EXPECT_EQ(json.rfind("}\n"), json.size() - 2);
}

TEST_F(Estado, EachStageThatFails) {
  struct Caso {
    std::string nome;
    std::string entrada;  // empty: no input file
    std::string url;
    apoio::RespostaPreparada resposta;
    std::string etapa, pedidoEnviado, statusHttp, operacao;
    bool temHash;
  };
  const std::string fechada = "http://127.0.0.1:1/sngpc/webservice/sngpc.asmx";
  const std::string falha =
      apoio::EnvelopeSoap("<soap:Fault><faultstring>Recusado</faultstring></soap:Fault>");
  // A missing input or one opening with a UTF-8 byte-order mark fails at "entrada", before any
  // hash or operation exists. The closed port fails at "conexao" with the message built but no
  // request sent. A SOAP fault with 500, and a 404, fail at "servico" with their status. A
  // malformed 200 body fails at "resposta".
  const std::vector<Caso> casos = {
      {"entrada ausente", "", servidor_.Url(), {}, "\"entrada\"", "false", "null", "null", false},
      {"arquivo em UTF-8",
       "\xEF\xBB\xBF" + Entrada(),
       servidor_.Url(),
       {},
       "\"entrada\"",
       "false",
       "null",
       "null",
       false},
      {"sem conexão", Entrada(), fechada, {}, "\"conexao\"", "false", "null", "\"EnviaArquivoSNGPC\"", true},
      {"falha SOAP",
       Entrada(),
       servidor_.Url(),
       {500, "text/xml", falha},
       "\"servico\"",
       "true",
       "500",
       "\"EnviaArquivoSNGPC\"",
       true},
      {"status 404",
       Entrada(),
       servidor_.Url(),
       {404, "text/html", "x"},
       "\"servico\"",
       "true",
       "404",
       "\"EnviaArquivoSNGPC\"",
       true},
      {"resposta mal formada",
       Entrada(),
       servidor_.Url(),
       {200, "text/xml", "<a>"},
       "\"resposta\"",
       "true",
       "200",
       "\"EnviaArquivoSNGPC\"",
       true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Clears the previous case's input so the missing-input case really has none.
    std::filesystem::remove("entrada.txt");
    if (!c.entrada.empty()) apoio::GravaArquivo("entrada.txt", c.entrada);
    servidor_.Responde(c.resposta);
    // The second argument RET puts the result in RET and the record in RET.json.
    Tramaldo({"entrada.txt", "RET"}, c.url);
    const std::string json = apoio::LeArquivo("RET.json");
    EXPECT_EQ(SemVirgula(Campo(json, "etapaFalha")), c.etapa);
    EXPECT_EQ(SemVirgula(Campo(json, "pedidoEnviado")), c.pedidoEnviado);
    EXPECT_EQ(SemVirgula(Campo(json, "statusHttp")), c.statusHttp);
    EXPECT_EQ(SemVirgula(Campo(json, "operacao")), c.operacao);
    EXPECT_EQ(SemVirgula(Campo(json, "hash")) != "null", c.temHash) << json;
    EXPECT_EQ(SemVirgula(Campo(json, "arquivoRetorno")), "\"RET\"");
    // The answer line of the result file, in UTF-8.
    const auto linhas = apoio::LinhasRetorno(apoio::LeArquivo("RET"));
    ASSERT_EQ(linhas.size(), 3u);
    // The text after the time stamp's ": ".
    const std::string resposta = linhas[1].substr(linhas[1].find(": ") + 2);
    // The record holds the sentence in UTF-8, while the result file holds it in single-byte form.
    EXPECT_NE(json.find("\"resposta\": \"Ocorreu um erro na Comunica\xC3\xA7\xC3\xA3o. Mensagem Erro: "),
              std::string::npos);
    EXPECT_EQ(resposta.rfind("Ocorreu um erro na Comunica\xE7\xE3o. Mensagem Erro: ", 0), 0u);
    EXPECT_EQ(json.find("segredo"), std::string::npos);
  }
}

// Without TRAMALDO_STATUS neither RET.json nor retorno.json is created, only the result file.
TEST_F(Estado, WithoutTheSettingThereIsNoNewFile) {
  apoio::GravaArquivo("entrada.txt", Entrada());
  servidor_.Responde({200, "text/xml", apoio::RespostaOperacao("EnviaArquivoSNGPC", "ok")});
  Tramaldo({"entrada.txt", "RET"}, servidor_.Url(), false);
  EXPECT_TRUE(std::filesystem::exists("RET"));
  EXPECT_FALSE(std::filesystem::exists("RET.json"));
  EXPECT_FALSE(std::filesystem::exists("retorno.json"));
}

}  // namespace
