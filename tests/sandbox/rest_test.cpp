// tramaldo-sandbox's REST API: tokens, the three upload bodies, the query, and
// the same accounts, checks and store as its SOAP side.
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/Json.h"
#include "platform/Resumo.h"
#include "sandbox/Sandbox.h"
#include "submit/Base64.h"
#include "support/Apoio.h"

using namespace teste_sandbox;

namespace {

const std::string kCnpj = "11222333000181";
const std::string kEmail = "demo@farmacia.example";
const std::string kSenha = "demo123";
// Paths only: Pede takes the method separately, and the end-to-end test's versions include the
// method.
const std::string kToken = "/v1/Authentication/GetToken";
const std::string kEnvio = "/v1/FileXml/EnviarArquivoXmlSNGPC";

// desafio is the challenge that a 401 carries, and the tests check that it starts with Bearer.
struct Resposta {
  int status = 0;
  std::string tipo, corpo, desafio;
  // Bodies that are not a JSON string become the marker text, so a comparison with an expected
  // string fails visibly instead of throwing.
  std::string Texto() const { return plataforma::LeTextoJson(corpo).value_or("<not a JSON string>"); }
};

Resposta Pede(const Sandbox& s, const std::string& metodo, const std::string& caminho,
              const std::string& tipo = "", const std::string& corpo = "", const std::string& token = "") {
  const Http r = PedeRest(s, metodo, caminho, tipo, corpo, token);
  return {r.status, r.tipo, r.corpo, r.desafio};
}

// TextoJson escapes both values, so a password with quotes or backslashes, as in the first test,
// still yields valid JSON.
std::string Credenciais(const std::string& email = kEmail, const std::string& senha = kSenha) {
  return "{\"username\": " + plataforma::TextoJson(email) +
         ", \"password\": " + plataforma::TextoJson(senha) + "}";
}

// A failed login is recorded without stopping the test, and the marker text is returned as the
// token, so the calls that follow get 401.
std::string Token(const Sandbox& s) {
  const Resposta r = Pede(s, "POST", kToken, "application/json", Credenciais());
  EXPECT_EQ(r.status, 200) << r.corpo;
  return r.Texto();
}

// The e-mail is a path segment, so the default writes its @ as %40.
std::string Consulta(const std::string& hash, const std::string& email = "demo%40farmacia.example") {
  return "/v1/FileXml/ConsultaDadosArquivoXml/" + email + "/" + kCnpj + "/" + hash;
}

enum class Forma { JsonXml, JsonZip, Xml };

struct Corpo {
  std::string tipo, corpo, bytes;  // bytes: what the service receives in the end
};

// Xml sends the XML as is. JsonZip zips it as the single entry envio.xml and sends that in Base64.
// JsonXml sends the XML itself in Base64. The Base64 is unbroken and inside a JSON string, and
// bytes is what the digest is computed from.
Corpo Monta(Forma forma, const std::string& xml) {
  if (forma == Forma::Xml) return {"application/xml", xml, xml};
  const std::string bytes = forma == Forma::JsonZip ? Zip({{"envio.xml", xml}}) : xml;
  return {"application/json", "\"" + submissao::CodificaBase64Continuo(bytes) + "\"", bytes};
}

TEST(SandboxRest, TokenForTheAccountsCredentials) {
  // An account is given as e-mail:password:CNPJ. The first one has an empty CNPJ and a password
  // with a quote and a backslash.
  Sandbox s({"--account", "b@x.example:s\"e\\nh:", "--account", kEmail + ":" + kSenha + ":" + kCnpj});
  // The e-mail is sent in different letter case and still matches.
  const Resposta ok = Pede(s, "POST", kToken, "application/json", Credenciais("B@X.example", "s\"e\\nh"));
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.tipo, "application/json; charset=utf-8");
  // A token is a 64-character string.
  EXPECT_EQ(ok.Texto().size(), 64u) << ok.corpo;
  // Two requests with the same login get different tokens.
  EXPECT_NE(Token(s), Token(s)) << "each token is new";

  struct Caso {
    std::string tipo, corpo;
    int status;
  };
  const Caso casos[] = {
      {"application/json", "{\"UserName\": \"demo@farmacia.example\", \"PASSWORD\": \"demo123\"}", 200},
      {"application/json", Credenciais(kEmail, "errada"), 401},
      {"application/json", Credenciais("ninguem@x.example", kSenha), 401},
      {"application/json", "{\"username\": \"demo@farmacia.example\"}", 400},
      {"application/json", "{\"username\": \"demo@farmacia.example\", \"password\": 123}", 400},
      {"application/json", "username=demo", 400},
      {"application/json", "", 400},
      {"text/plain", Credenciais(), 415},
  };
  for (const Caso& c : casos) {
    const Resposta r = Pede(s, "POST", kToken, c.tipo, c.corpo);
    EXPECT_EQ(r.status, c.status) << c.corpo << "\n" << r.corpo;
    if (c.status == 401) {
      EXPECT_EQ(r.corpo, "Usuário ou senha inválidos.");
    }
  }
  ASSERT_EQ(s.Encerra(SIGTERM), 0);
  // The log must not contain the password or a token that was issued.
  EXPECT_EQ(s.Log().find(kSenha), std::string::npos) << s.Log();
  EXPECT_EQ(s.Log().find(ok.Texto()), std::string::npos) << "no token in the log\n" << s.Log();
}

TEST(SandboxRest, CallsWithoutAValidTokenGet401) {
  const std::string xml = MensagemMovimentacao();
  const Corpo corpo = Monta(Forma::JsonXml, xml);
  {
    Sandbox s;
    // No token, an unknown one and a blank one are all refused.
    for (const std::string& token : {std::string(), std::string("bogus"), std::string(" ")}) {
      for (const auto& r : {Pede(s, "POST", kEnvio, corpo.tipo, corpo.corpo, token),
                            Pede(s, "GET", Consulta("0123456789ABCDEF0123456789ABCDEF"), "", "", token)}) {
        EXPECT_EQ(r.status, 401) << token;
        EXPECT_EQ(r.desafio.rfind("Bearer", 0), 0u) << r.desafio;
      }
    }
    // No refused upload leaves anything in the store.
    EXPECT_TRUE(std::filesystem::is_empty(s.Dados()));
  }
  {
    Sandbox s({"--token-lifetime", "0"});
    const Resposta r = Pede(s, "POST", kEnvio, corpo.tipo, corpo.corpo, Token(s));
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.corpo, "Token expirado.");
  }
  {
    // The first tokens issued are born expired; the next ones are good.
    Sandbox s({"--expired-tokens", "2"});
    // With two expired tokens, the first two are refused whichever endpoint uses them, and the
    // third works.
    EXPECT_EQ(Pede(s, "POST", kEnvio, corpo.tipo, corpo.corpo, Token(s)).status, 401);
    EXPECT_EQ(Pede(s, "GET", Consulta("0123456789ABCDEF0123456789ABCDEF"), "", "", Token(s)).status, 401);
    const Resposta r = Pede(s, "POST", kEnvio, corpo.tipo, corpo.corpo, Token(s));
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(Recibo(r.Texto(), plataforma::Md5Hex(xml))) << r.corpo;
  }
}

// Each body is taken when the service expects it, and refused otherwise.
TEST(SandboxRest, TheUploadTakesTheBodyItIsSetTo) {
  struct Caso {
    std::string servico;
    Forma forma;
    int status;
  };
  const Caso casos[] = {
      {"json-base64-xml", Forma::JsonXml, 200},
      {"json-base64-xml", Forma::JsonZip, 400},
      {"json-base64-xml", Forma::Xml, 415},
      {"json-base64-zip", Forma::JsonZip, 200},
      {"json-base64-zip", Forma::JsonXml, 400},
      {"json-base64-zip", Forma::Xml, 415},
      {"xml", Forma::Xml, 200},
      {"xml", Forma::JsonXml, 415},
      {"xml", Forma::JsonZip, 415},
      {"any", Forma::JsonXml, 200},
      {"any", Forma::JsonZip, 200},
      {"any", Forma::Xml, 200},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.servico + " / form " + std::to_string(static_cast<int>(c.forma)));
    Sandbox s({"--rest-body", c.servico});
    const std::string xml = MensagemMovimentacao();
    const Corpo corpo = Monta(c.forma, xml);
    const Resposta r = Pede(s, "POST", kEnvio, corpo.tipo, corpo.corpo, Token(s));
    EXPECT_EQ(r.status, c.status) << r.corpo;
    // The digest is of the bytes the service ends up with: the zip for JsonZip, the XML otherwise.
    const std::string hash = plataforma::Md5Hex(corpo.bytes);
    if (c.status != 200) {
      // Refusals answer in plain text, not in JSON.
      EXPECT_EQ(r.tipo, "text/plain; charset=utf-8");
      EXPECT_FALSE(std::filesystem::exists(s.Dados() / hash));
      continue;
    }
    EXPECT_TRUE(Recibo(r.Texto(), hash)) << r.corpo;
    EXPECT_EQ(apoio::LeArquivo(s.Dados() / hash / "envio.xml"), xml);
    // envio.zip is kept only when a zip arrived. envio.xml is kept for every form.
    EXPECT_EQ(std::filesystem::exists(s.Dados() / hash / "envio.zip"), c.forma == Forma::JsonZip);
  }
}

TEST(SandboxRest, MalformedUploadBodiesAreRefused) {
  Sandbox s({"--rest-body", "any"});
  const std::string token = Token(s);
  const std::string xml = MensagemMovimentacao();
  struct Caso {
    std::string tipo, corpo;
    int status;
  };
  const Caso casos[] = {
      // Base64 in lines, as SOAP writes it, is not what a JSON byte string holds.
      {"application/json", plataforma::TextoJson(submissao::CodificaBase64(xml + xml)), 400},
      {"application/json", "\"not base64!\"", 400},
      {"application/json", submissao::CodificaBase64Continuo(xml), 400},
      {"application/json", "{\"arquivo\": \"PHgvPg==\"}", 400},
      {"application/json", "\"" + submissao::CodificaBase64Continuo("PK\x03\x04 broken") + "\"", 400},
      {"application/octet-stream", xml, 415},
      {"application/xml", "<mensagemSNGPC", 200},  // read, and refused in the answer
  };
  for (const Caso& c : casos) {
    const Resposta r = Pede(s, "POST", kEnvio, c.tipo, c.corpo, token);
    EXPECT_EQ(r.status, c.status) << c.corpo.substr(0, 80) << "\n" << r.corpo;
    if (c.status == 200) {
      EXPECT_EQ(r.Texto().rfind("Arquivo não aceito em ", 0), 0u) << r.corpo;
    }
  }
}

// One store: what came by one way is known to the other, with the same checks.
TEST(SandboxRest, SharesAccountsChecksAndStoreWithSoap) {
  // The second account has an empty CNPJ, and it is used only for the 403 query below.
  Sandbox s({"--account", kEmail + ":" + kSenha + ":" + kCnpj, "--account", "outra@x.example:outra:"});
  const std::string xml = MensagemMovimentacao();
  const std::string hashXml = plataforma::Md5Hex(xml);
  const Corpo corpo = Monta(Forma::JsonXml, xml);
  EXPECT_TRUE(Recibo(Pede(s, "POST", kEnvio, corpo.tipo, corpo.corpo, Token(s)).Texto(), hashXml));
  // Sending the same bytes again is refused with the same "already received" text as over SOAP.
  const Resposta repetido = Pede(s, "POST", kEnvio, corpo.tipo, corpo.corpo, Token(s));
  EXPECT_NE(repetido.Texto().find("este arquivo já foi recebido em "), std::string::npos) << repetido.corpo;

  const Resposta rest = Pede(s, "GET", Consulta(hashXml), "", "", Token(s));
  EXPECT_EQ(rest.status, 200);
  EXPECT_EQ(Texto(rest.Texto(), "hash"), hashXml) << rest.corpo;
  EXPECT_EQ(Texto(rest.Texto(), "validado"), "S");
  const Http soap = Chama(s, "ConsultaDadosArquivoSNGPC",
                          {{"Email", kEmail}, {"Senha", kSenha}, {"CNPJ", kCnpj}, {"Hash", hashXml}});
  // A query over SOAP and over REST for the same digest gives identical text.
  EXPECT_EQ(Resultado(soap), rest.Texto());

  // And the other way round.
  const std::string inventario = Zip({{"envio.xml", MensagemInventario()}});
  // The inventory goes in over SOAP as a zip, and its digest is that of the zip.
  EXPECT_TRUE(Recibo(Resultado(Envia(s, inventario)), plataforma::Md5Hex(inventario)));
  const Resposta sobreSoap = Pede(s, "GET", Consulta(plataforma::Md5Hex(inventario)), "", "", Token(s));
  EXPECT_EQ(Texto(sobreSoap.Texto(), "validado"), "S") << sobreSoap.corpo;

  // The account's CNPJ binds the REST upload too.
  const Corpo alheio = Monta(Forma::JsonXml, MensagemMovimentacao("99888777000166"));
  const Resposta recusado = Pede(s, "POST", kEnvio, alheio.tipo, alheio.corpo, Token(s));
  EXPECT_NE(recusado.Texto().find("não é o CNPJ autorizado para o usuário"), std::string::npos)
      << recusado.corpo;

  // A query names the token's own user.
  const Resposta outro = Pede(s, "GET", Consulta(hashXml, "outra%40x.example"), "", "", Token(s));
  // The token belongs to the demo account, so a path naming the other user gets 403, not 401.
  EXPECT_EQ(outro.status, 403) << outro.corpo;
  const Resposta nenhum = Pede(s, "GET", Consulta("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"), "", "", Token(s));
  EXPECT_EQ(
      nenhum.Texto(),
      "Nenhum arquivo foi encontrado com o Hash FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF para o CNPJ " + kCnpj + ".");
}

TEST(SandboxRest, FaultModesApplyToTheApi) {
  struct Caso {
    std::string modo;
    int status;
    std::string tipo;
  };
  for (const Caso& c : {Caso{"503", 503, "text/plain; charset=utf-8"},
                        Caso{"soap", 500, "text/plain; charset=utf-8"}, Caso{"html", 200, "text/html"}}) {
    // With --fault-every 2, only every second call has the fault, so the token call passes and the
    // upload gets the fault.
    Sandbox s({"--fault", c.modo, "--fault-every", "2"});
    const std::string token = Token(s);  // call 1: untouched
    const Corpo corpo = Monta(Forma::JsonXml, MensagemMovimentacao());
    const Resposta r = Pede(s, "POST", kEnvio, corpo.tipo, corpo.corpo, token);
    EXPECT_EQ(r.status, c.status) << c.modo;
    EXPECT_EQ(r.tipo, c.tipo) << c.modo;
    EXPECT_NE(r.corpo.find("--fault " + c.modo), std::string::npos) << r.corpo;
  }
}

}  // namespace
