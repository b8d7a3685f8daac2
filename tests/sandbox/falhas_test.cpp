// Faults chosen on the command line, and requests outside the contract.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/Resumo.h"
#include "sandbox/Sandbox.h"
#include "support/Apoio.h"

using namespace teste_sandbox;

namespace {

// Demo credentials that a sandbox started without account options is expected to accept.
const std::vector<std::pair<std::string, std::string>> kLogin = {{"Email", "demo@farmacia.example"},
                                                                 {"Senha", "demo123"}};

// Wraps raw body text, and optional header markup placed before Body, in a SOAP 1.1 envelope with
// no checks, so cases can put malformed or unexpected content inside it.
std::string EnvelopeCru(const std::string& corpo, const std::string& cabecalho = "") {
  return R"(<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/">)" +
         cabecalho + "<s:Body>" + corpo + "</s:Body></s:Envelope>";
}

// Checks a SOAP fault: status 500, XML content type, a faultcode of "soap:" plus the given code,
// and a faultstring that starts with inicio. rfind(inicio, 0) == 0 is a prefix test, so messages
// that end with varying detail such as a parser's line and column only need their fixed start.
void EsperaFault(const Http& r, const std::string& codigo, const std::string& inicio,
                 const std::string& caso) {
  EXPECT_EQ(r.status, 500) << caso << "\n" << r.corpo;
  EXPECT_EQ(r.tipo, "text/xml; charset=utf-8") << caso;
  EXPECT_EQ(Texto(r.corpo, "faultcode"), "soap:" + codigo) << caso << "\n" << r.corpo;
  const std::string texto = Texto(r.corpo, "faultstring");
  EXPECT_EQ(texto.rfind(inicio, 0), 0u) << caso << ": " << texto;
}

}  // namespace

// With --fault-every 2, calls 1 and 3 are expected to succeed normally and calls 2 and 4 to get
// the mode's status and content type: 500 XML for soap, 503 plain text for 503, and a 200 HTML
// page for html.
TEST(SandboxFalhas, EachModeHitsEveryNthCallAndLeavesTheOthersAlone) {
  struct Caso {
    std::string modo;
    int status;
    std::string tipo;
  };
  const std::vector<Caso> casos = {{"soap", 500, "text/xml; charset=utf-8"},
                                   {"503", 503, "text/plain; charset=utf-8"},
                                   {"html", 200, "text/html"}};
  for (const auto& c : casos) {
    // A fresh sandbox per mode starts the call count again, so the even-numbered calls are the
    // faulted ones in every case.
    Sandbox s({"--fault", c.modo, "--fault-every", "2"});
    for (int chamada = 1; chamada <= 4; ++chamada) {
      const auto r = Chama(s, "ValidarUsuario", kLogin);
      if (chamada % 2 == 1) {
        EXPECT_EQ(r.status, 200) << c.modo << " call " << chamada;
        EXPECT_EQ(Resultado(r), "Usuário validado com sucesso.") << c.modo << " call " << chamada;
        continue;
      }
      EXPECT_EQ(r.status, c.status) << c.modo << " call " << chamada;
      EXPECT_EQ(r.tipo, c.tipo) << c.modo;
      if (c.modo == "soap") {
        EXPECT_EQ(Texto(r.corpo, "faultstring").rfind("Falha simulada pelo tramaldo-sandbox", 0), 0u)
            << r.corpo;
      }
      if (c.modo == "html") {
        EXPECT_NE(r.corpo.find("<html>"), std::string::npos);
      }
    }
    EXPECT_EQ(s.Encerra(SIGTERM), 0) << c.modo;
  }
}

TEST(SandboxFalhas, DelayHoldsTheAnswerThenGivesIt) {
  // The last argument is 30 here against 1 in the give-up test below, which leaves room for the
  // half-second hold to finish and the normal answer to arrive.
  Sandbox s({"--fault", "delay", "--delay", "0.5"});
  const auto r =
      Posta(s, "/sngpc/webservice/sngpc.asmx", Envelope("ValidarUsuario", kLogin), "ValidarUsuario", 30);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(Resultado(r), "Usuário validado com sucesso.");
}

// Held answers are seen in the log, not timed.
TEST(SandboxFalhas, DelayAloneHoldsEveryAnswerAndWithTheDelayFaultOnlyItsCalls) {
  struct Caso {
    std::vector<std::string> argumentos;
    std::vector<bool> retidas;  // call by call
  };
  // --delay alone holds every answer, even when --fault-every is given; with --fault delay and
  // --fault-every 2 only the second of three calls is held; with --fault soap the delay is not
  // applied; no options hold nothing.
  const std::vector<Caso> casos = {
      {{"--delay", "0.05"}, {true, true, true}},
      {{"--delay=0.05", "--fault-every", "2"}, {true, true, true}},
      {{"--fault", "delay", "--fault-every", "2", "--delay", "0.05"}, {false, true, false}},
      {{"--fault", "soap", "--fault-every", "2", "--delay", "0.05"}, {false, false, false}},
      {{}, {false, false, false}},
  };
  for (const auto& c : casos) {
    // The printed argument list labels each failure with its case.
    const std::string nome = ::testing::PrintToString(c.argumentos);
    Sandbox s(c.argumentos);
    for (std::size_t chamada = 0; chamada < c.retidas.size(); ++chamada) {
      // The log size is taken before the call, so the substr below holds only the text this call
      // added.
      const auto antes = s.Log().size();
      Chama(s, "ValidarUsuario", kLogin);
      // The line of this call is logged by the time its answer is out.
      std::string linha;
      // Polls for up to 2 seconds (100 tries, 20 ms apart) until new log text appears.
      for (int i = 0; i < 100 && linha.empty(); ++i) {
        linha = s.Log().substr(antes);
        if (linha.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      // A delay of 0.05 seconds is expected to show as "resposta retida 50 ms" on each held call's
      // line.
      EXPECT_EQ(linha.find("resposta retida 50 ms") != std::string::npos, c.retidas[chamada])
          << nome << " call " << chamada + 1 << ": " << linha;
    }
    EXPECT_EQ(s.Encerra(SIGTERM), 0) << nome;
  }
}

TEST(SandboxFalhas, AClientThatGivesUpGetsNothingAndAHeldAnswerDoesNotDelayTheEnd) {
  // 600 seconds is ten minutes; the client stops waiting after 1, and status 0 is expected to mean
  // it got no answer at all.
  Sandbox s({"--fault", "delay", "--delay", "600"});
  const auto r =
      Posta(s, "/sngpc/webservice/sngpc.asmx", Envelope("ValidarUsuario", kLogin), "ValidarUsuario", 1);
  EXPECT_EQ(r.status, 0);
  // Without waking the held answer the process would linger for ten minutes and be killed.
  EXPECT_EQ(s.Encerra(SIGTERM), 0) << s.Log();
}

// A marker is written to a file in a temporary folder and the external-entity case points at that
// file, so finding the marker in any fault body would show an entity was resolved.
TEST(SandboxHostil, RequestsOutsideTheContractGetAClearFault) {
  apoio::DiretorioTemporario dir;
  const auto segredo = dir.Caminho() / "segredo.txt";
  apoio::GravaArquivo(segredo, "MARCA-SECRETA-123");
  const std::string lixo = "isto não é um zip";
  struct Caso {
    std::string nome, corpo, acao, codigo, inicio;
  };
  // Each case gives a label, a body, the operation for the SOAPAction, the expected fault code and
  // the faultstring's start. The external-entity body cuts 21 characters off EnvelopeCru's output,
  // the length of its own XML declaration, because the prolog before it already has one. The
  // expansion case nests four entities eight-fold: a is 10 characters, b 80, c 640, d 5120, and
  // the root holds four d, 20480 characters, yet the fault is on the DTD itself. "UEsDBAo" is
  // seven characters, not a multiple of four. An empty acao is expected to get the
  // missing-SOAPAction fault.
  const std::vector<Caso> casos = {
      {"not XML", "isto nao e XML", "ValidarUsuario", "Client",
       "Requisição inválida: o corpo não é um XML bem formado (linha 1: "},
      {"empty body", "", "ValidarUsuario", "Client", "Requisição inválida: o corpo não é um XML bem formado"},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE s:Envelope [<!ENTITY x SYSTEM \"file://" + segredo.string() +
           "\">]>" +
           EnvelopeCru(
               "<ValidarUsuario xmlns=\"http://tempuri.org/\"><Email>&x;</Email><Senha/></ValidarUsuario>")
               .substr(21),
       "ValidarUsuario", "Client", "Requisição inválida: uma mensagem SOAP não pode conter DTD"},
      {"entity expansion",
       "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
       "\"&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
       "\"&c;&c;&c;&c;&c;&c;&c;&c;\">]><r>&d;&d;&d;&d;</r>",
       "ValidarUsuario", "Client", "Requisição inválida: uma mensagem SOAP não pode conter DTD"},
      {"SOAP 1.2 envelope",
       R"(<Envelope xmlns="http://www.w3.org/2003/05/soap-envelope"><Body><ValidarUsuario xmlns="http://tempuri.org/"/></Body></Envelope>)",
       "ValidarUsuario", "VersionMismatch", "Envelope SOAP 1.2 não é aceito"},
      {"root is not an envelope", "<ValidarUsuario xmlns=\"http://tempuri.org/\"/>", "ValidarUsuario",
       "VersionMismatch",
       "Requisição inválida: o elemento raiz deve ser Envelope no namespace "
       "http://schemas.xmlsoap.org/soap/envelope/; encontrado {http://tempuri.org/}ValidarUsuario."},
      {"envelope without body",
       R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Header/></s:Envelope>)",
       "ValidarUsuario", "Client", "Requisição inválida: o Envelope não tem Body."},
      {"empty body element", EnvelopeCru(""), "ValidarUsuario", "Client",
       "Requisição inválida: o Body está vazio"},
      {"unknown operation", EnvelopeCru("<ApagaTudo xmlns=\"http://tempuri.org/\"/>"), "ApagaTudo", "Client",
       "Operação desconhecida: {http://tempuri.org/}ApagaTudo."},
      {"operation outside the namespace", EnvelopeCru("<ValidarUsuario><Email/><Senha/></ValidarUsuario>"),
       "ValidarUsuario", "Client", "Operação desconhecida: ValidarUsuario."},
      {"missing parameter", Envelope("EnviaArquivoSNGPC", {{"Email", "a"}, {"Senha", "b"}, {"Arq", ""}}),
       "EnviaArquivoSNGPC", "Client", "Parâmetro ausente: HashIdentificacao (operação EnviaArquivoSNGPC)."},
      {"parameter outside the namespace",
       EnvelopeCru(
           "<ValidarUsuario xmlns=\"http://tempuri.org/\"><Email/><Senha xmlns=\"\"/></ValidarUsuario>"),
       "ValidarUsuario", "Client", "Parâmetro ausente: Senha (operação ValidarUsuario)."},
      {"base64 with a foreign character",
       Envelope("EnviaArquivoSNGPC",
                {{"Email", "a"}, {"Senha", "b"}, {"Arq", "UEsDBA==!"}, {"HashIdentificacao", ""}}),
       "EnviaArquivoSNGPC", "Client", "O parâmetro Arq não é Base64 válido."},
      {"base64 cut short",
       Envelope("EnviaArquivoSNGPC",
                {{"Email", "a"}, {"Senha", "b"}, {"Arq", "UEsDBAo"}, {"HashIdentificacao", ""}}),
       "EnviaArquivoSNGPC", "Client", "O parâmetro Arq não é Base64 válido."},
      {"archive that does not open",
       Envelope("EnviaArquivoSNGPC", {{"Email", "demo@farmacia.example"},
                                      {"Senha", "demo123"},
                                      {"Arq", Base64(lixo)},
                                      {"HashIdentificacao", plataforma::Md5Hex(lixo)}}),
       "EnviaArquivoSNGPC", "Client", "O parâmetro Arq não é um arquivo ZIP que se possa abrir ("},
      {"header that must be understood",
       EnvelopeCru("<ValidarUsuario xmlns=\"http://tempuri.org/\"><Email/><Senha/></ValidarUsuario>",
                   "<s:Header><x:Seguranca xmlns:x=\"urn:x\" s:mustUnderstand=\"1\"/></s:Header>"),
       "ValidarUsuario", "MustUnderstand", "O cabeçalho SOAP {urn:x}Seguranca tem mustUnderstand"},
      {"SOAPAction of another operation", Envelope("ValidarUsuario", kLogin), "EnviaArquivoSNGPC", "Client",
       "O cabeçalho SOAPAction (\"http://tempuri.org/EnviaArquivoSNGPC\") não corresponde à operação "
       "ValidarUsuario"},
      {"no SOAPAction", Envelope("ValidarUsuario", kLogin), "", "Client",
       "Falta o cabeçalho HTTP SOAPAction"},
  };
  // One sandbox serves every case in turn, so later cases also show that earlier hostile requests
  // left it answering.
  Sandbox s;
  for (const auto& c : casos) {
    const auto r = Posta(s, "/sngpc/webservice/sngpc.asmx", c.corpo, c.acao);
    EsperaFault(r, c.codigo, c.inicio, c.nome);
    EXPECT_EQ(r.corpo.find("MARCA-SECRETA"), std::string::npos) << c.nome;
  }
  // None of it hurt the service.
  EXPECT_EQ(Resultado(Chama(s, "ValidarUsuario", kLogin)), "Usuário validado com sucesso.");
  EXPECT_EQ(s.Encerra(SIGTERM), 0) << s.Log();
}

// The limit is 65536 bytes, and the envelope holds a 100000-character email, so it exceeds the
// limit whether the length is announced up front or sent in 4096-byte chunks with no length.
TEST(SandboxHostil, BodiesAndMessagesBeyondTheLimitAreRefused) {
  Sandbox s({"--max-body", "65536"});
  const std::string grande = Envelope("ValidarUsuario", {{"Email", std::string(100000, 'a')}, {"Senha", ""}});
  const std::string esperado = "Requisição grande demais: o corpo passa do limite de 65536 bytes.";
  {
    SCOPED_TRACE("announced length");
    EsperaFault(Posta(s, "/sngpc/webservice/sngpc.asmx", grande, "ValidarUsuario"), "Client", esperado,
                "length");
  }
  {
    SCOPED_TRACE("chunked");
    EsperaFault(PostaEmPartes(s, "/sngpc/webservice/sngpc.asmx", grande, "ValidarUsuario", 4096), "Client",
                esperado, "chunked");
  }
  {
    SCOPED_TRACE("archive that inflates beyond the limit");
    // 10 << 20 is 10485760 spaces, which compress to a small archive.
    const std::string bomba = Zip({{"envio.xml", std::string(10 << 20, ' ')}});
    // Staying under 40000 bytes keeps the Base64 of the archive, about 53334 bytes, under the body
    // limit, so the refusal has to come from inflating envio.xml and not from the request size.
    ASSERT_LT(bomba.size(), 40000u);
    // This case is not a fault: the upload is answered and the reason appears in the result text.
    const std::string texto = Resultado(Envia(s, bomba));
    EXPECT_NE(
        texto.find("Motivo: não foi possível descompactar envio.xml: o conteúdo descompactado passa de 65536 "
                   "bytes"),
        std::string::npos)
        << texto;
  }
  EXPECT_EQ(Resultado(Chama(s, "ValidarUsuario", kLogin)), "Usuário validado com sucesso.");
  EXPECT_EQ(s.Encerra(SIGTERM), 0) << s.Log();
}
