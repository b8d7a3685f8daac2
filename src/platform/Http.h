// HTTP/1.1 client for the service calls (libcurl here; WinINet on Windows).
//
// The system's proxy settings apply (http_proxy, https_proxy, no_proxy). HTTPS
// verifies certificates. Time-outs, in seconds, replaceable for tests and the
// local stand-in through the environment:
//   TRAMALDO_TIMEOUT_CONEXAO     connecting (default 60)
//   TRAMALDO_TIMEOUT_INATIVIDADE no byte moving in either direction (default 300)
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plataforma {

struct RespostaHttp {
  int status = 0;
  std::string textoStatus;   // the reason phrase of the status line
  std::string tipoConteudo;  // Content-Type as received, empty when absent
  std::string corpo;
};

// The request did not get a complete answer: resolving, connecting, sending or
// receiving failed, or the answer was too large. The text is the transport's own.
class ErroTransporte : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Keeps its connection open between requests; a transport failure closes it, so
// the next request connects anew. One request at a time.
class ClienteHttp {
 public:
  // Answers larger than this are refused rather than held in memory.
  static constexpr std::size_t kLimiteResposta = std::size_t{64} << 20;

  ClienteHttp();
  ~ClienteHttp();
  ClienteHttp(const ClienteHttp&) = delete;
  ClienteHttp& operator=(const ClienteHttp&) = delete;

  // POST with the body's length announced; `cabecalhos` are "Name: value" lines
  // added to the transport's own.
  RespostaHttp Posta(const std::string& url, const std::vector<std::string>& cabecalhos,
                     std::string_view corpo);
  RespostaHttp Obtem(const std::string& url);

 private:
  struct Estado;
  std::unique_ptr<Estado> estado_;
};

}  // namespace plataforma
