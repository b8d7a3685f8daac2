// The three operations of tramaldo-sandbox: logins, receipts, every rejection, queries.
#include <gtest/gtest.h>
#include <libxml/xmlschemas.h>

#include "platform/Resumo.h"
#include "sandbox/Sandbox.h"
#include "support/Apoio.h"

using namespace teste_sandbox;

namespace {

const std::string kEmail = "demo@farmacia.example";
const std::string kSenha = "demo123";
const std::string kCnpj = "11222333000181";

// The defaults query as the demo account for its own CNPJ.
Http Consulta(const Sandbox& s, const std::string& hash, const std::string& cnpj = kCnpj,
              const std::string& email = kEmail, const std::string& senha = kSenha) {
  return Chama(s, "ConsultaDadosArquivoSNGPC",
               {{"Email", email}, {"Senha", senha}, {"CNPJ", cnpj}, {"Hash", hash}});
}

// Counts UTF-8 characters by skipping continuation bytes, which have the form 10xxxxxx. "ão" is
// three bytes and two characters.
std::size_t Caracteres(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

TEST(SandboxValidarUsuario, AnswersEachLoginWithAText) {
  Sandbox s;
  struct Caso {
    std::string email, senha, esperado;
  };
  const std::vector<Caso> casos = {
      {kEmail, kSenha, "Usuário validado com sucesso."},
      {"DEMO@Farmacia.Example", kSenha, "Usuário validado com sucesso."},  // e-mail case does not matter
      {kEmail, "DEMO123", "Usuário ou senha inválidos."},                  // password case does
      {kEmail, "errada", "Usuário ou senha inválidos."},
      {"outro@farmacia.example", kSenha, "Usuário ou senha inválidos."},
      {"", "", "Usuário ou senha inválidos."},
  };
  for (const auto& c : casos) {
    // Each login gets HTTP 200; success or failure is only in the result text.
    const auto r = Chama(s, "ValidarUsuario", {{"Email", c.email}, {"Senha", c.senha}});
    EXPECT_EQ(r.status, 200) << c.email;
    EXPECT_EQ(Resultado(r), c.esperado) << c.email << " / " << c.senha;
  }
}

TEST(SandboxEnvio, GivesAReceiptOnBothPathsForMovementAndInventory) {
  Sandbox s;
  struct Caso {
    std::string caminho, mensagem;
  };
  const std::vector<Caso> casos = {{"/sngpc/webservice/sngpc.asmx", MensagemMovimentacao()},
                                   {"/webservice/sngpc.asmx", MensagemInventario()}};
  for (const auto& c : casos) {
    // Each archive holds the single entry envio.xml.
    const std::string arquivo = Zip({{"envio.xml", c.mensagem}});
    const auto r = Posta(s, c.caminho,
                         Envelope("EnviaArquivoSNGPC", {{"Email", kEmail},
                                                        {"Senha", kSenha},
                                                        {"Arq", Base64(arquivo)},
                                                        {"HashIdentificacao", plataforma::Md5Hex(arquivo)}}),
                         "EnviaArquivoSNGPC");
    ASSERT_EQ(r.status, 200) << r.corpo;
    // The SOAP answer comes back as text/xml in UTF-8.
    EXPECT_EQ(r.tipo, "text/xml; charset=utf-8");
    // The answer has the contract's shape: EnviaArquivoSNGPCResponse/EnviaArquivoSNGPCResult in tempuri.
    EXPECT_EQ(XPath(r.corpo,
                    "string(//*[local-name()='EnviaArquivoSNGPCResponse' and "
                    "namespace-uri()='http://tempuri.org/']/*[local-name()='EnviaArquivoSNGPCResult'])"),
              Resultado(r));
    const std::string hash = plataforma::Md5Hex(arquivo);
    EXPECT_TRUE(Recibo(Resultado(r), hash)) << Resultado(r);
    EXPECT_EQ(apoio::LeArquivo(s.Dados() / hash / "envio.zip"), arquivo);
  }
}

TEST(SandboxEnvio, TakesTheDigestInEitherCaseAndTheArchiveInOneLine) {
  Sandbox s;
  const std::string arquivo = Zip({{"envio.xml", MensagemMovimentacao()}});
  std::string hash = plataforma::Md5Hex(arquivo);
  // The digest is sent in lower case, while the receipt still names the digest of the archive.
  for (char& c : hash) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string base64 = Base64(arquivo);
  // With line breaks removed, the Base64 is one unbroken line.
  std::erase(base64, '\r');
  std::erase(base64, '\n');
  const auto r = Chama(s, "EnviaArquivoSNGPC",
                       {{"Email", kEmail}, {"Senha", kSenha}, {"Arq", base64}, {"HashIdentificacao", hash}});
  EXPECT_TRUE(Recibo(Resultado(r), plataforma::Md5Hex(arquivo))) << Resultado(r);
}

TEST(SandboxEnvio, RejectsEachFaultOfTheSubmissionSayingWhy) {
  // This account may send only for the pharmacy with this CNPJ.
  Sandbox s({"--account", "demo@farmacia.example:demo123:11222333000181"});
  const std::string valida = MensagemMovimentacao();
  struct Caso {
    std::string nome;
    std::string arquivo;
    std::string motivo;
    bool guardado;  // kept, and this account may ask about it
  };
  // Each motivo is checked as a fragment, so a case needs only the distinctive part of the reason.
  const std::vector<Caso> casos = {
      {"two entries", Zip({{"envio.xml", valida}, {"outro.xml", valida}}),
       "deve conter exatamente um arquivo, envio.xml", true},
      {"other entry name", Zip({{"mensagem.xml", valida}}),
       "deve conter exatamente um arquivo, envio.xml; contém 1: mensagem.xml", true},
      {"empty archive", Zip({}), "contém nenhum", true},
      {"not well-formed", Zip({{"envio.xml", "<mensagemSNGPC xmlns=\"urn:sngpc-schema\"><cabecalho>"}}),
       "o arquivo envio.xml não é um XML bem formado (linha 1", true},
      {"wrong root", Zip({{"envio.xml", "<?xml version=\"1.0\"?><outra xmlns=\"urn:sngpc-schema\"/>"}}),
       "o elemento raiz de envio.xml deve ser mensagemSNGPC ou mensagemSNGPCInventario", true},
      {"root outside the namespace", Zip({{"envio.xml", "<mensagemSNGPC><cabecalho/></mensagemSNGPC>"}}),
       "encontrado: mensagemSNGPC", true},
      {"DTD in the message",
       Zip({{"envio.xml",
             "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY x \"y\">]><mensagemSNGPC "
             "xmlns=\"urn:sngpc-schema\">&x;</mensagemSNGPC>"}}),
       "contém uma DTD", true},
      {"CNPJ of another pharmacy", Zip({{"envio.xml", MensagemMovimentacao("99888777000166")}}),
       "o CNPJ emissor do arquivo (99888777000166) não é o CNPJ autorizado para o usuário (11222333000181)",
       false},
  };
  for (const auto& c : casos) {
    const auto r = Envia(s, c.arquivo);
    ASSERT_EQ(r.status, 200) << c.nome << "\n" << r.corpo;
    const std::string hash = plataforma::Md5Hex(c.arquivo);
    const std::string texto = Resultado(r);
    EXPECT_EQ(texto.rfind("Arquivo não aceito em ", 0), 0u) << c.nome << ": " << texto;
    // The rejection names the digest and then the reason after "Motivo: ".
    EXPECT_NE(texto.find("Hash: " + hash + ". Motivo: "), std::string::npos) << c.nome << ": " << texto;
    EXPECT_NE(texto.find(c.motivo), std::string::npos) << c.nome << ": " << texto;
    // The query runs as the same account. A file refused for another CNPJ was never kept, so the
    // query finds nothing.
    const std::string q = Resultado(Consulta(s, hash));
    if (c.guardado) {
      EXPECT_EQ(Texto(q, "validado"), "N") << c.nome << ": " << q;
    } else {
      EXPECT_EQ(q.rfind("Nenhum arquivo foi encontrado", 0), 0u) << c.nome << ": " << q;
    }
  }
}

TEST(SandboxEnvio, RejectsADigestThatIsNotTheArchivesAndKeepsNothing) {
  Sandbox s;
  const std::string arquivo = Zip({{"envio.xml", MensagemMovimentacao()}});
  const std::string outro = plataforma::Md5Hex("outra coisa");
  const auto r =
      Chama(s, "EnviaArquivoSNGPC",
            {{"Email", kEmail}, {"Senha", kSenha}, {"Arq", Base64(arquivo)}, {"HashIdentificacao", outro}});
  const std::string texto = Resultado(r);
  EXPECT_NE(texto.find("Hash: " + outro +
                       ". Motivo: o HashIdentificacao informado não confere com o MD5 do arquivo "
                       "enviado (" +
                       plataforma::Md5Hex(arquivo) + ")"),
            std::string::npos)
      << texto;
  // Neither the archive's real digest nor the claimed digest leaves a folder in the store.
  EXPECT_FALSE(std::filesystem::exists(s.Dados() / plataforma::Md5Hex(arquivo)));
  EXPECT_FALSE(std::filesystem::exists(s.Dados() / outro));
}

TEST(SandboxEnvio, AWrongLoginIsAnsweredAndNothingIsKept) {
  Sandbox s;
  const std::string arquivo = Zip({{"envio.xml", MensagemMovimentacao()}});
  const auto r = Envia(s, arquivo, kEmail, "errada");
  // A wrong login is still a 200 answer that carries the login message.
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(Resultado(r), "Usuário ou senha inválidos.");
  EXPECT_FALSE(std::filesystem::exists(s.Dados() / plataforma::Md5Hex(arquivo)));
}

TEST(SandboxEnvio, AnAcceptedFileIsNotTakenTwice) {
  Sandbox s;
  const std::string arquivo = Zip({{"envio.xml", MensagemMovimentacao()}});
  ASSERT_TRUE(Recibo(Resultado(Envia(s, arquivo)), plataforma::Md5Hex(arquivo)));
  const std::string segunda = Resultado(Envia(s, arquivo));
  EXPECT_EQ(segunda.rfind("Arquivo não aceito em ", 0), 0u) << segunda;
  EXPECT_NE(segunda.find("este arquivo já foi recebido em "), std::string::npos) << segunda;
  // The refused second copy does not replace the accepted first one, whose state stays validated.
  EXPECT_EQ(Texto(Resultado(Consulta(s, plataforma::Md5Hex(arquivo))), "validado"), "S");
}

TEST(SandboxEnvio, AnAccountWithoutCnpjSendsForAnyPharmacy) {
  // The account has no CNPJ part, so the CNPJ check is skipped and a file from any pharmacy is
  // accepted.
  Sandbox s({"--account", "rede@farmacia.example:x"});
  const std::string arquivo = Zip({{"envio.xml", MensagemMovimentacao("99888777000166")}});
  const auto r = Envia(s, arquivo, "rede@farmacia.example", "x");
  EXPECT_TRUE(Recibo(Resultado(r), plataforma::Md5Hex(arquivo))) << Resultado(r);
}

TEST(SandboxConsulta, AnswersTheStateWithTheFieldsOfCtRetorno) {
  Sandbox s;
  const std::string movimentacao = Zip({{"envio.xml", MensagemMovimentacao()}});
  const std::string inventario = Zip({{"envio.xml", MensagemInventario()}});
  ASSERT_TRUE(Recibo(Resultado(Envia(s, movimentacao)), plataforma::Md5Hex(movimentacao)));
  ASSERT_TRUE(Recibo(Resultado(Envia(s, inventario)), plataforma::Md5Hex(inventario)));
  struct Caso {
    std::string arquivo, inicio, fim;
  };
  for (const auto& c :
       {Caso{movimentacao, "2024-03-01", "2024-03-31"}, Caso{inventario, "2024-02-29", "2024-02-29"}}) {
    std::string hash = plataforma::Md5Hex(c.arquivo);
    const auto r = Consulta(s, hash);
    ASSERT_EQ(r.status, 200);
    const std::string retorno = Resultado(r);
    EXPECT_EQ(XPath(retorno, "namespace-uri(/*)"), "urn:sngpc-schema") << retorno;
    EXPECT_EQ(Texto(retorno, "hash"), hash);
    EXPECT_EQ(Texto(retorno, "dataInicioRetorno"), c.inicio);
    EXPECT_EQ(Texto(retorno, "dataFimRetorno"), c.fim);
    EXPECT_TRUE(Molde(Texto(retorno, "dataTransmissao"), "####-##-##"));
    // The sandbox validates on arrival, so the validation date equals the transmission date.
    EXPECT_EQ(Texto(retorno, "dataValidacao"), Texto(retorno, "dataTransmissao"));
    // An accepted file carries no validation message.
    EXPECT_EQ(Conta(retorno, "descricaoValidacao"), 0);
    EXPECT_EQ(Texto(retorno, "validado"), "S");
    // The digest may be asked in lower case.
    for (char& ch : hash) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(Resultado(Consulta(s, hash)), retorno);
  }
}

TEST(SandboxConsulta, ARejectedFileShowsItsReasonsPaddedToTheTypesLength) {
  Sandbox s;
  // "<nada/>" has the wrong root element, so the file is kept and marked invalid.
  const std::string arquivo = Zip({{"envio.xml", "<nada/>"}});
  Envia(s, arquivo);
  const std::string retorno = Resultado(Consulta(s, plataforma::Md5Hex(arquivo)));
  EXPECT_EQ(Texto(retorno, "validado"), "N") << retorno;
  ASSERT_EQ(Conta(retorno, "descricaoValidacao"), 1);
  const std::string descricao = Texto(retorno, "descricaoValidacao");
  // The padding is counted in characters, not bytes, because accented letters take two bytes in
  // UTF-8.
  EXPECT_EQ(Caracteres(descricao), 200u);
  EXPECT_EQ(descricao.rfind("o elemento raiz de envio.xml deve ser", 0), 0u) << descricao;
  // No period could be read, so the day of arrival stands in.
  EXPECT_EQ(Texto(retorno, "dataInicioRetorno"), Texto(retorno, "dataTransmissao"));
}

TEST(SandboxConsulta, SaysSoWhenNoSuchFileExistsOrTheLoginIsWrong) {
  Sandbox s(
      {"--account", "demo@farmacia.example:demo123:11222333000181", "--account", "rede@farmacia.example:x"});
  const std::string arquivo = Zip({{"envio.xml", MensagemMovimentacao()}});
  const std::string hash = plataforma::Md5Hex(arquivo);
  ASSERT_TRUE(Recibo(Resultado(Envia(s, arquivo)), plataforma::Md5Hex(arquivo)));
  struct Caso {
    std::string nome, hash, cnpj, email, senha, esperado;
  };
  const std::string nenhum = "Nenhum arquivo foi encontrado com o Hash ";
  const std::vector<Caso> casos = {
      {"unknown digest", plataforma::Md5Hex("x"), kCnpj, kEmail, kSenha, nenhum},
      {"empty digest", "", kCnpj, kEmail, kSenha, nenhum},
      {"a path for a digest", "../../../../../../etc/passwd", kCnpj, kEmail, kSenha, nenhum},
      {"right digest, other pharmacy", hash, "99888777000166", "rede@farmacia.example", "x", nenhum},
      {"account bound to another CNPJ", hash, "99888777000166", kEmail, kSenha,
       "O usuário não está autorizado a consultar arquivos do CNPJ 99888777000166."},
      {"wrong password", hash, kCnpj, kEmail, "errada", "Usuário ou senha inválidos."},
  };
  for (const auto& c : casos) {
    const auto r = Consulta(s, c.hash, c.cnpj, c.email, c.senha);
    EXPECT_EQ(r.status, 200) << c.nome;
    // Only the beginning is compared, because the not-found text goes on with the digest and CNPJ.
    EXPECT_EQ(Resultado(r).rfind(c.esperado, 0), 0u) << c.nome << ": " << Resultado(r);
  }
  // The same digest through an account free to ask for the right CNPJ is found.
  EXPECT_EQ(Texto(Resultado(Consulta(s, hash, kCnpj, "rede@farmacia.example", "x")), "validado"), "S");
}

// With the agency's XSD set: messages are validated, and the query answers are
// instances of the agency's ct_Retorno type.
class SandboxSchema : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the reference files, these tests are skipped instead of failing.
    if (!apoio::TemReferencia()) GTEST_SKIP() << "agency reference files absent";
  }

  // Writes a wrapper schema that includes the reference XSD and declares a root retorno of type
  // ct_Retorno. It compiles the wrapper with libxml2 and validates the answer against it,
  // appending each validation message to erros.
  static bool ValidaRetorno(const std::string& retorno, std::string& erros) {
    apoio::DiretorioTemporario dir;
    const auto xsd = dir.Caminho() / "retorno.xsd";
#ifdef _WIN32
    // A drive letter reads as a URI scheme: the path goes in a file URI.
    const std::string esquema = "file:///" + apoio::Referencia("sngpc.xsd").generic_string();
#else
    const std::string esquema = apoio::Referencia("sngpc.xsd").string();
#endif
    apoio::GravaArquivo(xsd, R"(<?xml version="1.0"?>
<schema xmlns="http://www.w3.org/2001/XMLSchema" xmlns:sngpc="urn:sngpc-schema"
        targetNamespace="urn:sngpc-schema" elementFormDefault="qualified">
  <include schemaLocation=")" + esquema +
                                 R"("/>
  <element name="retorno" type="sngpc:ct_Retorno"/>
</schema>)");
    xmlSchemaParserCtxtPtr p = xmlSchemaNewParserCtxt(xsd.string().c_str());
    xmlSchemaPtr schema = xmlSchemaParse(p);
    // The parser context is no longer needed once the schema is built, and it is freed whether or
    // not parsing succeeded.
    xmlSchemaFreeParserCtxt(p);
    if (!schema) {
      erros = "wrapper schema did not compile";
      return false;
    }
    // XML_PARSE_NONET stops the parser from fetching anything over the network.
    xmlDocPtr doc =
        xmlReadMemory(retorno.data(), static_cast<int>(retorno.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(schema);
    // The lambda captures nothing, so it converts to the plain function pointer libxml2 expects,
    // and it reaches erros through the user pointer.
    xmlSchemaSetValidStructuredErrors(
        v,
        [](void* destino, xmlErrorPtr e) {
          if (e && e->message) *static_cast<std::string*>(destino) += e->message;
        },
        &erros);
    // An answer that does not parse yields a null document and counts as invalid without being
    // validated.
    const bool ok = doc && xmlSchemaValidateDoc(v, doc) == 0;
    xmlSchemaFreeValidCtxt(v);
    xmlFreeDoc(doc);
    xmlSchemaFree(schema);
    return ok;
  }
};

TEST_F(SandboxSchema, AcceptsValidMessagesAndRejectsInvalidOnesWithEachError) {
  // The account has no CNPJ, so the account check accepts every message, including one whose CNPJ
  // has letters, and only the schema can refuse it.
  Sandbox s({"--schema", apoio::Referencia("sngpc.xsd").string(), "--account", "rede@farmacia.example:x"});
  struct Caso {
    std::string nome, mensagem;
    bool valida;
  };
  const std::vector<Caso> casos = {
      {"minimal movement", MensagemMovimentacao(), true},
      {"minimal inventory", MensagemInventario(), true},
      {"agency sample movement", apoio::LeArquivo(apoio::Referencia("sample-movimentacao-sngpc-go.xml")),
       true},
      {"agency sample inventory", apoio::LeArquivo(apoio::Referencia("sample-inventario-sngpc-go.xml")),
       true},
      {"CPF too short", MensagemMovimentacao("11222333000181", "123"), false},
      {"CNPJ with letters and CPF too short", MensagemMovimentacao("1122233300018X", "123"), false},
  };
  // ultimo keeps the exact archive sent last, because the final query needs its digest.
  std::string ultimo;
  for (const auto& c : casos) {
    const std::string arquivo = Zip({{"envio.xml", c.mensagem}});
    ultimo = arquivo;
    const std::string texto = Resultado(Envia(s, arquivo, "rede@farmacia.example", "x"));
    const std::string retorno = Resultado(
        Consulta(s, plataforma::Md5Hex(arquivo), XPath(c.mensagem, "string(//*[local-name()='cnpjEmissor'])"),
                 "rede@farmacia.example", "x"));
    std::string erros;
    // Answers for accepted and for rejected files must both be valid ct_Retorno instances.
    EXPECT_TRUE(ValidaRetorno(retorno, erros)) << c.nome << ": " << erros << "\n" << retorno;
    if (c.valida) {
      EXPECT_TRUE(Recibo(texto, plataforma::Md5Hex(arquivo))) << c.nome << ": " << texto;
      EXPECT_EQ(Texto(retorno, "validado"), "S") << c.nome;
    } else {
      EXPECT_NE(texto.find("Motivo: o arquivo XML não é aderente ao schema SNGPC: linha "), std::string::npos)
          << c.nome << ": " << texto;
      EXPECT_EQ(Texto(retorno, "validado"), "N") << c.nome;
    }
  }
  // Each schema error is its own validation message: two fields are wrong, so at least two.
  // The archive sent, not one zipped again: its entry's time may differ, and so its digest.
  EXPECT_GE(Conta(Resultado(Consulta(s, plataforma::Md5Hex(ultimo), "1122233300018X", "rede@farmacia.example",
                                     "x")),
                  "descricaoValidacao"),
            2);
}
