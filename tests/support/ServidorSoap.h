// A stand-in for the SNGPC service: a real HTTP server on 127.0.0.1 (free port)
// that records every request and answers as the test prepared it.
#pragma once

#include <httplib.h>

#include <csignal>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace apoio {

struct PedidoRecebido {
  std::string metodo;
  std::string caminho;  // with the query, as sent
  std::string soapAction;
  std::string tipoConteudo;
  std::string tamanho;  // Content-Length
  std::string agente;
  std::string corpo;
  int portaRemota = 0;
};

struct RespostaPreparada {
  RespostaPreparada() = default;
  RespostaPreparada(int status_, std::string tipoConteudo_, std::string corpo_)
      : status(status_), tipoConteudo(std::move(tipoConteudo_)), corpo(std::move(corpo_)) {}

  int status = 200;
  std::string tipoConteudo = "text/xml; charset=utf-8";
  std::string corpo;
  // When set, builds the whole answer instead (streamed bodies and the like).
  std::function<void(httplib::Response&)> monta;
};

// A SOAP 1.1 answer: `conteudo` placed inside the body.
inline std::string EnvelopeSoap(std::string_view conteudo, std::string_view cabecalho = {}) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">";
  if (!cabecalho.empty()) xml.append("<soap:Header>").append(cabecalho).append("</soap:Header>");
  return xml.append("<soap:Body>").append(conteudo).append("</soap:Body></soap:Envelope>");
}

// Places `prologo` (a DOCTYPE, a comment) right after the XML declaration.
inline std::string ComPrologo(std::string_view prologo, std::string xml) {
  const auto fim = xml.rfind("?>", xml.find('<', 1));
  return xml.insert(fim == std::string::npos ? 0 : fim + 2, prologo);
}

// The service's usual answer: <OpResponse><OpResult>texto</OpResult></OpResponse>.
inline std::string RespostaOperacao(std::string_view operacao, std::string_view resultado) {
  std::string op(operacao);
  return EnvelopeSoap("<" + op + "Response xmlns=\"http://tempuri.org/\"><" + op + "Result>" +
                      std::string(resultado) + "</" + op + "Result></" + op + "Response>");
}

class ServidorSoap {
 public:
  using Atendente = std::function<RespostaPreparada(const PedidoRecebido&)>;

  ServidorSoap() {
#ifdef SIGPIPE
    // A client that hangs up mid-answer must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const auto trata = [this](const httplib::Request& req, httplib::Response& res) { Trata(req, res); };
    servidor_.Post(".*", trata);
    servidor_.Get(".*", trata);
    porta_ = servidor_.bind_to_any_port("127.0.0.1");
    if (porta_ <= 0) throw std::runtime_error("test server: no free port");
    linha_ = std::thread([this] { servidor_.listen_after_bind(); });
    // stop() only takes effect once the loop runs.
    while (!servidor_.is_running()) std::this_thread::yield();
  }

  ~ServidorSoap() {
    servidor_.stop();
    linha_.join();
  }

  ServidorSoap(const ServidorSoap&) = delete;
  ServidorSoap& operator=(const ServidorSoap&) = delete;

  int Porta() const {
    return porta_;
  }
  std::string Url(std::string_view caminho = "/sngpc/webservice/sngpc.asmx") const {
    return "http://127.0.0.1:" + std::to_string(porta_) + std::string(caminho);
  }

  void Responde(RespostaPreparada resposta) {
    Responde([resposta](const PedidoRecebido&) { return resposta; });
  }
  void Responde(Atendente atendente) {
    std::lock_guard<std::mutex> trava(mutex_);
    atendente_ = std::move(atendente);
  }

  std::vector<PedidoRecebido> Pedidos() const {
    std::lock_guard<std::mutex> trava(mutex_);
    return pedidos_;
  }

 private:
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
    Atendente atendente;
    {
      std::lock_guard<std::mutex> trava(mutex_);
      pedidos_.push_back(pedido);
      atendente = atendente_;
    }
    const RespostaPreparada resposta = atendente ? atendente(pedido) : RespostaPreparada{};
    res.status = resposta.status;
    if (resposta.monta)
      resposta.monta(res);
    else
      res.set_content(resposta.corpo, resposta.tipoConteudo.c_str());
  }

  httplib::Server servidor_;
  int porta_ = 0;
  std::thread linha_;
  mutable std::mutex mutex_;
  Atendente atendente_;
  std::vector<PedidoRecebido> pedidos_;
};

}  // namespace apoio
