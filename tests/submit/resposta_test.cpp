// How the service's answers become a result or a failure.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <string>
#include <vector>

#include "submit/sngpc.h"
#include "support/ServidorSoap.h"

namespace {

// Declaration of the soap prefix, used to build envelopes by hand for the structural cases.
constexpr const char* kSoap = "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"";

// libxml2's own wording for the first fatal error in `xml`.
std::string MensagemDoParser(const std::string& xml) {
  struct Primeira {
    std::string texto;
  } primeira;
  // The handler keeps only the first fatal error. It is registered globally around a single parse
  // and cleared afterwards, so the expected messages come from libxml2 itself rather than being
  // written out.
  xmlSetStructuredErrorFunc(&primeira, [](void* dados, xmlErrorPtr e) {
    auto* p = static_cast<Primeira*>(dados);
    if (e->level == XML_ERR_FATAL && p->texto.empty()) p->texto = e->message;
  });
  xmlFreeDoc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  while (!primeira.texto.empty() && primeira.texto.back() == '\n') primeira.texto.pop_back();
  // Trailing newlines that libxml2 puts on its messages are dropped before comparing.
  return primeira.texto;
}

// falha selects whether the call must throw or must return a value.
struct Caso {
  std::string nome;
  apoio::RespostaPreparada resposta;
  bool falha;
  std::string esperado;  // the result, or the failure's message; {URL} stands for the endpoint
};

// Wraps the given children in a response element in the tempuri.org namespace.
std::string Resposta(const std::string& filhos) {
  return apoio::EnvelopeSoap("<ValidarUsuarioResponse xmlns=\"http://tempuri.org/\">" + filhos +
                             "</ValidarUsuarioResponse>");
}

const std::string kFalhaSoap = apoio::EnvelopeSoap(
    "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Servidor indisponível</faultstring>"
    "<detail><motivo>manutenção</motivo></detail></soap:Fault>");
// The closing tag lacks its final '>', so the text is not well-formed.
const std::string kNaoXml = "<html><body>erro</body></html";

// Envelope rules shown by the cases: the root must be a SOAP 1.1 or 1.2 Envelope. An empty
// envelope is an invalid request. A missing Body, or a second Body or Header, is an invalid
// response. Other children are ignored. A header with mustUnderstand 1 or TRUE fails, while 0 is
// ignored. An empty Body gives an empty result.
std::vector<Caso> Casos() {
  // A well-formed answer whose result is ok, reused by the status and content-type cases.
  const std::string ok = apoio::RespostaOperacao("ValidarUsuario", "ok");
  // Element rules: with one child, its text is the result whatever its name. With several
  // children, only Result or Return counts, in any letter case, as faultstring does. Entities and
  // CDATA are decoded, and a DOCTYPE is refused.
  const std::string xml = "text/xml; charset=utf-8";
  // An error status fails with reason, status and URL, and a 302 is not followed. A 500 carrying a
  // fault gives its faultstring, while a 500 with a normal answer succeeds. Bare text/html or
  // TEXT/PLAIN are refused, but with a parameter the body is parsed, and a non-XML body then fails
  // with the parser's message.
  return {
      {"resposta comum", {200, xml, ok}, false, "ok"},
      {"status 404", {404, "text/html", "<html>não</html>"}, true, "Not Found (404) - '{URL}'"},
      {"redirecionamento não é seguido", {302, xml, ok}, true, "Found (302) - '{URL}'"},
      {"status 500 com falha SOAP", {500, xml, kFalhaSoap}, true, "Servidor indisponível"},
      {"status 500 com resposta comum", {500, xml, ok}, false, "ok"},
      {"falha com nomes em outra caixa",
       {500, xml, apoio::EnvelopeSoap("<soap:Fault><FAULTSTRING>Outra caixa</FAULTSTRING></soap:Fault>")},
       true,
       "Outra caixa"},
      {"falha sem faultstring", {500, xml, apoio::EnvelopeSoap("<soap:Fault/>")}, true, ""},
      {"text/html",
       {200, "text/html", ok},
       true,
       "Received content of invalid Content-Type setting: text/html - SOAP expects \"text/xml\""},
      {"TEXT/PLAIN",
       {200, "TEXT/PLAIN", ok},
       true,
       "Received content of invalid Content-Type setting: TEXT/PLAIN - SOAP expects \"text/xml\""},
      {"text/html com parâmetro e corpo XML", {200, "text/html; charset=utf-8", ok}, false, "ok"},
      {"text/html com parâmetro e corpo não XML",
       {200, "text/html; charset=utf-8", kNaoXml},
       true,
       MensagemDoParser(kNaoXml)},
      {"outro tipo de conteúdo", {200, "application/soap+xml", ok}, false, "ok"},
      {"corpo mal formado", {200, xml, "<a><b></a>"}, true, MensagemDoParser("<a><b></a>")},
      {"corpo vazio", {200, xml, ""}, true, "Document is empty"},
      {"prefixo não declarado",
       {200, xml, "<x:Envelope/>"},
       true,
       "Namespace prefix x on Envelope is not defined"},
      {"elemento raiz errado",
       {200, xml, "<r:Resposta xmlns:r=\"urn:outro\"/>"},
       true,
       "DocumentElement http://schemas.xmlsoap.org/soap/envelope/:Envelope expected, urn:outro:Resposta "
       "found"},
      {"Envelope sem namespace",
       {200, xml, "<Envelope><Body/></Envelope>"},
       true,
       "DocumentElement http://schemas.xmlsoap.org/soap/envelope/:Envelope expected, :Envelope found"},
      {"SOAP 1.2",
       {200, xml,
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body><R><Result>doze</Result></R>"
        "</e:Body></e:Envelope>"},
       false,
       "doze"},
      {"envelope vazio",
       {200, xml, std::string("<soap:Envelope ") + kSoap + "/>"},
       true,
       "Invalid SOAP request"},
      {"envelope só com espaços",
       {200, xml, std::string("<soap:Envelope ") + kSoap + ">\r\n  </soap:Envelope>"},
       true,
       "Invalid SOAP request"},
      {"envelope sem Body",
       {200, xml, std::string("<soap:Envelope ") + kSoap + "><soap:Header/></soap:Envelope>"},
       true,
       "Invalid SOAP response"},
      {"dois Body",
       {200, xml,
        std::string("<soap:Envelope ") + kSoap +
            "><soap:Body><R><Result>1</Result></R></soap:Body><soap:Body/></soap:Envelope>"},
       true,
       "Invalid SOAP response"},
      {"dois Header",
       {200, xml,
        std::string("<soap:Envelope ") + kSoap + "><soap:Header/><soap:Header/><soap:Body/></soap:Envelope>"},
       true,
       "Invalid SOAP response"},
      {"outros filhos do envelope são ignorados",
       {200, xml,
        std::string("<soap:Envelope ") + kSoap +
            "><Extra/><soap:Body><R><Result>1</Result></R></soap:Body></soap:Envelope>"},
       false,
       "1"},
      {"mustUnderstand 1",
       {200, xml,
        apoio::EnvelopeSoap("<R><Result>1</Result></R>",
                            "<Seguranca soap:mustUnderstand=\"1\">x</Seguranca>")},
       true,
       "Soap header Seguranca with attribute 'mustUnderstand' set to true was not handled"},
      {"mustUnderstand TRUE",
       {200, xml,
        apoio::EnvelopeSoap("<R><Result>1</Result></R>", "<Outro/><Sessao mustUnderstand=\"TRUE\"/>")},
       true,
       "Soap header Sessao with attribute 'mustUnderstand' set to true was not handled"},
      {"mustUnderstand 0 é ignorado",
       {200, xml,
        apoio::EnvelopeSoap("<R><Result>1</Result></R>",
                            "<Seguranca soap:mustUnderstand=\"0\">x</Seguranca>")},
       false,
       "1"},
      {"Body vazio", {200, xml, apoio::EnvelopeSoap("")}, false, ""},
      {"Body só com espaços", {200, xml, apoio::EnvelopeSoap("\r\n   ")}, false, ""},
      {"um filho, qualquer nome", {200, xml, Resposta("<Qualquer>resposta</Qualquer>")}, false, "resposta"},
      {"dois filhos, um Result", {200, xml, Resposta("<Antes>a</Antes><Result>r</Result>")}, false, "r"},
      {"dois filhos, um RETURN", {200, xml, Resposta("<RETURN>r</RETURN><Depois>d</Depois>")}, false, "r"},
      {"dois filhos sem Result nem Return",
       {200, xml,
        apoio::EnvelopeSoap("<Resp><ValidarUsuarioResult>1</ValidarUsuarioResult><Outro>2</Outro></Resp>")},
       true,
       "SOAP Response Packet: element matching function return not found, received "
       "\"<Resp><ValidarUsuarioResult>1</ValidarUsuarioResult><Outro>2</Outro></Resp>\""},
      {"nenhum filho",
       {200, xml, apoio::EnvelopeSoap("<Resp>texto solto</Resp>")},
       true,
       "SOAP Response Packet: element matching function return not found, received \"<Resp>texto "
       "solto</Resp>\""},
      {"filho vazio", {200, xml, Resposta("<ValidarUsuarioResult/>")}, false, ""},
      {"DOCTYPE recusado",
       {200, xml,
        apoio::ComPrologo("<!DOCTYPE soap:Envelope [<!ENTITY a \"x\">]>", Resposta("<R>&a;&a;</R>"))},
       true,
       "Documento XML com declaração DOCTYPE não é aceito."},
      {"texto com entidades e CDATA",
       {200, xml, Resposta("<R>a &amp; b <![CDATA[<c>]]>&#233;</R>")},
       false,
       "a & b <c>é"},
      {"acentos e várias linhas",
       {200, xml, Resposta("<R>Arquivo recebido.\nValidação: ação pendente\n\nFim</R>")},
       false,
       "Arquivo recebido.\nValidação: ação pendente\n\nFim"},
      {"codificação declarada ISO-8859-1",
       {200, "text/xml",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><soap:Envelope " + std::string(kSoap) +
            "><soap:Body><R><Result>Valida\xE7\xE3o</Result></R></soap:Body></soap:Envelope>"},
       false,
       "Validação"},
  };
}

TEST(Resposta, EachReadingCase) {
  apoio::ServidorSoap servidor;
  const std::string url = servidor.Url();
  for (const Caso& c : Casos()) {
    SCOPED_TRACE(c.nome);
    servidor.Responde(c.resposta);
    std::string esperado = c.esperado;
    // {URL} is replaced with the live server's address, which exists only at run time.
    if (const auto p = esperado.find("{URL}"); p != std::string::npos) esperado.replace(p, 5, url);
    // A new client for each case.
    const sngpcSoapRef cliente = CriaClienteSNGPC(false, url);
    try {
      const std::string resultado = cliente->ValidarUsuario("e", "s");
      // Both branches check: a case must fail exactly when falha is set, and the text must match
      // either way.
      EXPECT_FALSE(c.falha) << "returned " << resultado;
      EXPECT_EQ(resultado, esperado);
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(c.falha) << "failed with " << e.what();
      EXPECT_EQ(e.what(), esperado);
    }
  }
}

TEST(Resposta, Utf16WithAByteOrderMark) {
  const std::string texto = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><soap:Envelope " +
                            std::string(kSoap) +
                            "><soap:Body><R><Result>ok</Result></R></soap:Body></soap:Envelope>";
  // FF FE is the little-endian byte order mark. Each ASCII character becomes itself followed by a
  // zero byte.
  std::string utf16 = "\xFF\xFE";
  for (const char c : texto) utf16.append({c, '\0'});
  apoio::ServidorSoap servidor;
  servidor.Responde({200, "text/xml", utf16});
  EXPECT_EQ(CriaClienteSNGPC(false, servidor.Url())->ValidarUsuario("e", "s"), "ok");
}

TEST(Resposta, ASoapFaultCarriesCodeActorAndDetail) {
  apoio::ServidorSoap servidor;
  // Status 500 with a complete fault: code, string, actor and detail must all reach EFalhaSoap.
  servidor.Responde({500, "text/xml; charset=utf-8",
                     apoio::EnvelopeSoap("<soap:Fault><faultcode>soap:Client</faultcode>"
                                         "<faultstring>Usuário inválido</faultstring>"
                                         "<faultactor>http://servico</faultactor>"
                                         "<detail><motivo>senha</motivo></detail></soap:Fault>")});
  try {
    // The same fault handling holds for an operation other than ValidarUsuario.
    CriaClienteSNGPC(false, servidor.Url())->ConsultaDadosArquivoSNGPC("e", "s", "c", "h");
    FAIL() << "no failure";
  } catch (const submissao::EFalhaSoap& e) {
    EXPECT_STREQ(e.what(), "Usuário inválido");
    EXPECT_EQ(e.Codigo(), "soap:Client");
    EXPECT_EQ(e.Ator(), "http://servico");
    // Detalhe keeps the detail element serialised as XML, its own tags included.
    EXPECT_EQ(e.Detalhe(), "<detail><motivo>senha</motivo></detail>");
  }
}

}  // namespace
