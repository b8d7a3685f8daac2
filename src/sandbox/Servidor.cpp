/*
 * Serves the SOAP and REST endpoints over cpp-httplib. The constructor registers handlers for both
 * SOAP paths and for the REST token, upload and query paths, and all of them forward to Impl. POST
 * handlers first read the body through LeCorpo with a size cap. AplicaFalha may then replace or
 * hold back the answer according to the fault options before TServico or TServicoRest builds it,
 * and every outcome is logged as one line through Registra. Callers bind with Liga, which also
 * fixes Base, then block in Escuta; Para, called from another thread, releases held answers and
 * stops the server.
 */
#include "sandbox/Servidor.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

#include "platform/Relogio.h"
#include "platform/Texto.h"
#include "sandbox/Rest.h"
#include "sandbox/Xml.h"

namespace sandbox {

namespace {

constexpr const char* kTipoXml = "text/xml; charset=utf-8";
// What is still read, and thrown away, of a body beyond the limit: a client
// that is still sending would otherwise get a reset connection instead of the
// fault that says why.
constexpr std::size_t kDescarteMaximo = std::size_t{16} << 20;
// Longest silence of a client in the middle of its request.
constexpr time_t kSilencioMaximoSegundos = 2;
// Size of the pool installed through new_task_queue; together with the read timeout it bounds how
// long slow clients can occupy workers.
constexpr std::size_t kTrabalhadores = 32;

// Any query key equal to "wsdl" without regard to case counts, whatever its value, so both ?WSDL
// and ?wsdl=1 ask for the description.
bool PedeDescricao(const httplib::Request& req) {
  for (const auto& [chave, valor] : req.params)
    if (plataforma::IgualSemCaixa(chave, "wsdl")) return true;
  return false;
}

// A Host header fit to be written into the description, or nothing.
bool HostAceitavel(const std::string& host) {
  // Only letters, digits and . - : [ ] are let through, so the header cannot bring quotes, slashes
  // or markup into the description or the page; anything else falls back to base.
  if (host.empty() || host.size() > 255) return false;
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' && c != '[' &&
        c != ']')
      return false;
  return true;
}

// Used by the error handler for statuses that reach it without a body; any status not listed reads
// "Error".
const char* TextoStatus(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 414:
      return "URI Too Long";
    case 413:
      return "Payload Too Large";
    case 415:
      return "Unsupported Media Type";
    default:
      return "Error";
  }
}

// cpp-httplib takes route patterns as regular expressions; only dots are escaped, so each dot in a
// path matches a literal dot instead of any character.
std::string Padrao(std::string_view caminho) {
  std::string p;
  for (char c : caminho) {
    if (c == '.') p += '\\';
    p += c;
  }
  return p;
}

}  // namespace

struct TServidor::Impl {
  // The REST service shares the same options and TServico, so both protocols see the same accounts
  // and the same store.
  Impl(const TOpcoes& o, const TServico& s) : opcoes(o), servico(s), rest(o, s) {}

  // A status of 0 is logged as "-", which LeCorpo uses for its body-size note written before any
  // answer exists.
  void Registra(const httplib::Request& req, int status, const std::string& resumo) {
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict on
    // `"[" + std::string(...)`.
    std::string linha = "[";
    linha.append(plataforma::DataHoraIsoAgora()).append("] ").append(req.remote_addr).append(" ");
    linha.append(req.method).append(" ").append(req.path).append(PedeDescricao(req) ? "?WSDL" : "");
    linha.append(" ").append(status ? std::to_string(status) : std::string("-")).append(" ").append(resumo);
    // Echoed values must not forge a second log line.
    for (char& c : linha)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    linha += '\n';
    // The lock covers only the write, so lines from concurrent workers never interleave.
    std::lock_guard trava(travaLog);
    std::fputs(linha.c_str(), stderr);
    std::fflush(stderr);
  }

  void Fault(httplib::Response& res, const std::string& codigo, const std::string& mensagem) {
    // A SOAP 1.1 fault always travels with HTTP 500, even when its code is Client.
    res.status = 500;
    res.set_content(FaultSoap(codigo, mensagem), kTipoXml);
  }

  void AtendeGet(const httplib::Request& req, httplib::Response& res, std::string_view caminho) {
    const std::string host = req.get_header_value("Host");
    // The client's own Host is preferred so the description points where the client actually
    // reached the server; base from Liga is the fallback.
    const std::string endereco = (HostAceitavel(host) ? "http://" + host : base) + std::string(caminho);
    if (PedeDescricao(req)) {
      res.set_content(DescricaoServico(endereco), kTipoXml);
      Registra(req, 200, "descrição do serviço");
      return;
    }
    res.set_content(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>sngpc</title></head><body>"
        "<h1>sngpc (tramaldo-sandbox)</h1><p>Serviço SOAP 1.1. Descrição: <a href=\"" +
            EscapaXml(endereco) + "?WSDL\">" + EscapaXml(endereco) + "?WSDL</a></p></body></html>",
        "text/html; charset=utf-8");
    Registra(req, 200, "página do serviço");
  }

  // Holds the answer back for --delay, or until the server stops.
  void Retem(std::string& nota) {
    std::unique_lock trava(travaParada);
    // The predicate makes Para end the wait early, and an atrasoMs of 0 returns at once; the note
    // states the configured delay even when the wait was cut short.
    paradaPedida.wait_for(trava, std::chrono::milliseconds(opcoes.atrasoMs), [this] { return parando; });
    nota = " (resposta retida " + std::to_string(opcoes.atrasoMs) + " ms)";
  }

  // True when this call gets the chosen fault instead of its answer (the delay
  // mode only holds the answer back).
  bool AplicaFalha(const httplib::Request& req, httplib::Response& res, std::string& nota, bool api = false) {
    // One counter is shared by SOAP and REST calls; with cada 3, calls 3, 6 and 9 get the fault,
    // and the counter still advances in the delay-on-every-call mode.
    const unsigned long n = ++chamadas;
    if (opcoes.atrasoEmTodas) {
      Retem(nota);
      return false;
    }
    // The modulo relies on cada being nonzero whenever a fault mode is set.
    if (opcoes.falha == TModoFalha::Nenhuma || n % opcoes.cada != 0) return false;
    switch (opcoes.falha) {
      case TModoFalha::Soap:
        // REST clients get plain text instead of a SOAP envelope, which they would not parse.
        if (api) {
          res.status = 500;
          res.set_content(
              "Falha simulada pelo tramaldo-sandbox (--fault soap): o servidor não pôde processar a "
              "requisição.",
              "text/plain; charset=utf-8");
          Registra(req, res.status, "falha simulada: HTTP 500");
          return true;
        }
        Fault(res, "Server",
              "Falha simulada pelo tramaldo-sandbox (--fault soap): o servidor não pôde processar a "
              "requisição.");
        Registra(req, res.status, "falha simulada: SOAP Fault");
        return true;
      case TModoFalha::Http503:
        res.status = 503;
        res.set_header("Retry-After", "30");
        res.set_content("Serviço indisponível (falha simulada pelo tramaldo-sandbox, --fault 503).\n",
                        "text/plain; charset=utf-8");
        Registra(req, res.status, "falha simulada: HTTP 503");
        return true;
      case TModoFalha::Html:
        // Status 200 with an HTML body, so only a client that checks the content notices the
        // failure.
        res.status = 200;
        res.set_content(
            "<!DOCTYPE html><html><head><title>Sistema em manutenção</title></head><body>"
            "<h1>Sistema em manutenção</h1><p>Falha simulada pelo tramaldo-sandbox (--fault html).</p>"
            "</body></html>",
            "text/html");
        Registra(req, res.status, "falha simulada: página HTML");
        return true;
      case TModoFalha::Atraso:
        // Unlike the other modes, this one only delays every cada-th call and then lets it be
        // answered normally.
        Retem(nota);
        return false;
      case TModoFalha::Nenhuma:
        break;
    }
    return false;
  }

  void AtendePost(const httplib::Request& req, httplib::Response& res, const std::string& corpo) {
    std::string nota;
    // Applied before parsing, so even a malformed body can draw the simulated fault.
    if (AplicaFalha(req, res, nota)) return;
    // Logged as "?" when the body cannot be parsed into a call.
    std::string operacao = "?";
    try {
      const TChamadaSoap chamada = LeRequisicao(corpo);
      operacao = chamada.operacao;
      if (!req.has_header("SOAPAction"))
        throw EPedidoRecusado("Client", "Falta o cabeçalho HTTP SOAPAction (esperado \"" +
                                            std::string(kNamespaceServico) + operacao + "\").");
      std::string acao = req.get_header_value("SOAPAction");
      // SOAP 1.1 clients send the action in quotes; both quoted and bare forms are accepted.
      if (acao.size() >= 2 && acao.front() == '"' && acao.back() == '"')
        acao = acao.substr(1, acao.size() - 2);
      // The header must be exactly the namespace followed by the operation found in the body; only
      // the first 200 bytes of it are echoed back.
      if (acao != std::string(kNamespaceServico) + operacao)
        throw EPedidoRecusado("Client", "O cabeçalho SOAPAction (\"" + acao.substr(0, 200) +
                                            "\") não corresponde à operação " + operacao +
                                            " do corpo; esperado \"" + std::string(kNamespaceServico) +
                                            operacao + "\".");
      const TResposta r = servico.Executa(chamada);
      res.status = 200;
      res.set_content(RespostaSoap(operacao, r.texto), kTipoXml);
      Registra(req, res.status, operacao + ": " + r.resumo + nota);
    } catch (const EPedidoRecusado& e) {
      Fault(res, e.Codigo(), e.what());
      Registra(req, res.status, operacao + ": SOAP Fault " + e.Codigo() + ": " + e.what() + nota);
    } catch (const std::exception& e) {
      Fault(res, "Server", std::string("Erro interno do tramaldo-sandbox: ") + e.what());
      Registra(req, res.status, operacao + ": erro interno: " + e.what() + nota);
    }
  }

  // The body up to the limit; past it the rest is read and dropped, up to a
  // point, so that the client still hears the refusal. False when the body
  // could not be read to its end.
  bool LeCorpo(const httplib::Request& req, const httplib::ContentReader& leitor, std::string& corpo,
               bool& excedeu) {
    std::size_t descartados = 0;
    // Once excedeu is set, no later chunk is appended: with a limit of 1000 and two chunks of 600,
    // the first is kept and the second dropped, leaving 600 bytes. Returning false after more than
    // kDescarteMaximo discarded bytes stops the reader, so lido comes back false.
    const bool lido = leitor([&](const char* dados, std::size_t n) {
      if (excedeu || corpo.size() + n > opcoes.limiteCorpo) {
        excedeu = true;
        descartados += n;
        return descartados <= kDescarteMaximo;
      }
      corpo.append(dados, n);
      return true;
    });
    // Logged before the answer: a client that fails while waiting for it has still sent it all.
    if (lido && !excedeu && opcoes.registraCorpos)
      Registra(req, 0, "corpo inteiro: " + std::to_string(corpo.size()) + " bytes");
    return lido;
  }

  void AtendePostLendo(const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& leitor) {
    std::string corpo;
    bool excedeu = false;
    const bool lido = LeCorpo(req, leitor, corpo, excedeu);
    // The size check comes before the lido check, so a body abandoned after too much discarding
    // still gets the too-large fault here; a 413 already on the response is answered the same way.
    if (excedeu || res.status == 413) {
      // The body may not have been read to its end, so the connection cannot serve another request.
      res.set_header("Connection", "close");
      Fault(res, "Client",
            "Requisição grande demais: o corpo passa do limite de " + std::to_string(opcoes.limiteCorpo) +
                " bytes.");
      Registra(req, res.status, "corpo grande demais");
      return;
    }
    if (!lido) {
      res.set_header("Connection", "close");
      Fault(res, "Client", "Requisição inválida: o corpo não pôde ser lido.");
      Registra(req, res.status, "corpo ilegível");
      return;
    }
    AtendePost(req, res, corpo);
  }

  void RespondeRest(const httplib::Request& req, httplib::Response& res, const TRespostaRest& r,
                    const std::string& nota) {
    res.status = r.status;
    // The Bearer challenge header is added only when TServicoRest marked the answer as desafio.
    if (r.desafio) res.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
    res.set_content(r.corpo, r.tipo);
    Registra(req, r.status, r.resumo + nota);
  }

  // The REST calls; `chamada` makes the answer once the fault mode has had its say.
  template <class Chamada>
  void AtendeRest(const httplib::Request& req, httplib::Response& res, Chamada chamada) {
    std::string nota;
    if (AplicaFalha(req, res, nota, true)) return;
    try {
      RespondeRest(req, res, chamada(), nota);
    } catch (const std::exception& e) {
      // The braces fill status, tipo, corpo and resumo in order, leaving desafio false.
      RespondeRest(
          req, res,
          {500, "text/plain; charset=utf-8", std::string("Erro interno do tramaldo-sandbox: ") + e.what(),
           std::string("erro interno: ") + e.what()},
          nota);
    }
  }

  void AtendeRestPost(const httplib::Request& req, httplib::Response& res, const std::string& corpo,
                      bool token) {
    // The lambda captures by reference and runs synchronously inside AtendeRest, so req and corpo
    // are still alive when it is called.
    AtendeRest(req, res, [&] {
      return token ? rest.Token(req.get_header_value("Content-Type"), corpo)
                   : rest.Envia(req.get_header_value("Authorization"), req.get_header_value("Content-Type"),
                                corpo);
    });
  }

  void AtendeRestLendo(const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& leitor, bool token) {
    std::string corpo;
    bool excedeu = false;
    const bool lido = LeCorpo(req, leitor, corpo, excedeu);
    // Unlike the SOAP path, an unfinished read is tested through lido: a body that exceeded the
    // limit and then stopped the reader gets the 400, and only a fully read oversized body gets
    // the 413.
    if (excedeu || res.status == 413 || !lido) {
      res.set_header("Connection", "close");
      RespondeRest(req, res,
                   lido ? TRespostaRest{413, "text/plain; charset=utf-8",
                                        "Requisição grande demais: o corpo passa do limite de " +
                                            std::to_string(opcoes.limiteCorpo) + " bytes.",
                                        "corpo grande demais"}
                        : TRespostaRest{400, "text/plain; charset=utf-8",
                                        "Requisição inválida: o corpo não pôde ser lido.", "corpo ilegível"},
                   "");
      return;
    }
    AtendeRestPost(req, res, corpo, token);
  }

  const TOpcoes& opcoes;
  const TServico& servico;
  TServicoRest rest;
  httplib::Server http;
  std::string base;
  // Counts every SOAP and REST call that passes through AplicaFalha.
  std::atomic<unsigned long> chamadas{0};
  // Set when Escuta returns, so Para does not wait forever for a server that has already stopped.
  std::atomic<bool> terminou{false};
  std::mutex travaParada;
  std::condition_variable paradaPedida;
  // Guarded by travaParada; Retem's wait predicate reads it.
  bool parando = false;
  std::mutex travaLog;
};

TServidor::TServidor(const TOpcoes& opcoes, const TServico& servico)
    : impl_(std::make_unique<Impl>(opcoes, servico)) {
  auto& http = impl_->http;
  Impl* s = impl_.get();
  // caminho is a view of a constant, so capturing it by value stays valid for the server's
  // lifetime.
  for (const std::string_view caminho : {kCaminhoHomologacao, kCaminhoProducao}) {
    const std::string padrao = Padrao(caminho);
    http.Get(padrao, [s, caminho](const httplib::Request& req, httplib::Response& res) {
      s->AtendeGet(req, res, caminho);
    });
    http.Post(padrao, [s](const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& leitor) { s->AtendePostLendo(req, res, leitor); });
    // A POST without a body never reaches the reading handler.
    http.Post(padrao, [s](const httplib::Request& req, httplib::Response& res) {
      s->AtendePost(req, res, req.body);
    });
  }
  // true registers the token path and false the upload path, each with a reading handler and a
  // bodyless handler.
  for (const bool token : {true, false}) {
    const std::string padrao = Padrao(token ? kCaminhoToken : kCaminhoEnvioRest);
    http.Post(padrao, [s, token](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& leitor) {
      s->AtendeRestLendo(req, res, leitor, token);
    });
    http.Post(padrao, [s, token](const httplib::Request& req, httplib::Response& res) {
      s->AtendeRestPost(req, res, req.body, token);
    });
  }
  // The three path segments are passed on as email, CNPJ and hash, each non-empty and free of
  // slashes.
  http.Get(Padrao(kCaminhoConsultaRest) + "([^/]+)/([^/]+)/([^/]+)",
           [s](const httplib::Request& req, httplib::Response& res) {
             s->AtendeRest(req, res, [&] {
               return s->rest.Consulta(req.get_header_value("Authorization"), req.matches[1], req.matches[2],
                                       req.matches[3]);
             });
           });
  // Larger bodies are refused by the handler, after reading what the client sends.
  http.set_payload_max_length(opcoes.limiteCorpo + kDescarteMaximo);
  // Idle keep-alive connections are dropped after 2 seconds, which frees their workers.
  http.set_keep_alive_timeout(2);
  // A client that dribbles its request (a header line now and then) must not
  // hold a worker for long, and a few of them must not take all the workers.
  http.set_read_timeout(kSilencioMaximoSegundos);
  // cpp-httplib takes ownership of the pool it gets from this factory.
  http.new_task_queue = [] { return new httplib::ThreadPool(kTrabalhadores); };
  http.set_error_handler(
      httplib::Server::HandlerWithResponse([s](const httplib::Request& req, httplib::Response& res) {
        // A non-empty body means a handler already wrote the answer, so it is left untouched.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        // A 413 raised by cpp-httplib itself is answered as a SOAP fault on every path, REST
        // included.
        if (res.status == 413) {
          res.set_header("Connection", "close");
          s->Fault(res, "Client",
                   "Requisição grande demais: o corpo passa do limite de " +
                       std::to_string(s->opcoes.limiteCorpo) + " bytes.");
        } else {
          res.set_content(std::to_string(res.status) + " " + TextoStatus(res.status) + "\n",
                          "text/plain; charset=utf-8");
        }
        s->Registra(req, res.status, "");
        return httplib::Server::HandlerResponse::Handled;
      }));
  // Turns any exception that escaped a handler into a Server fault; exceptions not derived from
  // std::exception keep "erro desconhecido".
  http.set_exception_handler([s](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string mensagem = "erro desconhecido";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      mensagem = e.what();
    } catch (...) {
    }
    s->Fault(res, "Server", "Erro interno do tramaldo-sandbox: " + mensagem);
    s->Registra(req, res.status, "erro interno: " + mensagem);
  });
}

// Defaulted here, where Impl is complete, as unique_ptr<Impl> requires.
TServidor::~TServidor() = default;

int TServidor::Liga() {
  const auto& o = impl_->opcoes;
  // Port 0 asks for any free port, whose number bind_to_any_port returns; a failed fixed bind
  // becomes -1 so that one check covers both cases.
  const int porta = o.porta == 0 ? impl_->http.bind_to_any_port(o.host)
                                 : (impl_->http.bind_to_port(o.host, o.porta) ? o.porta : -1);
  if (porta <= 0)
    throw std::runtime_error("não foi possível escutar em " + o.host + ":" + std::to_string(o.porta));
  const std::string host = o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host;
  impl_->base = "http://" + host + ":" + std::to_string(porta);
  return porta;
}

bool TServidor::Escuta() {
  // Blocks until the server stops; terminou is set afterwards so Para can tell that the server has
  // ended.
  const bool ok = impl_->http.listen_after_bind();
  impl_->terminou = true;
  return ok;
}

void TServidor::Para() {
  {
    std::lock_guard trava(impl_->travaParada);
    impl_->parando = true;
  }
  impl_->paradaPedida.notify_all();
  // stop() does nothing before the server runs: a signal right after start must not be lost.
  while (!impl_->http.is_running() && !impl_->terminou)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Runs only once the server is running or has ended, after held answers have been released.
  impl_->http.stop();
}

std::string TServidor::Base() const {
  // Empty until Liga has bound a port.
  return impl_->base;
}

}  // namespace sandbox
