// The REST client: its JSON texts, path segments, reading of answers, and the
// calls it makes on the wire, against a local server that records them.
#include "submit/Rest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/Http.h"
#include "submit/Base64.h"
#include "submit/Opcoes.h"
#include "submit/Transmissao.h"
#include "submit/sngpc.h"
#include "support/AmbienteTemporario.h"
#include "support/Apoio.h"
#include "support/ServidorSoap.h"

namespace {

using submissao::TFormaCorpoRest;

std::string Decodifica(const std::string& base64) {
  static const std::string alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned acumulado = 0;
  int bits = 0;
  for (char c : base64) {
    if (c == '=') break;
    const auto v = alfabeto.find(c);
    if (v == std::string::npos) throw std::runtime_error("not Base64");
    acumulado = (acumulado << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((acumulado >> bits) & 0xFF);
    }
  }
  return bytes;
}

TEST(Rest, PercentEncodesAPathSegment) {
  const std::pair<std::string, std::string> casos[] = {
      {"demo@farmacia.example", "demo%40farmacia.example"},
      {"11222333000181", "11222333000181"},
      {"a b/c?d#e%f+g", "a%20b%2Fc%3Fd%23e%25f%2Bg"},
      {"Az09-._~", "Az09-._~"},
      {"josé", "jos%C3%A9"},
      {"", ""},
  };
  for (const auto& [texto, codificado] : casos) EXPECT_EQ(submissao::CodificaSegmentoUrl(texto), codificado);
}

TEST(Rest, StreamedBase64HasNoLineBreaks) {
  for (std::size_t n : {0u, 1u, 2u, 3u, 57u, 58u, 1000u}) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7);
    const std::string texto = submissao::CodificaBase64Continuo(bytes);
    EXPECT_EQ(texto.size(), submissao::TamanhoBase64Continuo(n));
    EXPECT_EQ(texto.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Decodifica(texto), bytes);
  }
}

plataforma::TRespostaHttp Resposta(int status, std::string texto, std::string tipo, std::string corpo) {
  plataforma::TRespostaHttp r;
  r.status = status;
  r.textoStatus = std::move(texto);
  r.tipoConteudo = std::move(tipo);
  r.corpo = std::move(corpo);
  return r;
}

TEST(Rest, ReadsTheAnswerText) {
  const std::string url = "https://h/v1/x";
  struct Caso {
    plataforma::TRespostaHttp r;
    std::string texto;  // the answer, or the failure's message
    bool falha;
  };
  const Caso casos[] = {
      {Resposta(200, "OK", "application/json; charset=utf-8", "\"Recebido.\\nLinha 2\""),
       "Recebido.\nLinha 2", false},
      {Resposta(200, "OK", "text/plain", "Recebido sem aspas"), "Recebido sem aspas", false},
      {Resposta(200, "OK", "text/plain", "<retorno>\r\n</retorno>"), "<retorno>\r\n</retorno>", false},
      {Resposta(204, "No Content", "", ""), "", false},
      {Resposta(200, "OK", "application/json", "{\"a\":1}"), "{\"a\":1}", false},
      {Resposta(401, "Unauthorized", "text/plain", "Usuário ou senha inválidos."),
       "Unauthorized (401) - 'https://h/v1/x' - Usuário ou senha inválidos.", true},
      {Resposta(503, "Service Unavailable", "", ""), "Service Unavailable (503) - 'https://h/v1/x'", true},
      {Resposta(400, "Bad Request", "application/json", "\"Arquivo\\r\\n   inválido\""),
       "Bad Request (400) - 'https://h/v1/x' - Arquivo inválido", true},
      {Resposta(302, "Found", "text/html", "<a href=x>moved</a>"),
       "Found (302) - 'https://h/v1/x' - <a href=x>moved</a>", true},
      {Resposta(200, "OK", "text/html; charset=utf-8", "<html>\n<body>Manutenção</body></html>"),
       "O serviço respondeu com uma página HTML (200) - 'https://h/v1/x' - <html> "
       "<body>Manutenção</body></html>",
       true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.r.corpo);
    if (!c.falha) {
      EXPECT_EQ(submissao::LeRespostaRest(c.r, url), c.texto);
      continue;
    }
    try {
      submissao::LeRespostaRest(c.r, url);
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.texto);
    }
  }
}

TEST(Rest, AFailureShowsTheStartOfTheBodyWithoutSecrets) {
  const std::string corpo = "token=tok-123 senha=s3gr3d0 " + std::string(1000, 'x') + "FIM";
  try {
    submissao::LeRespostaRest(Resposta(500, "Internal Server Error", "text/plain", corpo), "http://h/v1",
                              {"s3gr3d0", "tok-123", ""});
    FAIL();
  } catch (const std::runtime_error& e) {
    const std::string m = e.what();
    EXPECT_EQ(m.find("s3gr3d0"), std::string::npos) << m;
    EXPECT_EQ(m.find("tok-123"), std::string::npos) << m;
    EXPECT_NE(m.find("token=*** senha=***"), std::string::npos) << m;
    EXPECT_EQ(m.find("FIM"), std::string::npos) << "cut";
    EXPECT_TRUE(m.ends_with("...")) << m;
    EXPECT_LT(m.size(), 400u);
  }
  // A cut never splits a character.
  try {
    submissao::LeRespostaRest(Resposta(500, "E", "", std::string(299, 'a') + "é" + std::string(10, 'b')),
                              "u");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(std::string(e.what()).ends_with(std::string(299, 'a') + "...")) << e.what();
  }
}

// A server of the API for one test: records every request, headers included,
// and answers as the test says; `ordem` counts the requests from 1.
using Pedido = apoio::PedidoRecebido;

struct Respondida {
  int status = 200;
  std::string tipo = "application/json; charset=utf-8";
  std::string corpo;
};

class ApiLocal {
 public:
  using Atendente = std::function<Respondida(const Pedido&, int ordem)>;

  explicit ApiLocal(Atendente atendente) {
    servidor_.Responde([this, atendente = std::move(atendente)](const Pedido& p) {
      const Respondida r = atendente(p, ++ordem_);
      return apoio::RespostaPreparada(r.status, r.tipo, r.corpo);
    });
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(servidor_.Porta()); }
  std::vector<Pedido> Pedidos() const { return servidor_.Pedidos(); }

 private:
  apoio::ServidorSoap servidor_;
  std::atomic<int> ordem_{0};
};

const std::string kToken = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJkZW1vIn0.c2lnbmF0dXJh";
const std::string kSenha = "p\"w\\é";

Respondida TokenOuRecibo(const Pedido& p) {
  if (p.caminho == "/v1/Authentication/GetToken") return {200, "application/json", "\"" + kToken + "\""};
  return {200, "application/json", "\"Arquivo recebido.\""};
}

class ClienteRest : public ::testing::Test {
 protected:
  apoio::DiretorioTemporario dir;
  submissao::TRelatoChamada relato;

  submissao::TClienteRest Cliente(const ApiLocal& api,
                                  const plataforma::TOpcoesHttp& opcoes = submissao::OpcoesHttpPadrao()) {
    return submissao::TClienteRest(api.Base() + "/", opcoes, &relato);
  }
};

TEST_F(ClienteRest, TokenThenUploadInEachBodyForm) {
  // Larger than one block of the body and not a multiple of 3.
  std::string bytes(100001, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 7);
  apoio::GravaArquivo("envio.bin", bytes);
  struct Caso {
    TFormaCorpoRest forma;
    std::string tipo;
    bool base64;
  };
  const Caso casos[] = {{TFormaCorpoRest::JsonBase64Xml, "application/json", true},
                        {TFormaCorpoRest::JsonBase64Zip, "application/json", true},
                        {TFormaCorpoRest::Xml, "application/xml", false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    ApiLocal api([](const Pedido& p, int) { return TokenOuRecibo(p); });
    EXPECT_EQ(
        Cliente(api).EnviaArquivo("demo@farmacia.example", kSenha, {"envio.bin", bytes.size()}, c.forma),
        "Arquivo recebido.");
    const auto pedidos = api.Pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].metodo, "POST");
    EXPECT_EQ(pedidos[0].caminho, "/v1/Authentication/GetToken");
    EXPECT_EQ(pedidos[0].Cabecalho("Content-Type"), "application/json");
    EXPECT_EQ(pedidos[0].corpo, "{\"username\":\"demo@farmacia.example\",\"password\":\"p\\\"w\\\\é\"}");
    EXPECT_EQ(pedidos[0].Cabecalho("Authorization"), "");
    EXPECT_TRUE(pedidos[0].Cabecalho("User-Agent").starts_with("Tramaldo/"));
    EXPECT_EQ(pedidos[1].metodo, "POST");
    EXPECT_EQ(pedidos[1].caminho, "/v1/FileXml/EnviarArquivoXmlSNGPC");
    EXPECT_EQ(pedidos[1].Cabecalho("Authorization"), "Bearer " + kToken);
    EXPECT_EQ(pedidos[1].Cabecalho("Content-Type"), c.tipo);
    EXPECT_TRUE(pedidos[1].Cabecalho("User-Agent").starts_with("Tramaldo/"));
    EXPECT_EQ(pedidos[1].Cabecalho("SOAPAction"), "");
    if (c.base64) {
      ASSERT_GE(pedidos[1].corpo.size(), 2u);
      EXPECT_EQ(pedidos[1].corpo.front(), '"');
      EXPECT_EQ(pedidos[1].corpo.back(), '"');
      EXPECT_EQ(Decodifica(pedidos[1].corpo.substr(1, pedidos[1].corpo.size() - 2)), bytes);
      EXPECT_EQ(pedidos[1].corpo.find_first_of("\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(pedidos[1].corpo, bytes);
    }
    EXPECT_EQ(relato.operacao, "EnviaArquivoSNGPC");
    EXPECT_EQ(relato.chamada, "EnviarArquivoXmlSNGPC");
    EXPECT_EQ(relato.endereco, api.Base() + "/v1/FileXml/EnviarArquivoXmlSNGPC");
    EXPECT_EQ(relato.statusHttp, 200);
    EXPECT_TRUE(relato.pedidoCompleto);
    EXPECT_EQ(relato.etapa, "");
  }
}

TEST_F(ClienteRest, TokenWithOrWithoutQuotes) {
  for (const std::string& resposta : {kToken, "\"" + kToken + "\"", " " + kToken + "\r\n"}) {
    ApiLocal api([&](const Pedido& p, int) {
      if (p.caminho == "/v1/Authentication/GetToken") return Respondida{200, "text/plain", resposta};
      return Respondida{200, "text/plain", "ok"};
    });
    EXPECT_EQ(Cliente(api).ConsultaArquivo("e", "s", "c", "h"), "ok");
    EXPECT_EQ(api.Pedidos().at(1).Cabecalho("Authorization"), "Bearer " + kToken) << resposta;
  }
}

TEST_F(ClienteRest, QueryThroughTheEncodedPath) {
  ApiLocal api([](const Pedido& p, int) {
    if (p.caminho == "/v1/Authentication/GetToken") return TokenOuRecibo(p);
    return Respondida{200, "application/json", "\"<retorno><validado>S</validado></retorno>\""};
  });
  EXPECT_EQ(Cliente(api).ConsultaArquivo("a b+c@x.com", kSenha, "11.222/0001", "ABC#1"),
            "<retorno><validado>S</validado></retorno>");
  const auto pedidos = api.Pedidos();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[1].metodo, "GET");
  EXPECT_EQ(pedidos[1].caminho,
            "/v1/FileXml/ConsultaDadosArquivoXml/a%20b%2Bc%40x.com/11.222%2F0001/ABC%231");
  EXPECT_EQ(pedidos[1].Cabecalho("Authorization"), "Bearer " + kToken);
  EXPECT_EQ(pedidos[1].corpo, "");
  EXPECT_EQ(relato.operacao, "ConsultaDadosArquivoSNGPC");
  EXPECT_EQ(relato.chamada, "ConsultaDadosArquivoXml");
}

// A 401 after a token gets one new token and one retry, never more.
TEST_F(ClienteRest, OneNewTokenAndOneRetryAfterA401) {
  apoio::GravaArquivo("envio.xml", "<x/>");
  struct Caso {
    int recusas;  // of the calls bearing a token
    std::size_t pedidos;
    bool sucesso;
  };
  for (const Caso c : {Caso{1, 4, true}, Caso{2, 4, false}, Caso{5, 4, false}}) {
    SCOPED_TRACE(c.recusas);
    int recusados = 0;
    int tokens = 0;
    ApiLocal api([&](const Pedido& p, int) {
      if (p.caminho == "/v1/Authentication/GetToken")
        return Respondida{200, "application/json", "\"tok" + std::to_string(++tokens) + "\""};
      if (recusados < c.recusas) {
        ++recusados;
        return Respondida{401, "text/plain", "Token expirado para " + p.Cabecalho("Authorization")};
      }
      return Respondida{200, "application/json", "\"aceito com " + p.Cabecalho("Authorization") + "\""};
    });
    for (const bool envio : {true, false}) {
      recusados = 0;
      tokens = 0;
      const std::size_t antes = api.Pedidos().size();
      try {
        const std::string r =
            envio ? Cliente(api).EnviaArquivo("e", "s", {"envio.xml", 4}, TFormaCorpoRest::Xml)
                  : Cliente(api).ConsultaArquivo("e", "s", "c", "h");
        EXPECT_TRUE(c.sucesso);
        EXPECT_EQ(r, "aceito com Bearer tok2");
      } catch (const std::runtime_error& e) {
        EXPECT_FALSE(c.sucesso) << e.what();
        const std::string m = e.what();
        EXPECT_TRUE(m.starts_with("Unauthorized (401) - '" + api.Base() + "/v1/FileXml/")) << m;
        EXPECT_EQ(m.find("tok1"), std::string::npos) << m;
        EXPECT_EQ(m.find("tok2"), std::string::npos) << m;
        EXPECT_EQ(relato.statusHttp, 401);
        EXPECT_EQ(relato.etapa, "servico");
      }
      const auto pedidos = api.Pedidos();
      ASSERT_EQ(pedidos.size() - antes, c.pedidos);
      EXPECT_EQ(pedidos[antes + 1].Cabecalho("Authorization"), "Bearer tok1");
      EXPECT_EQ(pedidos[antes + 2].caminho, "/v1/Authentication/GetToken");
      EXPECT_EQ(pedidos[antes + 3].Cabecalho("Authorization"), "Bearer tok2");
    }
  }
}

// Nothing else is repeated: an upload that failed otherwise may have been taken.
TEST_F(ClienteRest, OtherFailuresAreNotRepeated) {
  apoio::GravaArquivo("envio.xml", "<x/>");
  for (const int status : {400, 403, 404, 413, 415, 500, 502, 503}) {
    ApiLocal api([&](const Pedido& p, int) {
      if (p.caminho == "/v1/Authentication/GetToken") return TokenOuRecibo(p);
      return Respondida{status, "text/plain", "motivo " + std::to_string(status)};
    });
    try {
      Cliente(api).EnviaArquivo("e", "s", {"envio.xml", 4}, TFormaCorpoRest::Xml);
      ADD_FAILURE() << status;
    } catch (const std::runtime_error& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("(" + std::to_string(status) + ") - '" + api.Base() +
                       "/v1/FileXml/EnviarArquivoXmlSNGPC' - motivo " + std::to_string(status)),
                std::string::npos)
          << m;
    }
    EXPECT_EQ(api.Pedidos().size(), 2u) << status;
    EXPECT_EQ(relato.statusHttp, status);
    EXPECT_EQ(relato.etapa, "servico");
    EXPECT_TRUE(relato.pedidoCompleto);
  }
}

TEST_F(ClienteRest, ARefusedLoginOrAnUnusableTokenSendsNothing) {
  apoio::GravaArquivo("envio.xml", "<x/>");
  struct Caso {
    Respondida token;
    std::string mensagem;
  };
  const std::string url = "/v1/Authentication/GetToken'";
  const Caso casos[] = {
      {{401, "text/plain", "Senha p\"w\\é errada"}, "Unauthorized (401) - '"},
      {{200, "application/json", "\"\""}, "A resposta do serviço não é um token utilizável (0 bytes) - '"},
      {{200, "text/plain", "dois tokens"}, "A resposta do serviço não é um token utilizável (11 bytes) - '"},
      {{200, "application/json", "\"tok\\nen\""},
       "A resposta do serviço não é um token utilizável (6 bytes) - '"},
      {{200, "text/html", "<html>login</html>"}, "O serviço respondeu com uma página HTML (200) - '"},
  };
  for (const Caso& c : casos) {
    ApiLocal api([&](const Pedido&, int) { return c.token; });
    try {
      Cliente(api).EnviaArquivo("e", kSenha, {"envio.xml", 4}, TFormaCorpoRest::Xml);
      ADD_FAILURE() << c.token.corpo;
    } catch (const std::runtime_error& e) {
      const std::string m = e.what();
      EXPECT_TRUE(m.starts_with(c.mensagem + api.Base() + "/v1/Authentication/GetToken'")) << m;
      EXPECT_EQ(m.find(kSenha), std::string::npos) << m;
      EXPECT_EQ(m.find("dois tokens"), std::string::npos) << "a refused token is not shown: " << m;
    }
    EXPECT_EQ(api.Pedidos().size(), 1u) << c.token.corpo;
    EXPECT_EQ(relato.operacao, "EnviaArquivoSNGPC");
    EXPECT_EQ(relato.chamada, "GetToken");
    EXPECT_NE(relato.etapa, "");
  }
}

// The service would receive such a value altered: nothing is sent.
TEST_F(ClienteRest, ALoginThatIsNotUtf8IsRefusedBeforeAnyCall) {
  apoio::GravaArquivo("envio.xml", "<x/>");
  struct Caso {
    std::string email, senha, mensagem;
  };
  const Caso casos[] = {
      {"e", "senha\xE9", "O valor de Senha não é texto UTF-8 válido."},
      {"jos\xE9@farmacia.example", "s", "O valor de Email não é texto UTF-8 válido."},
      {"e", "\xC3", "O valor de Senha não é texto UTF-8 válido."},
  };
  for (const Caso& c : casos) {
    ApiLocal api([](const Pedido& p, int) { return TokenOuRecibo(p); });
    try {
      Cliente(api).EnviaArquivo(c.email, c.senha, {"envio.xml", 4}, TFormaCorpoRest::Xml);
      ADD_FAILURE() << c.mensagem;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.mensagem.c_str());
    }
    EXPECT_TRUE(api.Pedidos().empty()) << c.mensagem;
  }
}

TEST_F(ClienteRest, NoConnectionFailsNamingTheAddress) {
  std::string base;
  {
    ApiLocal api([](const Pedido&, int) { return Respondida{}; });
    base = api.Base();
  }
  try {
    submissao::TClienteRest(base, nullptr, &relato).ConsultaArquivo("e", "s", "c", "h");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(std::string(e.what()).ends_with(" - URL:" + base + "/v1/Authentication/GetToken"))
        << e.what();
  }
  EXPECT_EQ(relato.etapa, "conexao");
  EXPECT_FALSE(relato.pedidoCompleto);
}

// The deadline covers every call of the run: the token's time counts against the upload's.
TEST_F(ClienteRest, TheOverallDeadlineCoversTheWholeRun) {
  plataforma::TOpcoesHttp opcoes = submissao::OpcoesHttpPadrao();
  opcoes.segundosPrazoTotal = 2;
  apoio::GravaArquivo("envio.xml", "<x/>");
  ApiLocal api([](const Pedido& p, int) {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(p.caminho == "/v1/Authentication/GetToken" ? 1500 : 2500));
    return TokenOuRecibo(p);
  });
  const auto inicio = std::chrono::steady_clock::now();
  try {
    Cliente(api, opcoes).EnviaArquivo("e", "s", {"envio.xml", 4}, TFormaCorpoRest::Xml);
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    const std::string m = e.what();
    EXPECT_EQ(m.rfind("O prazo total de 2 segundos para a chamada ao serviço se esgotou (", 0), 0u) << m;
    EXPECT_TRUE(m.ends_with(" - URL:" + api.Base() + "/v1/FileXml/EnviarArquivoXmlSNGPC")) << m;
  }
#ifndef _WIN32
  // Two seconds for the upload alone would end past 3.5 s. (WinINet looks at
  // the deadline only between blocks, so there the answer's delay counts whole.)
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(3200));
#else
  (void)inicio;
#endif
  EXPECT_EQ(relato.etapa, "resposta");
}

// Both back-ends name the same logical operation; the service and the last
// call made on the wire tell them apart.
TEST_F(ClienteRest, TheReportNamesTheServiceTheOperationAndTheLastCall) {
  apoio::GravaArquivo("envio.zip", "PK");
  struct Caso {
    std::string nome;
    bool rest, consulta, loginRecusado;
    std::string operacao, chamada;
  };
  const Caso casos[] = {
      {"SOAP send", false, false, false, "EnviaArquivoSNGPC", "EnviaArquivoSNGPC"},
      {"SOAP query", false, true, false, "ConsultaDadosArquivoSNGPC", "ConsultaDadosArquivoSNGPC"},
      {"REST send", true, false, false, "EnviaArquivoSNGPC", "EnviarArquivoXmlSNGPC"},
      {"REST query", true, true, false, "ConsultaDadosArquivoSNGPC", "ConsultaDadosArquivoXml"},
      {"REST send, login refused", true, false, true, "EnviaArquivoSNGPC", "GetToken"},
      {"REST query, login refused", true, true, true, "ConsultaDadosArquivoSNGPC", "GetToken"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ApiLocal api([&](const Pedido& p, int) {
      if (c.loginRecusado) return Respondida{401, "text/plain", "não"};
      if (!c.rest) {
        const std::string op = c.consulta ? "ConsultaDadosArquivoSNGPC" : "EnviaArquivoSNGPC";
        return Respondida{200, "text/xml", apoio::RespostaOperacao(op, "ok")};
      }
      return TokenOuRecibo(p);
    });
    relato = {};
    try {
      if (c.rest) {
        submissao::TClienteRest cliente(api.Base(), nullptr, &relato);
        if (c.consulta)
          cliente.ConsultaArquivo("e", "s", "c", "h");
        else
          cliente.EnviaArquivo("e", "s", {"envio.zip", 2}, TFormaCorpoRest::JsonBase64Zip);
      } else {
        const sngpcSoapRef cliente = CriaClienteSNGPC(false, api.Base() + "/soap", nullptr, &relato);
        if (c.consulta)
          cliente->ConsultaDadosArquivoSNGPC("e", "s", "c", "h");
        else
          cliente->EnviaArquivoSNGPC("e", "s", submissao::TArquivoEnviado{"envio.zip", 2}, "h");
      }
      EXPECT_FALSE(c.loginRecusado);
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(c.loginRecusado) << e.what();
    }
    EXPECT_EQ(relato.servico, c.rest ? "rest" : "soap");
    EXPECT_EQ(relato.operacao, c.operacao);
    EXPECT_EQ(relato.chamada, c.chamada);
  }
}

// The options choose the service and the body; the environment flag the base.
TEST(RestConfiguracao, ServiceBodyFormAndAddressPerEnvironment) {
  apoio::DiretorioTemporario dir;
  // The run's own files are sent, never what "envio.*" holds (another run may have published those).
  apoio::GravaArquivo("da-execucao.zip", "PK");
  apoio::GravaArquivo("da-execucao.xml", "<xml/>");
  apoio::GravaArquivo("envio.zip", "PK de outra");
  apoio::GravaArquivo("envio.xml", "<outra/>");
  const submissao::TPacote pacote{"da-execucao.zip", "da-execucao.xml", 2,
                                  "00112233445566778899AABBCCDDEEFF"};
  ApiLocal api([](const Pedido& p, int) {
    if (p.caminho.ends_with("/v1/Authentication/GetToken")) return Respondida{200, "text/plain", kToken};
    return Respondida{200, "text/plain", p.caminho + " " + p.Cabecalho("Content-Type") + " " + p.corpo};
  });
  using submissao::TFormaCorpoRest;
  using submissao::TServico;
  struct Caso {
    std::string ambiente;
    TServico servico;
    TFormaCorpoRest corpo;
    std::string homologacao;  // the REST homologation base, empty when none
    std::string resposta;     // "!" and the failure's text when the run fails
  };
  const std::string envio = "/v1/FileXml/EnviarArquivoXmlSNGPC";
  const Caso casos[] = {
      {"2", TServico::Rest, TFormaCorpoRest::JsonBase64Xml, "",
       "/p" + envio + " application/json \"PHhtbC8+\""},
      {"2", TServico::Rest, TFormaCorpoRest::JsonBase64Zip, "", "/p" + envio + " application/json \"UEs=\""},
      {"2", TServico::Rest, TFormaCorpoRest::Xml, "", "/p" + envio + " application/xml <xml/>"},
      {"1", TServico::Rest, TFormaCorpoRest::Xml, "/h", "/h" + envio + " application/xml <xml/>"},
      {"", TServico::Rest, TFormaCorpoRest::Xml, "/h", "/h" + envio + " application/xml <xml/>"},
      {"1", TServico::Rest, TFormaCorpoRest::Xml, "",
       "!O arquivo é de homologação (ambiente diferente de \"2\") e não há endereço da API REST de "
       "homologação: a ANVISA não publica um. Configure TRAMALDO_URL_REST_HOMOLOGACAO ou use "
       "TRAMALDO_SERVICO=soap. Nada foi enviado."},
      {"3", TServico::Rest, TFormaCorpoRest::JsonBase64Xml, "", "!O arquivo é de homologação"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE("Ambiente \"" + c.ambiente + "\" " + c.homologacao);
    submissao::TOpcoesEnvio opcoes;
    opcoes.servico = c.servico;
    opcoes.corpoRest = c.corpo;
    opcoes.urlRest = api.Base() + "/p/";
    opcoes.urlRestHomologacao = c.homologacao.empty() ? "" : api.Base() + c.homologacao;
    const std::size_t antes = api.Pedidos().size();
    DadosTransmissao dados;
    dados.Ambiente = c.ambiente;
    submissao::TRelatoChamada relato;
    try {
      const std::string resposta = submissao::Transmite(dados, pacote, opcoes, &relato);
      EXPECT_EQ(resposta.substr(0, c.resposta.size()), c.resposta);
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(("!" + std::string(e.what())).substr(0, c.resposta.size()), c.resposta);
      EXPECT_EQ(relato.etapa, "configuracao");
      EXPECT_EQ(api.Pedidos().size(), antes) << "nothing sent";
    }
  }
}

}  // namespace

namespace {

// The message sent is the one the package names, wherever it lies; the
// working folder's envio.xml may be another run's.
TEST(RestConfiguracao, TheMessageSentIsThePackagesOwn) {
  apoio::DiretorioTemporario dir;
  apoio::GravaArquivo("envio.zip", "PK");
  apoio::GravaArquivo("envio.xml", "<de-outra-execucao/>");
  apoio::GravaArquivo("execucao.xml", "<desta/>");
  const submissao::TPacote pacote{"envio.zip", "execucao.xml", 2, "00112233445566778899AABBCCDDEEFF"};
  ApiLocal api([](const Pedido& p, int) {
    if (p.caminho.ends_with("/v1/Authentication/GetToken")) return Respondida{200, "text/plain", kToken};
    return Respondida{200, "text/plain", "corpo: " + p.corpo};
  });
  using submissao::TFormaCorpoRest;
  struct Caso {
    TFormaCorpoRest corpo;
    std::string enviado;
  };
  const Caso casos[] = {
      {TFormaCorpoRest::Xml, "<desta/>"},
      {TFormaCorpoRest::JsonBase64Xml, "\"" + submissao::CodificaBase64Continuo("<desta/>") + "\""},
      {TFormaCorpoRest::JsonBase64Zip, "\"" + submissao::CodificaBase64Continuo("PK") + "\""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.enviado);
    submissao::TOpcoesEnvio opcoes;
    opcoes.servico = submissao::TServico::Rest;
    opcoes.corpoRest = c.corpo;
    opcoes.urlRest = api.Base();
    DadosTransmissao dados;
    dados.Ambiente = "2";
    EXPECT_EQ(submissao::Transmite(dados, pacote, opcoes), "corpo: " + c.enviado);
  }
}

}  // namespace
