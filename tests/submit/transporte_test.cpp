// The connection under the calls: failures, reuse, limits, and answers that try
// to make the program read something else.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "VersaoProjeto.h"
#include "platform/Http.h"
#include "submit/Opcoes.h"
#include "submit/sngpc.h"
#include "support/AmbienteTemporario.h"
#include "support/Apoio.h"
#include "support/ServidorSoap.h"

namespace {

#ifdef _WIN32
void IniciaSoquetes() {
  static const bool iniciado = [] {
    WSADATA wsa;
    return WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
  }();
  (void)iniciado;
}
#else
void IniciaSoquetes() {}
#endif

// A port on 127.0.0.1 that nothing listens on.
int PortaFechada() {
#ifdef _WIN32
  IniciaSoquetes();
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  int tamanho;
#else
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  socklen_t tamanho;
#endif
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  tamanho = sizeof endereco;
  ::bind(s, reinterpret_cast<sockaddr*>(&endereco), tamanho);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
#ifdef _WIN32
  ::closesocket(s);
#else
  ::close(s);
#endif
  return ntohs(endereco.sin_port);
}

constexpr std::size_t kBloco = 1 << 16;

// An answer one byte over the limit, announced with its length or sent in chunks.
apoio::RespostaPreparada RespostaGrande(bool emPartes) {
  apoio::RespostaPreparada r;
  const std::size_t total = plataforma::TOpcoesHttp{}.limiteResposta + 1;
  r.tipoConteudo = "text/xml";
  if (!emPartes) r.tamanho = total;
  r.parte = [total](std::size_t deslocamento) -> std::optional<std::string> {
    if (deslocamento >= total) return std::nullopt;
    return std::string(std::min(kBloco, total - deslocamento), ' ');
  };
  return r;
}

TEST(Transporte, ARefusedConnectionSaysUrlAndAction) {
  const std::string url =
      "http://127.0.0.1:" + std::to_string(PortaFechada()) + "/sngpc/webservice/sngpc.asmx";
  try {
    CriaClienteSNGPC(false, url)->EnviaArquivoSNGPC("e", "s", "zip", "h");
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    const std::string mensagem = e.what();
    const std::string fim = " - URL:" + url + " - SOAPAction:http://tempuri.org/EnviaArquivoSNGPC";
    ASSERT_GT(mensagem.size(), fim.size()) << mensagem;
    EXPECT_EQ(mensagem.substr(mensagem.size() - fim.size()), fim);
    const std::string causa = mensagem.substr(0, mensagem.size() - fim.size());
    EXPECT_FALSE(causa.empty());
    EXPECT_EQ(causa.find_first_of("\r\n"), std::string::npos) << causa;
  }
}

#ifdef _WIN32
using Soquete = SOCKET;
void FechaSoquete(SOCKET s) {
  ::closesocket(s);
}
#else
using Soquete = int;
void FechaSoquete(int s) {
  ::close(s);
}
#endif

// A server on 127.0.0.1 that reads one request, sends `bytes` (perhaps nothing)
// and closes the connection, as a service that falls over mid-call does.
class ServidorQueDesliga {
 public:
  explicit ServidorQueDesliga(std::string bytes) : bytes_(std::move(bytes)) {
    IniciaSoquetes();
    escuta_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
#ifdef _WIN32
    int tamanho = sizeof endereco;
#else
    socklen_t tamanho = sizeof endereco;
#endif
    ::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), tamanho);
    ::listen(escuta_, 1);
    ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    porta_ = ntohs(endereco.sin_port);
    linha_ = std::thread([this] { Atende(); });
  }
  ~ServidorQueDesliga() {
    linha_.join();
    FechaSoquete(escuta_);
  }
  ServidorQueDesliga(const ServidorQueDesliga&) = delete;
  ServidorQueDesliga& operator=(const ServidorQueDesliga&) = delete;

  std::string Url() const {
    return "http://127.0.0.1:" + std::to_string(porta_) + "/sngpc/webservice/sngpc.asmx";
  }

 private:
  void Atende() {
    const Soquete c = ::accept(escuta_, nullptr, nullptr);
    std::string pedido;
    char bloco[4096];
    // Headers, then the body the Content-Length announces.
    for (;;) {
      const auto n = ::recv(c, bloco, sizeof bloco, 0);
      if (n <= 0) break;
      pedido.append(bloco, static_cast<std::size_t>(n));
      const auto fim = pedido.find("\r\n\r\n");
      const auto campo = pedido.find("Content-Length: ");
      if (fim != std::string::npos && campo != std::string::npos &&
          pedido.size() >= fim + 4 + std::stoul(pedido.substr(campo + 16)))
        break;
    }
    if (!bytes_.empty()) ::send(c, bytes_.data(), static_cast<int>(bytes_.size()), 0);
    FechaSoquete(c);
  }

  std::string bytes_;
  Soquete escuta_;
  int porta_ = 0;
  std::thread linha_;
};

// Whatever the connection did, a call that got no whole answer is a transport
// failure, never an answer read from what little arrived.
TEST(Transporte, ADroppedConnectionIsATransportFailure) {
  const std::string cabecalhos =
      "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: 400\r\n\r\n";
  for (const std::string& bytes :
       {std::string(), std::string("HTTP/1.1 200"), cabecalhos,
        cabecalhos + apoio::RespostaOperacao("EnviaArquivoSNGPC", "ok").substr(0, 60)}) {
    ServidorQueDesliga servidor(bytes);
    try {
      CriaClienteSNGPC(false, servidor.Url())->EnviaArquivoSNGPC("e", "s", "zip", "h");
      ADD_FAILURE() << "no failure for: " << bytes;
    } catch (const std::runtime_error& e) {
      const std::string mensagem = e.what();
      const std::string fim =
          " - URL:" + servidor.Url() + " - SOAPAction:http://tempuri.org/EnviaArquivoSNGPC";
      EXPECT_TRUE(mensagem.ends_with(fim)) << bytes << " gave: " << mensagem;
    }
  }
}

TEST(Transporte, TheConnectionIsReusedUntilAFailure) {
  apoio::ServidorSoap servidor;
  std::atomic<int> pedidos{0};
  servidor.Responde([&pedidos](const apoio::PedidoRecebido&) {
    if (++pedidos == 3) return RespostaGrande(false);
    return apoio::RespostaPreparada{200, "text/xml", apoio::RespostaOperacao("ValidarUsuario", "ok")};
  });
  const sngpcSoapRef cliente = CriaClienteSNGPC(false, servidor.Url());
  EXPECT_EQ(cliente->ValidarUsuario("e", "s"), "ok");
  EXPECT_EQ(cliente->ValidarUsuario("e", "s"), "ok");
  EXPECT_THROW(cliente->ValidarUsuario("e", "s"), std::runtime_error);
  EXPECT_EQ(cliente->ValidarUsuario("e", "s"), "ok");
  const auto recebidos = servidor.Pedidos();
  ASSERT_EQ(recebidos.size(), 4u);
  EXPECT_EQ(recebidos[0].portaRemota, recebidos[1].portaRemota) << "same connection";
  EXPECT_EQ(recebidos[1].portaRemota, recebidos[2].portaRemota);
#ifndef _WIN32
  // WinINet keeps its own pool of connections: it may read a refused answer to
  // its end and hand the same connection to the next request.
  EXPECT_NE(recebidos[2].portaRemota, recebidos[3].portaRemota) << "a new connection after the failure";
#endif
}

TEST(Transporte, TheCallersTransportOutlivesTheClient) {
  apoio::ServidorSoap servidor;
  servidor.Responde({200, "text/xml", apoio::RespostaOperacao("ValidarUsuario", "ok")});
  auto transporte = std::make_shared<plataforma::TClienteHttp>();
  CriaClienteSNGPC(false, servidor.Url(), transporte)->ValidarUsuario("e", "s");
  EXPECT_EQ(transporte.use_count(), 1);
  EXPECT_EQ(CriaClienteSNGPC(false, servidor.Url(), transporte)->ValidarUsuario("e", "s"), "ok");
  const auto recebidos = servidor.Pedidos();
  ASSERT_EQ(recebidos.size(), 2u);
  EXPECT_EQ(recebidos[0].portaRemota, recebidos[1].portaRemota);
}

TEST(Transporte, AnAnswerTooLargeIsRefused) {
  for (const bool emPartes : {false, true}) {
    SCOPED_TRACE(emPartes ? "chunked" : "Content-Length");
    apoio::ServidorSoap servidor;
    servidor.Responde(RespostaGrande(emPartes));
    try {
      CriaClienteSNGPC(false, servidor.Url())->ValidarUsuario("e", "s");
      FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()),
                "A resposta do servidor excede o limite de 64 MiB. - URL:" + servidor.Url() +
                    " - SOAPAction:http://tempuri.org/ValidarUsuario");
    }
  }
}

// Neither a file nor the network may be read because an answer names them.
TEST(Transporte, TheAnswerReadsNoExternalEntities) {
  apoio::DiretorioTemporario dir;
  apoio::GravaArquivo(dir.Caminho() / "segredo.txt", "SEGREDO");
  apoio::GravaArquivo(dir.Caminho() / "externo.dtd", "<!ENTITY lida \"DTD-LIDA\">");
  const std::string arquivo = "file://" + (dir.Caminho() / "segredo.txt").string();
  const std::string dtd = "file://" + (dir.Caminho() / "externo.dtd").string();
  apoio::ServidorSoap servidor;
  const std::string rede = servidor.Url("/externo");
  // Each names something outside the answer; every entity it may define is used.
  const std::pair<std::string, std::string> casos[] = {
      {"<!DOCTYPE soap:Envelope [<!ENTITY x SYSTEM \"" + arquivo + "\">]>", "[&x;]"},
      {"<!DOCTYPE soap:Envelope [<!ENTITY % p SYSTEM \"" + dtd + "\"> %p;]>", "[&lida;]"},
      {"<!DOCTYPE soap:Envelope SYSTEM \"" + dtd + "\">", "[&lida;]"},
      {"<!DOCTYPE soap:Envelope [<!ENTITY x SYSTEM \"" + rede + "/entidade\"><!ENTITY % q SYSTEM \"" + rede +
           "/dtd\"> %q;]>",
       "[&x;][&lida;]"},
  };
  for (const auto& [doctype, texto] : casos) {
    const std::string corpo =
        apoio::ComPrologo(doctype, apoio::EnvelopeSoap("<R><Result>" + texto + "</Result></R>"));
    SCOPED_TRACE(corpo);
    servidor.Responde([&corpo](const apoio::PedidoRecebido& p) {
      if (p.metodo == "POST") return apoio::RespostaPreparada{200, "text/xml", corpo};
      const bool declaracoes = p.caminho.ends_with("dtd");
      return apoio::RespostaPreparada{200, "text/xml", declaracoes ? "<!ENTITY lida \"REDE\">" : "REDE"};
    });
    std::string resultado;
    try {
      resultado = CriaClienteSNGPC(false, servidor.Url())->ValidarUsuario("e", "s");
    } catch (const std::runtime_error& e) {
      resultado = e.what();
    }
    EXPECT_EQ(resultado.find("SEGREDO"), std::string::npos) << resultado;
    EXPECT_EQ(resultado.find("DTD-LIDA"), std::string::npos) << resultado;
    EXPECT_EQ(resultado.find("REDE"), std::string::npos) << resultado;
  }
  for (const auto& p : servidor.Pedidos()) EXPECT_EQ(p.metodo, "POST") << p.caminho;
}

}  // namespace

// Time-outs and the user agent are the program's choice, handed to the transport
// (the settings replace the time-outs: tests/app/opcoes_test.cpp).
TEST(Transporte, DefaultOptionsBoundEveryCall) {
  const plataforma::TOpcoesHttp o = submissao::OpcoesHttpPadrao();
  EXPECT_EQ(o.segundosConexao, 60);
  EXPECT_EQ(o.segundosInatividade, 300);
  EXPECT_EQ(o.segundosPrazoTotal, 1800) << "a client made without options still has a deadline";
  // The same number as `tramaldo --version`.
  EXPECT_EQ(o.agenteUsuario, "Tramaldo/" TRAMALDO_VERSAO_TEXTO);
}
