#include "support/ServidorSoap.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace apoio {

struct ServidorSoap::Dados {
  httplib::Server servidor;
  int porta = 0;
  std::thread linha;
  mutable std::mutex mutex;
  Atendente atendente;
  std::vector<PedidoRecebido> pedidos;

  void Trata(const httplib::Request& req, httplib::Response& res) {
    PedidoRecebido pedido;
    pedido.metodo = req.method;
    pedido.caminho = req.target;
    pedido.soapAction = req.get_header_value("SOAPAction");
    pedido.tipoConteudo = req.get_header_value("Content-Type");
    pedido.tamanho = req.get_header_value("Content-Length");
    pedido.agente = req.get_header_value("User-Agent");
    pedido.corpo = req.body;
    pedido.portaRemota = req.remote_port;
    for (const auto& [nome, valor] : req.headers) pedido.cabecalhos.emplace_back(nome, valor);
    // Calling a copy after unlocking keeps a slow handler from blocking Pedidos or Responde. A
    // Responde made meanwhile applies from the next request on.
    Atendente atual;
    {
      std::lock_guard<std::mutex> trava(mutex);
      pedidos.push_back(pedido);
      atual = atendente;
    }
    // With no handler set, a default-built RespostaPreparada is sent.
    const RespostaPreparada resposta = atual ? atual(pedido) : RespostaPreparada{};
    res.status = resposta.status;
    // Three answer forms. Without `parte`, the whole body is sent. With `parte` and a known size,
    // `parte` is called with the offset to fill a Content-Length body. Without a size, the answer
    // is chunked and an empty result from `parte` ends the stream.
    if (!resposta.parte) {
      res.set_content(resposta.corpo, resposta.tipoConteudo.c_str());
    } else if (resposta.tamanho) {
      res.set_content_provider(
          *resposta.tamanho, resposta.tipoConteudo.c_str(),
          [parte = resposta.parte](std::size_t deslocamento, std::size_t, httplib::DataSink& destino) {
            const auto pedaco = parte(deslocamento);
            // A missing piece or a failed write returns false, which abandons the answer.
            return pedaco && destino.write(pedaco->data(), pedaco->size());
          });
    } else {
      res.set_chunked_content_provider(
          resposta.tipoConteudo.c_str(),
          [parte = resposta.parte](std::size_t deslocamento, httplib::DataSink& destino) {
            const auto pedaco = parte(deslocamento);
            if (!pedaco) {
              destino.done();
              return true;
            }
            return destino.write(pedaco->data(), pedaco->size());
          });
    }
  }
};

// Names are compared without regard to case and the first match wins. The result is empty both
// when the header is absent and when its value is empty.
std::string PedidoRecebido::Cabecalho(std::string_view nome) const {
  const auto igual = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  };
  for (const auto& [n, valor] : cabecalhos)
    if (igual(n, nome)) return valor;
  return {};
}

ServidorSoap::ServidorSoap() : d_(std::make_unique<Dados>()) {
#ifdef SIGPIPE
  // A client that hangs up mid-answer must not end the test program.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  Dados* d = d_.get();
  // Capturing the raw pointer is enough, because the destructor joins the thread before d_ is
  // freed.
  const auto trata = [d](const httplib::Request& req, httplib::Response& res) { d->Trata(req, res); };
  d->servidor.Post(".*", trata);
  d->servidor.Get(".*", trata);
  // A non-positive port means binding failed; the throw happens before any thread starts.
  d->porta = d->servidor.bind_to_any_port("127.0.0.1");
  if (d->porta <= 0) throw std::runtime_error("test server: no free port");
  d->linha = std::thread([d] { d->servidor.listen_after_bind(); });
  // stop() only takes effect once the loop runs.
  while (!d->servidor.is_running()) std::this_thread::yield();
}

ServidorSoap::~ServidorSoap() {
  d_->servidor.stop();
  d_->linha.join();
}

int ServidorSoap::Porta() const {
  return d_->porta;
}

std::string ServidorSoap::Url(std::string_view caminho) const {
  return "http://127.0.0.1:" + std::to_string(d_->porta) + std::string(caminho);
}

// Every later request gets a copy of this same answer.
void ServidorSoap::Responde(RespostaPreparada resposta) {
  Responde([resposta](const PedidoRecebido&) { return resposta; });
}

void ServidorSoap::Responde(Atendente atendente) {
  std::lock_guard<std::mutex> trava(d_->mutex);
  d_->atendente = std::move(atendente);
}

// Returns a copy, so the caller can inspect it while the server keeps appending.
std::vector<PedidoRecebido> ServidorSoap::Pedidos() const {
  std::lock_guard<std::mutex> trava(d_->mutex);
  return d_->pedidos;
}

}  // namespace apoio
