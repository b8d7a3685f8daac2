// Choosing the endpoint: the addresses, the defaults and the binding through
// the service description.
#include <gtest/gtest.h>

#include <string>

#include "submit/Opcoes.h"
#include "submit/sngpc.h"
#include "support/AmbienteTemporario.h"
#include "support/Apoio.h"
#include "support/ServidorSoap.h"

namespace {

// These strings are compared with full request targets, because a request sent through a proxy
// carries the absolute URL.
constexpr const char* kHomologacao = "http://homologacao.anvisa.gov.br/sngpc/webservice/sngpc.asmx";
constexpr const char* kProducao = "http://sngpc.anvisa.gov.br/webservice/sngpc.asmx";

std::string Descricao(const std::string& porta) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\""
         " xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" xmlns:tns=\"http://tempuri.org/\""
         " targetNamespace=\"http://tempuri.org/\">"
         "<wsdl:binding name=\"outra\" type=\"tns:sngpcSoap\"><wsdl:operation name=\"ValidarUsuario\">"
         "<soap:operation soapAction=\"urn:errada\"/></wsdl:operation></wsdl:binding>"
         "<wsdl:binding name=\"sngpcSoap\" type=\"tns:sngpcSoap\"><wsdl:operation name=\"ValidarUsuario\">"
         "<soap:operation soapAction=\"urn:acao-da-descricao\" style=\"document\"/></wsdl:operation>"
         "</wsdl:binding>"
         "<wsdl:service name=\"outro\"><wsdl:port name=\"sngpcSoap\" binding=\"tns:outra\">"
         "<soap:address location=\"http://127.0.0.1:1/errado\"/></wsdl:port></wsdl:service>"
         "<wsdl:service name=\"sngpc\">" +
         porta + "</wsdl:service></wsdl:definitions>";
}

// GET gives the description, POST the operation's answer.
void Atende(apoio::ServidorSoap& servidor, const std::string& descricao) {
  // The handler keeps its own copy of the description. Any request other than GET, whatever its
  // action, is answered with "ok", so the tests tell the calls apart only by the recorded
  // requests.
  servidor.Responde([descricao](const apoio::PedidoRecebido& p) {
    if (p.metodo == "GET") return apoio::RespostaPreparada{200, "text/xml; charset=utf-8", descricao};
    return apoio::RespostaPreparada{200, "text/xml", apoio::RespostaOperacao("X", "ok")};
  });
}

// The agency's addresses are the options' defaults; no REST homologation
// address is published, so none is assumed.
TEST(Enderecos, TheAgencysAddressesAreTheDefaults) {
  // A default-constructed options object must already hold the agency's addresses.
  const submissao::TOpcoesEnvio opcoes;
  EXPECT_EQ(opcoes.urlHomologacao, kHomologacao);
  EXPECT_EQ(opcoes.urlProducao, kProducao);
  EXPECT_EQ(opcoes.urlRest, "https://sngpc-api.anvisa.gov.br");
  EXPECT_EQ(opcoes.urlRestHomologacao, "");
}

// The agency's homologation host is reached through a proxy on 127.0.0.1 that
// answers for it, so nothing leaves the machine.
TEST(Enderecos, WithoutAnAddressItGoesToHomologation) {
#ifdef _WIN32
  GTEST_SKIP() << "WinINet takes its proxy from the Internet Options, not from the environment";
#else
  apoio::ServidorSoap servidor;
  // http_proxy points to the local server, and both spellings of no_proxy are handled so that no
  // exclusion list sends the agency's host around it.
  const apoio::AmbienteTemporario proxy("http_proxy", servidor.Url("/")), semExcecao("no_proxy"),
      semExcecaoMaiuscula("NO_PROXY");
  Atende(servidor,
         Descricao("<wsdl:port name=\"sngpcSoap\" binding=\"tns:sngpcSoap\"><soap:address location=\"" +
                   servidor.Url("/real/sngpc.asmx") + "\"/></wsdl:port>"));

  // Called with no arguments, the client posts straight to the homologation address, which is
  // request 0. The client made with true first fetches that address plus "?WSDL" (request 1). It
  // then posts to the port's location (request 2).
  EXPECT_EQ(CriaClienteSNGPC()->ValidarUsuario("e", "s"), "ok");
  EXPECT_EQ(CriaClienteSNGPC(true)->ValidarUsuario("e", "s"), "ok");

  const auto pedidos = servidor.Pedidos();
  ASSERT_EQ(pedidos.size(), 3u);
  EXPECT_EQ(pedidos[0].metodo + " " + pedidos[0].caminho, std::string("POST ") + kHomologacao);
  EXPECT_EQ(pedidos[1].metodo + " " + pedidos[1].caminho, std::string("GET ") + kHomologacao + "?WSDL");
  // Even the location taken from the description goes through the proxy, so its path is the full
  // URL.
  EXPECT_EQ(pedidos[2].metodo + " " + pedidos[2].caminho, "POST " + servidor.Url("/real/sngpc.asmx"));
#endif
}

TEST(Descricao, AddressAndActionsComeFromTheDescription) {
  apoio::ServidorSoap servidor;
  Atende(servidor,
         Descricao("<wsdl:port name=\"sngpcSoap\" binding=\"tns:sngpcSoap\"><soap:address location=\"" +
                   servidor.Url("/real/sngpc.asmx") + "\"/></wsdl:port>"));
  // An explicit description address replaces the default one.
  const sngpcSoapRef cliente = CriaClienteSNGPC(true, servidor.Url("/descricao.asmx?WSDL"));
  EXPECT_EQ(cliente->ValidarUsuario("e", "s"), "ok");
  EXPECT_EQ(cliente->ConsultaDadosArquivoSNGPC("e", "s", "c", "h"), "ok");

  const auto pedidos = servidor.Pedidos();
  // Two operations and one GET: the client reads the description once and reuses it.
  ASSERT_EQ(pedidos.size(), 3u) << "the description is read once";
  EXPECT_EQ(pedidos[0].metodo + " " + pedidos[0].caminho, "GET /descricao.asmx?WSDL");
  EXPECT_EQ(pedidos[1].caminho, "/real/sngpc.asmx");
  // The action comes from the sngpcSoap binding, not the decoy's "urn:errada", and is sent quoted.
  EXPECT_EQ(pedidos[1].soapAction, "\"urn:acao-da-descricao\"");
  EXPECT_EQ(pedidos[2].caminho, "/real/sngpc.asmx");
  // ConsultaDadosArquivoSNGPC has no operation in the binding, so its action falls back to the
  // tempuri namespace plus the operation name.
  EXPECT_EQ(pedidos[2].soapAction, "\"http://tempuri.org/ConsultaDadosArquivoSNGPC\"")
      << "not in the binding";
}

TEST(Descricao, APortWithoutAnAddressFails) {
  apoio::ServidorSoap servidor;
  const std::string local = servidor.Url("/sngpc.asmx?WSDL");
  const std::string mensagem =
      "Unable to retrieve the URL endpoint for Service/Port 'sngpc'/'sngpcSoap' from WSDL '" + local + "'";
  // These are a port with no address element, an address with no location, and an address present
  // only on a port of another name.
  const std::string portas[] = {
      "<wsdl:port name=\"sngpcSoap\" binding=\"tns:sngpcSoap\"/>",
      "<wsdl:port name=\"sngpcSoap\" binding=\"tns:sngpcSoap\"><soap:address/></wsdl:port>",
      "<wsdl:port name=\"outraPorta\" binding=\"tns:sngpcSoap\"><soap:address location=\"" + servidor.Url() +
          "\"/></wsdl:port>",
  };
  for (const std::string& porta : portas) {
    SCOPED_TRACE(porta);
    Atende(servidor, Descricao(porta));
    try {
      CriaClienteSNGPC(true, local)->ValidarUsuario("e", "s");
      FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), mensagem);
    }
  }
  // The failure comes before any operation is posted, so the server saw only GETs.
  for (const auto& p : servidor.Pedidos()) EXPECT_EQ(p.metodo, "GET");
}

TEST(Descricao, AnUnreachableDescriptionFails) {
  apoio::ServidorSoap servidor;
  // Every request gets this fixed 404 reply.
  servidor.Responde({404, "text/html", "não há"});
  const std::string local = servidor.Url("/sngpc.asmx?WSDL");
  try {
    CriaClienteSNGPC(true, local)->ValidarUsuario("e", "s");
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    // The message gives the status text and code, then the description's address.
    EXPECT_EQ(e.what(), "Not Found (404) - '" + local + "'");
  }
}

TEST(Descricao, TheAgencysDescription) {
  // This test runs only where the agency's own WSDL exists among the reference files.
  if (!apoio::TemReferencia()) GTEST_SKIP() << "reference files absent";
  std::string wsdl = apoio::LeArquivo(apoio::Referencia("sngpc.wsdl"));
  apoio::ServidorSoap servidor;
  const std::string original = kProducao;
  const auto p = wsdl.find(original);
  ASSERT_NE(p, std::string::npos);
  // Only the first occurrence of the production address is replaced, which sends the real
  // description's port to the local server.
  wsdl.replace(p, original.size(), servidor.Url("/webservice/sngpc.asmx"));
  Atende(servidor, wsdl);
  EXPECT_EQ(CriaClienteSNGPC(true, servidor.Url("/webservice/sngpc.asmx?WSDL"))
                ->EnviaArquivoSNGPC("e", "s", "z", "h"),
            "ok");
  const auto pedidos = servidor.Pedidos();
  // The two requests are the GET of the description and the POST of the operation.
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[1].caminho, "/webservice/sngpc.asmx");
  EXPECT_EQ(pedidos[1].soapAction, "\"http://tempuri.org/EnviaArquivoSNGPC\"");
}

}  // namespace
