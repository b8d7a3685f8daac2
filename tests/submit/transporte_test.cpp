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
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VersaoProjeto.h"
#include "platform/Http.h"
#include "submit/Opcoes.h"
#include "submit/Rest.h"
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

// A socket listening on a free port of 127.0.0.1; `porta` gets the port.
Soquete EscutaLocal(int fila, int& porta) {
  IniciaSoquetes();
  const Soquete escuta = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
#ifdef _WIN32
  int tamanho = sizeof endereco;
#else
  socklen_t tamanho = sizeof endereco;
#endif
  ::bind(escuta, reinterpret_cast<sockaddr*>(&endereco), tamanho);
  ::listen(escuta, fila);
  ::getsockname(escuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
  porta = ntohs(endereco.sin_port);
  return escuta;
}

// A server on 127.0.0.1 that reads one request, sends `bytes` (perhaps nothing)
// and closes the connection, as a service that falls over mid-call does.
class ServidorQueDesliga {
 public:
  explicit ServidorQueDesliga(std::string bytes) : bytes_(std::move(bytes)) {
    escuta_ = EscutaLocal(1, porta_);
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

// A raw HTTP/1.1 server on 127.0.0.1 that follows a script for each request:
// how much of the body to read, what to send back, whether to hang up. Each
// connection is served on its own thread and numbered in accept order.
class ServidorRoteirizado {
 public:
  struct Acao {
    std::size_t lerDoCorpo = SIZE_MAX;  // bytes of the body read before acting
    std::string resposta;               // sent as it stands; nothing when empty
    bool fecha = false;                 // hang up after the answer (or without one)
  };
  struct Pedido {
    int conexao = 0;
    std::string caminho;
    std::size_t anunciado = 0;  // Content-Length
    std::size_t lido = 0;       // of the body, before the action
  };
  using Roteiro = std::function<Acao(const std::string& caminho)>;

  explicit ServidorRoteirizado(Roteiro roteiro) : roteiro_(std::move(roteiro)) {
    escuta_ = EscutaLocal(8, porta_);
    aceita_ = std::thread([this] { Aceita(); });
  }
  ~ServidorRoteirizado() {
    parar_ = true;
    // A connection of our own wakes the accept loop; hanging up ours ends the readers.
    const Soquete s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = htons(static_cast<std::uint16_t>(porta_));
    ::connect(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    FechaSoquete(s);
    aceita_.join();
    {
      std::lock_guard<std::mutex> trava(mutex_);
      for (const Soquete c : abertos_)
        if (c != kFechado) ::shutdown(c, 2);
    }
    for (std::thread& t : atendentes_) t.join();
    for (const Soquete c : abertos_)
      if (c != kFechado) FechaSoquete(c);
    FechaSoquete(escuta_);
  }
  ServidorRoteirizado(const ServidorRoteirizado&) = delete;
  ServidorRoteirizado& operator=(const ServidorRoteirizado&) = delete;

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(porta_); }
  std::vector<Pedido> Pedidos() const {
    std::lock_guard<std::mutex> trava(mutex_);
    return pedidos_;
  }

 private:
  void Aceita() {
    for (int n = 1;; ++n) {
      const Soquete c = ::accept(escuta_, nullptr, nullptr);
      if (parar_) {
        FechaSoquete(c);
        return;
      }
      std::lock_guard<std::mutex> trava(mutex_);
      abertos_.push_back(c);
      atendentes_.emplace_back([this, c, n] { Atende(c, n); });
    }
  }

  void Atende(Soquete c, int conexao) {
    std::string dados;
    char bloco[1 << 16];
    const auto recebe = [&] {
      const auto n = ::recv(c, bloco, sizeof bloco, 0);
      if (n <= 0) return false;
      dados.append(bloco, static_cast<std::size_t>(n));
      return true;
    };
    for (;;) {
      std::size_t fim;
      while ((fim = dados.find("\r\n\r\n")) == std::string::npos)
        if (!recebe()) return;
      const std::string cabeca = dados.substr(0, fim);
      dados.erase(0, fim + 4);
      Pedido pedido;
      pedido.conexao = conexao;
      const auto espaco = cabeca.find(' ');
      pedido.caminho = cabeca.substr(espaco + 1, cabeca.find(' ', espaco + 1) - espaco - 1);
      if (const auto campo = cabeca.find("Content-Length: "); campo != std::string::npos)
        pedido.anunciado = std::stoul(cabeca.substr(campo + 16));
      const Acao acao = roteiro_(pedido.caminho);
      const std::size_t alvo = std::min(acao.lerDoCorpo, pedido.anunciado);
      while (dados.size() < alvo)
        if (!recebe()) break;
      pedido.lido = std::min(alvo, dados.size());
      dados.erase(0, pedido.lido);
      {
        std::lock_guard<std::mutex> trava(mutex_);
        pedidos_.push_back(pedido);
      }
      // As HTTP/1.1 asks of a server when the client says so; the answer says
      // it too, or a client's pool may hand the closed connection to its next request.
      const bool pedeFecho = cabeca.find("\r\nConnection: close") != std::string::npos;
      std::string resposta = acao.resposta;
      if (pedeFecho && !resposta.empty()) resposta.insert(resposta.find("\r\n") + 2, "Connection: close\r\n");
      if (!resposta.empty()) ::send(c, resposta.data(), static_cast<int>(resposta.size()), 0);
      if (acao.fecha || pedeFecho) {
        // Closed with bytes unread, the connection is reset, as when a server falls over.
        std::lock_guard<std::mutex> trava(mutex_);
        std::replace(abertos_.begin(), abertos_.end(), c, kFechado);
        FechaSoquete(c);
        return;
      }
    }
  }

#ifdef _WIN32
  static constexpr Soquete kFechado = INVALID_SOCKET;
#else
  static constexpr Soquete kFechado = -1;
#endif
  Roteiro roteiro_;
  Soquete escuta_;
  int porta_ = 0;
  std::atomic<bool> parar_{false};
  std::thread aceita_;
  mutable std::mutex mutex_;
  std::vector<Soquete> abertos_;
  std::vector<std::thread> atendentes_;
  std::vector<Pedido> pedidos_;
};

std::string RespostaHttp(std::string_view tipo, std::string_view corpo) {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(tipo) +
         "\r\nContent-Length: " + std::to_string(corpo.size()) + "\r\n\r\n" + std::string(corpo);
}

// Whether the request went out whole is the transport's own count of the bytes
// it handed over, whatever the library says went wrong afterwards: an upload
// the server read whole and then dropped is "sent" (the caller must not resend
// it), and it is never sent twice.
TEST(Transporte, AnUploadReadWholeAndDroppedIsReportedSentAndNotRepeated) {
  apoio::DiretorioTemporario dir;
  constexpr std::size_t kPequeno = 1000;
  // Far more than the sockets on both sides can buffer.
  constexpr std::size_t kGrande = std::size_t{48} << 20;
  apoio::GravaArquivo("pequeno.zip", std::string(kPequeno, 'z'));
  apoio::GravaArquivo("grande.zip", std::string(kGrande, 'z'));
  struct Caso {
    std::string nome;
    bool rest;
    std::size_t tamanho;
    std::size_t lerDoCorpo;  // of the upload, before the server hangs up
    bool completo;
  };
  const Caso casos[] = {
      {"REST upload after the token", true, kPequeno, SIZE_MAX, true},
      {"SOAP call on a connection kept from the call before", false, kPequeno, SIZE_MAX, true},
      {"REST upload cut short", true, kGrande, 1 << 16, false},
      {"SOAP call cut short", false, kGrande, 1 << 16, false},
  };
  const std::string kEnvio = "/v1/FileXml/EnviarArquivoXmlSNGPC";
  const std::string kSoap = "/sngpc/webservice/sngpc.asmx";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    std::atomic<int> chamadasSoap{0};
    ServidorRoteirizado servidor([&](const std::string& caminho) {
      ServidorRoteirizado::Acao acao;
      if (caminho == "/v1/Authentication/GetToken") {
        acao.resposta = RespostaHttp("application/json", "\"tok\"");
      } else if (caminho == kSoap && ++chamadasSoap == 1) {
        acao.resposta = RespostaHttp("text/xml", apoio::RespostaOperacao("ValidarUsuario", "ok"));
      } else {
        acao.lerDoCorpo = c.lerDoCorpo;
        acao.fecha = true;
      }
      return acao;
    });
    const submissao::TArquivoEnviado arquivo{c.tamanho == kPequeno ? "pequeno.zip" : "grande.zip", c.tamanho};
    submissao::TRelatoChamada relato;
    std::string caminho;
    try {
      if (c.rest) {
        caminho = kEnvio;
        submissao::TClienteRest(servidor.Base(), nullptr, &relato)
            .EnviaArquivo("e", "s", arquivo, submissao::TFormaCorpoRest::JsonBase64Zip);
      } else {
        caminho = kSoap;
        const sngpcSoapRef cliente = CriaClienteSNGPC(false, servidor.Base() + kSoap, nullptr, &relato);
        EXPECT_EQ(cliente->ValidarUsuario("e", "s"), "ok");
        cliente->EnviaArquivoSNGPC("e", "s", arquivo, "h");
      }
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      SCOPED_TRACE(e.what());
      EXPECT_EQ(relato.pedidoCompleto, c.completo);
      EXPECT_EQ(relato.etapa, c.completo ? "resposta" : "envio");
    }
    const auto pedidos = servidor.Pedidos();
    const auto envios = std::count_if(pedidos.begin(), pedidos.end(),
                                      [&](const auto& p) { return p.caminho == caminho && p.anunciado > 0; });
    EXPECT_EQ(envios, c.rest ? 1 : 2) << "the upload went out once";
    if (c.completo) {
      EXPECT_EQ(pedidos.back().lido, pedidos.back().anunciado);
    }
    if (c.rest) {
      ASSERT_EQ(pedidos.size(), 2u);
      EXPECT_NE(pedidos[0].conexao, pedidos[1].conexao) << "the upload has a connection of its own";
    } else {
      ASSERT_EQ(pedidos.size(), 2u);
      EXPECT_EQ(pedidos[0].conexao, pedidos[1].conexao) << "the SOAP client keeps its connection";
    }
  }
}

#ifndef _WIN32
// The program's full path when some folder of PATH holds it; empty otherwise.
std::string NoPath(const std::string& programa) {
  const char* path = std::getenv("PATH");
  std::string_view resto = path ? path : "";
  while (!resto.empty()) {
    const auto fim = resto.find(':');
    const std::filesystem::path candidato = std::filesystem::path(resto.substr(0, fim)) / programa;
    if (::access(candidato.c_str(), X_OK) == 0) return candidato.string();
    resto.remove_prefix(fim == std::string_view::npos ? resto.size() : fim + 1);
  }
  return {};
}

constexpr const char* kConexaoInterrompida = "TRAMALDO_TESTE_CONEXAO_INTERROMPIDA";

// Run by the next test under strace, which fails the first connect() calls with
// EINTR; the variable says how the call must end.
TEST(Transporte, CallUnderInterruptedConnects) {
  const char* esperado = std::getenv(kConexaoInterrompida);
  if (!esperado) GTEST_SKIP() << "only under AConnectInterruptedBeforeSendingIsTriedAgain";
  apoio::ServidorSoap servidor;
  servidor.Responde({200, "text/xml", apoio::RespostaOperacao("ValidarUsuario", "ok")});
  submissao::TRelatoChamada relato;
  try {
    EXPECT_EQ(CriaClienteSNGPC(false, servidor.Url(), nullptr, &relato)->ValidarUsuario("e", "s"), "ok");
    EXPECT_STREQ(esperado, "ok");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(esperado, "falha") << e.what();
    EXPECT_EQ(relato.etapa, "conexao");
    EXPECT_FALSE(relato.pedidoCompleto);
  }
  EXPECT_EQ(servidor.Pedidos().size(), std::string(esperado) == "ok" ? 1u : 0u);
}

// A connect() interrupted by a signal sent nothing: the connection is tried
// again, a few times, never for ever.
TEST(Transporte, AConnectInterruptedBeforeSendingIsTriedAgain) {
  const std::string strace = NoPath("strace");
  if (strace.empty() || apoio::Executa(strace, {"-o", "/dev/null", "/bin/true"}).status != 0)
    GTEST_SKIP() << "strace cannot trace here";
  const std::string eu = std::filesystem::read_symlink("/proc/self/exe").string();
  const char* const opcoesAsan = std::getenv("ASAN_OPTIONS");
  const std::string asan = opcoesAsan ? opcoesAsan : "";
  const std::pair<std::string, std::string> casos[] = {{"1", "ok"}, {"1..2", "ok"}, {"1..3", "falha"}};
  for (const auto& [vezes, esperado] : casos) {
    const apoio::ResultadoProcesso r =
        apoio::Executa(strace,
                       {"-f", "-qq", "-o", "/dev/null", "-e", "trace=connect", "-e",
                        "inject=connect:error=EINTR:when=" + vezes, eu,
                        "--gtest_filter=Transporte.CallUnderInterruptedConnects"},
                       {std::string(kConexaoInterrompida) + "=" + esperado,
                        // LeakSanitizer cannot work under a tracer; the rest of a sanitizer build can.
                        "ASAN_OPTIONS=" + asan + ":detect_leaks=0"});
    EXPECT_EQ(r.status, 0) << vezes << " interrupted:\n" << r.saida << r.erros;
  }
}
#endif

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
