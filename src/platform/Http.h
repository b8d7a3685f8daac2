// HTTP/1.1 client for the service calls (libcurl on POSIX systems, WinINet on
// Windows).
//
// The system's proxy settings apply (http_proxy, https_proxy, no_proxy; the
// Internet Options on Windows). HTTPS
// verifies certificates. Time-outs and limits come from the caller.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plataforma {

struct TRespostaHttp {
  int status = 0;
  std::string textoStatus;   // the reason phrase of the status line
  std::string tipoConteudo;  // Content-Type as received, empty when absent
  std::string corpo;
};

// Where an exchange stopped.
enum class TFaseHttp {
  Conexao,   // resolving the name or connecting
  Envio,     // the request did not go out whole
  Resposta,  // the request went out; the answer did not come whole
};

// The request did not get a complete answer: resolving, connecting, sending or
// receiving failed (the code and text are the transport's own), the answer was
// larger than the limit given in the options, or the caller's body gave fewer
// bytes than it announced. The facts only; the caller words the message.
class ETransporte : public std::runtime_error {
 public:
  enum class Tipo { Falha, RespostaGrandeDemais, CorpoIncompleto };
  ETransporte(Tipo tipo, long codigo, const std::string& texto, TFaseHttp fase = TFaseHttp::Conexao,
              bool pedidoCompleto = false, bool prazoEsgotado = false)
      : std::runtime_error(texto),
        tipo_(tipo),
        codigo_(codigo),
        fase_(fase),
        pedidoCompleto_(pedidoCompleto),
        prazoEsgotado_(prazoEsgotado) {}
  explicit ETransporte(const std::string& texto) : ETransporte(Tipo::Falha, 0, texto) {}
  Tipo Motivo() const { return tipo_; }
  long Codigo() const { return codigo_; }
  TFaseHttp Fase() const { return fase_; }
  // Every byte of the request's announced length was handed to the connection,
  // by the transport's own count, whatever failed after: the server may have
  // taken it even though no answer came. Then the phase is Resposta.
  bool PedidoCompleto() const { return pedidoCompleto_; }
  // The overall deadline (segundosPrazoTotal) ran out.
  bool PrazoEsgotado() const { return prazoEsgotado_; }

 private:
  Tipo tipo_;
  long codigo_;
  TFaseHttp fase_;
  bool pedidoCompleto_;
  bool prazoEsgotado_;
};

struct TOpcoesHttp {
  long segundosConexao = 60;                           // establishing the connection
  long segundosInatividade = 300;                      // no byte moving in either direction
  long segundosPrazoTotal = 0;                         // the whole exchange; 0: no limit
  std::size_t limiteResposta = std::size_t{64} << 20;  // larger answers are refused, not held
  std::string agenteUsuario;
};

// A request body produced block by block, its length known before sending.
class TCorpoPedido {
 public:
  virtual ~TCorpoPedido() = default;
  virtual std::uint64_t Tamanho() const = 0;
  // Copies up to `capacidade` next bytes to `destino`; returns how many, 0 only at the end.
  virtual std::size_t Le(char* destino, std::size_t capacidade) = 0;
};

// Whether a request may share a connection with the others.
enum class TConexaoHttp {
  Mantida,  // the connection kept open by the client, if any; kept open after
  Propria,  // a new connection, closed after the answer: nothing before it can
            // leave it half used, nothing after it can share it
};

// A body held whole, handed over like one read in blocks, so that both go out
// through the same count of bytes sent.
class TCorpoTexto final : public TCorpoPedido {
 public:
  explicit TCorpoTexto(std::string_view texto) : texto_(texto), tamanho_(texto.size()) {}
  std::uint64_t Tamanho() const override { return tamanho_; }
  std::size_t Le(char* destino, std::size_t capacidade) override {
    const std::size_t n = std::min(capacidade, texto_.size());
    if (n > 0) std::memcpy(destino, texto_.data(), n);
    texto_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view texto_;
  std::uint64_t tamanho_;
};

// Keeps its connection open between requests; a transport failure closes it, so
// the next request connects anew. One request at a time.
//
// A request body is never sent twice: when a connection kept open turns out
// dead, the request fails instead of being replayed. A connect() interrupted by
// a signal (EINTR) sent nothing, so it is tried again, a few times.
class TClienteHttp {
 public:
  explicit TClienteHttp(TOpcoesHttp opcoes = {});
  ~TClienteHttp();
  const TOpcoesHttp& Opcoes() const;
  TClienteHttp(const TClienteHttp&) = delete;
  TClienteHttp& operator=(const TClienteHttp&) = delete;

  // POST with the body's length announced; `cabecalhos` are "Name: value" lines
  // added to the transport's own.
  TRespostaHttp Posta(const std::string& url, const std::vector<std::string>& cabecalhos,
                      std::string_view corpo, TConexaoHttp conexao = TConexaoHttp::Mantida);
  TRespostaHttp Posta(const std::string& url, const std::vector<std::string>& cabecalhos, TCorpoPedido& corpo,
                      TConexaoHttp conexao = TConexaoHttp::Mantida);
  // GET; `cabecalhos` as for Posta.
  TRespostaHttp Obtem(const std::string& url, const std::vector<std::string>& cabecalhos = {},
                      TConexaoHttp conexao = TConexaoHttp::Mantida);

 private:
  // Each port's one exchange: a GET when `corpo` is null, a POST of it otherwise.
  TRespostaHttp Executa(const std::string& url, const std::vector<std::string>& cabecalhos,
                        TCorpoPedido* corpo, TConexaoHttp conexao);

  TOpcoesHttp opcoes_;
  // The port's state; it holds opcoes_ by reference.
  struct Interno;
  std::unique_ptr<Interno> interno_;
};

}  // namespace plataforma
