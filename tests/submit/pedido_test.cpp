// The requests as they reach the service.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Falhas.h"
#include "submit/sngpc.h"
#include "support/Apoio.h"
#include "support/ServidorSoap.h"

namespace {

// The fixed prefix every expected request body starts with, byte for byte: the XML declaration,
// the envelope with its three namespace declarations, and the opening Body tag.
constexpr const char* kAbertura =
    "<?xml version=\"1.0\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<SOAP-ENV:Body>";
constexpr const char* kFecho = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

std::string Envelope(const std::string& operacao, const std::string& parametros) {
  return kAbertura +
         ("<" + operacao + " xmlns=\"http://tempuri.org/\">" + parametros + "</" + operacao + ">") + kFecho;
}

using Documento = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Parses with XML_PARSE_NONET, so no network resource is fetched. A body that fails to parse
// yields a null Documento, which is why callers ASSERT_TRUE it before use.
Documento Le(const std::string& xml) {
  return Documento(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET),
                   xmlFreeDoc);
}

// Keeps only element children and skips the text, comment and other nodes libxml2 links between
// them, so index 0 is always the first element.
std::vector<xmlNode*> Elementos(xmlNode* pai) {
  std::vector<xmlNode*> filhos;
  for (xmlNode* n = pai->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE) filhos.push_back(n);
  return filhos;
}

std::string Nome(const xmlNode* n) {
  return reinterpret_cast<const char*>(n->name);
}

// Returns an empty string for an element without a namespace, so the comparison still works
// instead of dereferencing null.
std::string Ns(const xmlNode* n) {
  return n->ns ? reinterpret_cast<const char*>(n->ns->href) : "";
}

// xmlNodeGetContent allocates the concatenation of all text below the node. It is copied and then
// freed here, and a null result becomes an empty string.
std::string Conteudo(xmlNode* n) {
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}

class Pedido : public ::testing::Test {
 protected:
  // Every request gets a successful answer for whatever operation its SOAPAction names, so any
  // method can be called and is expected to return "ok".
  Pedido() {
    servidor.Responde([](const apoio::PedidoRecebido& p) {
      const auto inicio = p.soapAction.find("tempuri.org/") + 12;
      const std::string operacao = p.soapAction.substr(inicio, p.soapAction.size() - inicio - 1);
      return apoio::RespostaPreparada{200, "text/xml; charset=utf-8",
                                      apoio::RespostaOperacao(operacao, "ok")};
    });
  }

  // Records a non-fatal failure unless exactly one request arrived. With none, it returns an empty
  // PedidoRecebido, so the caller's expectations fail instead of reading past an empty vector.
  apoio::PedidoRecebido Unico() {
    const auto pedidos = servidor.Pedidos();
    EXPECT_EQ(pedidos.size(), 1u);
    return pedidos.empty() ? apoio::PedidoRecebido{} : pedidos.front();
  }

  apoio::ServidorSoap servidor;
  // Members are built in declaration order, so servidor exists before its Url() is used here.
  sngpcSoapRef cliente = CriaClienteSNGPC(false, servidor.Url());
};

TEST_F(Pedido, EachOperationOnTheWire) {
  struct Caso {
    std::string operacao;
    std::function<std::string(sngpcSoap&)> chama;
    std::string parametros;
  };
  // One case per operation: the call to make, and the exact parameter elements expected in order.
  const Caso casos[] = {
      {"ValidarUsuario", [](sngpcSoap& s) { return s.ValidarUsuario("farmacia@exemplo.com.br", "s3nh@"); },
       "<Email>farmacia@exemplo.com.br</Email><Senha>s3nh@</Senha>"},
      {"EnviaArquivoSNGPC",
       [](sngpcSoap& s) {
         // The four archive bytes go out base64-encoded, which gives UEsDBA== in Arq, while the
         // hash is sent as plain text.
         return s.EnviaArquivoSNGPC("a@b.c", "x", "PK\x03\x04", "0123456789ABCDEF0123456789ABCDEF");
       },
       "<Email>a@b.c</Email><Senha>x</Senha><Arq>UEsDBA==</Arq>"
       "<HashIdentificacao>0123456789ABCDEF0123456789ABCDEF</HashIdentificacao>"},
      {"ConsultaDadosArquivoSNGPC",
       [](sngpcSoap& s) { return s.ConsultaDadosArquivoSNGPC("a@b.c", "x", "12345678000199", "FEDC"); },
       "<Email>a@b.c</Email><Senha>x</Senha><CNPJ>12345678000199</CNPJ><Hash>FEDC</Hash>"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.operacao);
    // Counting requests before and after each call checks that each call sends exactly one
    // request.
    const auto antes = servidor.Pedidos().size();
    EXPECT_EQ(c.chama(*cliente), "ok");
    const auto pedidos = servidor.Pedidos();
    ASSERT_EQ(pedidos.size(), antes + 1);
    const apoio::PedidoRecebido& p = pedidos.back();
    EXPECT_EQ(p.metodo, "POST");
    EXPECT_EQ(p.caminho, "/sngpc/webservice/sngpc.asmx");
    // The SOAPAction header value must keep its surrounding double quotes.
    EXPECT_EQ(p.soapAction, "\"http://tempuri.org/" + c.operacao + "\"");
    EXPECT_EQ(p.tipoConteudo, "text/xml; charset=\"utf-8\"");
    // Content-Length must equal the size of the body actually received.
    EXPECT_EQ(p.tamanho, std::to_string(p.corpo.size()));
    // rfind at position 0 only tests that the User-Agent starts with Tramaldo/, whatever follows
    // it.
    EXPECT_EQ(p.agente.rfind("Tramaldo/", 0), 0u) << p.agente;
    EXPECT_EQ(p.corpo, Envelope(c.operacao, c.parametros));
  }
}

// The same request read as XML: namespaces, order, and no attribute anywhere
// below the operation element.
TEST_F(Pedido, TheDocumentsStructure) {
  // Reading the body as a tree checks what string equality cannot: resolved namespaces, element
  // order and the absence of attributes.
  cliente->EnviaArquivoSNGPC("e", "s", "z", "h");
  const Documento doc = Le(Unico().corpo);
  ASSERT_TRUE(doc);
  xmlNode* envelope = xmlDocGetRootElement(doc.get());
  EXPECT_EQ(Nome(envelope), "Envelope");
  EXPECT_EQ(Ns(envelope), "http://schemas.xmlsoap.org/soap/envelope/");
  const auto corpo = Elementos(envelope);
  // A second element here would mean a Header was sent alongside Body.
  ASSERT_EQ(corpo.size(), 1u) << "no Header";
  EXPECT_EQ(Nome(corpo[0]), "Body");
  const auto operacao = Elementos(corpo[0]);
  ASSERT_EQ(operacao.size(), 1u);
  EXPECT_EQ(Nome(operacao[0]), "EnviaArquivoSNGPC");
  EXPECT_EQ(Ns(operacao[0]), "http://tempuri.org/");
  // properties is libxml2's attribute list. xmlns declarations are kept in nsDef instead, so the
  // operation can declare its namespace and still have no attributes.
  EXPECT_EQ(operacao[0]->properties, nullptr);
  std::vector<std::string> nomes;
  for (xmlNode* p : Elementos(operacao[0])) {
    nomes.push_back(Nome(p));
    EXPECT_EQ(Ns(p), "http://tempuri.org/");
    EXPECT_EQ(p->properties, nullptr);
    // A null nsDef proves each parameter gets tempuri.org by inheritance rather than by declaring
    // it again.
    EXPECT_EQ(p->nsDef, nullptr) << "inherits the namespace";
  }
  EXPECT_EQ(nomes, (std::vector<std::string>{"Email", "Senha", "Arq", "HashIdentificacao"}));
}

TEST_F(Pedido, EmptyParametersBecomeEmptyElements) {
  // Empty strings must still produce their elements, as self-closing tags, rather than being left
  // out.
  cliente->ConsultaDadosArquivoSNGPC("", "", "", "");
  EXPECT_EQ(Unico().corpo, Envelope("ConsultaDadosArquivoSNGPC", "<Email/><Senha/><CNPJ/><Hash/>"));
}

TEST_F(Pedido, EscapedTextsArriveUnchanged) {
  // Covers every character XML escapes, a CDATA terminator, CR LF and a tab. A literal CR would be
  // normalised to LF by the parser, so it has to travel as a character reference to come back
  // intact.
  const std::string senha = "a&b<c>d\"e'f]]>g\r\nh\ti";
  const std::string email = "joão.ação@farmácia.com.br";
  cliente->ValidarUsuario(email, senha);
  const std::string corpo = Unico().corpo;
  // Non-ASCII text must appear as raw UTF-8 in the body, not as numeric character references.
  EXPECT_NE(corpo.find("joão.ação@farmácia.com.br"), std::string::npos) << "UTF-8, not references";
  const Documento doc = Le(corpo);
  ASSERT_TRUE(doc);
  // Walks Envelope, then Body, then the operation, then its parameters, each time taking the first
  // element child.
  const auto parametros = Elementos(Elementos(Elementos(xmlDocGetRootElement(doc.get()))[0])[0]);
  ASSERT_EQ(parametros.size(), 2u);
  EXPECT_EQ(Conteudo(parametros[0]), email);
  EXPECT_EQ(Conteudo(parametros[1]), senha) << "CR included";
}

TEST_F(Pedido, TheArchiveInBase64Lines) {
  struct Caso {
    std::size_t bytes;
    std::string arq;
  };
  // 57 bytes encode to exactly 76 base64 characters, one full line. This is that line for bytes 0
  // to 56.
  const std::string linha = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4";
  // One byte gives a single padded group. 57 bytes fill one line, which still ends in CRLF. 58
  // bytes put the leftover byte in a padded group on a new line.
  const Caso casos[] = {
      {1, "AA=="},
      {57, linha + "\r\n"},
      {58, linha + "\r\nOQ=="},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.bytes);
    std::string bytes(c.bytes, '\0');
    for (std::size_t i = 0; i < c.bytes; ++i) bytes[i] = static_cast<char>(i);
    const auto antes = servidor.Pedidos().size();
    cliente->EnviaArquivoSNGPC("e", "s", bytes, "h");
    // at(antes) takes the request this call made and throws if none arrived.
    const std::string corpo = servidor.Pedidos().at(antes).corpo;
    EXPECT_NE(corpo.find("<Arq>" + c.arq + "</Arq>"), std::string::npos) << corpo;
  }
}

// The archive read from its file in blocks gives the very request the bytes in
// hand give, around block edges (57 x 1024 bytes) and lines alike.
TEST_F(Pedido, AnArchiveReadFromDiskGivesTheSameRequest) {
  apoio::DiretorioTemporario dir;
  // Sizes sit on both sides of a block edge and a 57-byte line, plus an empty file, several blocks
  // and 1 MiB.
  constexpr std::size_t kBloco = 57 * 1024;
  for (const std::size_t tamanho : {std::size_t{0}, std::size_t{1}, std::size_t{57}, std::size_t{58},
                                    kBloco - 1, kBloco, kBloco + 1, 3 * kBloco + 5, std::size_t{1} << 20}) {
    SCOPED_TRACE(tamanho);
    std::string bytes(tamanho, '\0');
    // A varying byte pattern, so a misplaced or repeated block would change the encoded output.
    for (std::size_t i = 0; i < tamanho; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
    apoio::GravaArquivo("envio.zip", bytes);
    const auto antes = servidor.Pedidos().size();
    // TArquivoEnviado names the file and the size announced for it. The & in the email also checks
    // that escaping matches on the file path and the in-memory path.
    EXPECT_EQ(cliente->EnviaArquivoSNGPC("e&", "s", submissao::TArquivoEnviado{"envio.zip", tamanho}, "h"),
              "ok");
    EXPECT_EQ(cliente->EnviaArquivoSNGPC("e&", "s", bytes, "h"), "ok");
    const auto pedidos = servidor.Pedidos();
    ASSERT_EQ(pedidos.size(), antes + 2);
    EXPECT_EQ(pedidos[antes].tamanho, std::to_string(pedidos[antes].corpo.size()));
    // EXPECT_TRUE on == avoids printing megabytes of body when the two differ.
    EXPECT_TRUE(pedidos[antes].corpo == pedidos[antes + 1].corpo);
  }
}

TEST_F(Pedido, AnArchiveShorterThanAnnouncedFailsWithoutWaitingForTheServer) {
  apoio::DiretorioTemporario dir;
  // The file holds only half of the 200000 bytes announced below.
  apoio::GravaArquivo("envio.zip", std::string(100000, 'z'));
  try {
    cliente->EnviaArquivoSNGPC("e", "s", submissao::TArquivoEnviado{"envio.zip", 200000}, "h");
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    // The message names the file and the announced size.
    EXPECT_STREQ(e.what(), "O arquivo \"envio.zip\" ficou menor que os 200000 bytes anunciados no pedido.");
  }
  // The half-sent request took its connection with it.
  EXPECT_EQ(cliente->ValidarUsuario("e", "s"), "ok");
}

TEST_F(Pedido, AMissingArchiveFailsBeforeConnecting) {
  apoio::DiretorioTemporario dir;
  try {
    cliente->EnviaArquivoSNGPC("e", "s", submissao::TArquivoEnviado{"envio.zip", 10}, "h");
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    // DescreveFalha appends the reason after this fixed prefix, so only the start is compared.
    EXPECT_EQ(aplicacao::DescreveFalha(e).rfind("Não foi possível abrir o arquivo \"envio.zip\". ", 0), 0u)
        << e.what();
  }
  // No request reached the server, so the file is opened before any connection is made.
  EXPECT_TRUE(servidor.Pedidos().empty());
}

TEST_F(Pedido, AnAddressWithAQueryIsKept) {
  // Replacing cliente discards the fixture's client. The path and query passed to Url must both
  // appear unchanged in the request.
  cliente = CriaClienteSNGPC(false, servidor.Url("/outro/servico.asmx?versao=2"));
  cliente->ValidarUsuario("e", "s");
  EXPECT_EQ(Unico().caminho, "/outro/servico.asmx?versao=2");
}

// XML 1.0 cannot carry these at all; the service would only reject the request.
TEST_F(Pedido, AControlCharacterIsRefusedBeforeSending) {
  try {
    // Byte 1 is a control character that XML 1.0 does not allow, not even as a character
    // reference.
    cliente->ValidarUsuario("e", std::string("se\x01nha"));
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "O valor de Senha contém um caractere de controle que o XML não admite (código 1).");
  }
  // The refusal happens before anything reaches the server.
  EXPECT_TRUE(servidor.Pedidos().empty());
}

}  // namespace
