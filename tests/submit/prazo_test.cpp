// The overall deadline of a call, and what a call tells about where it stopped.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/Http.h"
#include "submit/Opcoes.h"
#include "submit/sngpc.h"
#include "support/AmbienteTemporario.h"
#include "support/ServidorSoap.h"

namespace {

// One byte of a well-formed answer every half second, for ever.
apoio::RespostaPreparada AosPoucos() {
  apoio::RespostaPreparada r;
  r.tipoConteudo = "text/xml";
  // parte is called with the offset reached so far. It sends "<" first and then spaces, each after
  // half a second, so the body never completes or becomes malformed and only a limit on the whole
  // call can end it.
  r.parte = [](std::size_t deslocamento) -> std::optional<std::string> {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return deslocamento == 0 ? "<" : " ";
  };
  return r;
}

TEST(Prazo, ADribbledAnswerEndsAtTheOverallDeadline) {
  plataforma::TOpcoesHttp opcoes = submissao::OpcoesHttpPadrao();
  // The overall deadline is lowered to 2 seconds, although a byte keeps arriving every half
  // second.
  opcoes.segundosPrazoTotal = 2;
  apoio::ServidorSoap servidor;
  servidor.Responde(AosPoucos());
  submissao::TRelatoChamada relato;
  const auto inicio = std::chrono::steady_clock::now();
  try {
    CriaClienteSNGPC(false, servidor.Url(), std::make_shared<plataforma::TClienteHttp>(opcoes), &relato)
        ->EnviaArquivoSNGPC("e", "s", "zip", "h");
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    const std::string mensagem = e.what();
    // The message starts with the deadline text and must also carry the URL and SOAPAction of the
    // call.
    EXPECT_EQ(mensagem.rfind("O prazo total de 2 segundos para a chamada ao servi\xC3\xA7o se esgotou (", 0),
              0u)
        << mensagem;
    EXPECT_NE(
        mensagem.find(" - URL:" + servidor.Url() + " - SOAPAction:http://tempuri.org/EnviaArquivoSNGPC"),
        std::string::npos);
  }
  const auto duracao = std::chrono::steady_clock::now() - inicio;
  // At least about 2 seconds shows the deadline was not cut short, and under 10 shows it actually
  // fired.
  EXPECT_GE(duracao, std::chrono::milliseconds(1900));
  EXPECT_LT(duracao, std::chrono::seconds(10));
  // The request went out whole, and the call stopped while reading the response.
  EXPECT_EQ(relato.etapa, "resposta");
  EXPECT_TRUE(relato.pedidoCompleto);
  EXPECT_EQ(relato.operacao, "EnviaArquivoSNGPC");
}

// A port on 127.0.0.1 that nothing listens on.
int PortaFechada() {
  // Binding to port 0 lets the system choose a free port, which getsockname reports. Closing the
  // socket then leaves that port with no listener.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t tamanho = sizeof endereco;
  ::bind(s, reinterpret_cast<sockaddr*>(&endereco), tamanho);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
  ::close(s);
  return ntohs(endereco.sin_port);
}

TEST(Prazo, TheReportSaysWhereTheCallStopped) {
  apoio::ServidorSoap servidor;
  struct Caso {
    std::string nome;
    apoio::RespostaPreparada resposta;
    std::string etapa;
    int status;
  };
  const std::string falha =
      apoio::EnvelopeSoap("<soap:Fault><faultstring>n\xC3\xA3o</faultstring></soap:Fault>");
  const std::vector<Caso> casos = {
      {"resposta comum", {200, "text/xml", apoio::RespostaOperacao("ValidarUsuario", "ok")}, "", 200},
      {"falha SOAP", {500, "text/xml", falha}, "servico", 500},
      {"status de erro", {503, "text/plain", "fora"}, "servico", 503},
      {"resposta ilegível", {200, "text/xml", "<a>"}, "resposta", 200},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // The same server is reused, with a new prepared answer for each case.
    servidor.Responde(c.resposta);
    submissao::TRelatoChamada relato;
    try {
      // Only the report is checked here, so any failure is swallowed.
      CriaClienteSNGPC(false, servidor.Url(), nullptr, &relato)->ValidarUsuario("e", "s");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(relato.etapa, c.etapa);
    EXPECT_EQ(relato.statusHttp, c.status);
    EXPECT_TRUE(relato.pedidoCompleto);
    EXPECT_EQ(relato.endereco, servidor.Url());
  }
  submissao::TRelatoChamada relato;
  // The connection is refused, so nothing was sent: the stage is conexao, there is no status, and
  // the request is incomplete.
  const std::string fechada = "http://127.0.0.1:" + std::to_string(PortaFechada()) + "/x";
  EXPECT_THROW(CriaClienteSNGPC(false, fechada, nullptr, &relato)->ValidarUsuario("e", "s"),
               std::runtime_error);
  EXPECT_EQ(relato.etapa, "conexao");
  EXPECT_FALSE(relato.pedidoCompleto);
  EXPECT_EQ(relato.statusHttp, 0);
}

}  // namespace
