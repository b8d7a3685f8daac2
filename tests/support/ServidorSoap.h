// A stand-in for the SNGPC service: a real HTTP server on 127.0.0.1 (free port)
// that records every request and answers as the test prepared it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
  std::vector<std::pair<std::string, std::string>> cabecalhos;  // every header, as received

  // The value of header `nome` (compared without regard to case); empty when absent.
  std::string Cabecalho(std::string_view nome) const;
};

struct RespostaPreparada {
  RespostaPreparada() = default;
  RespostaPreparada(int status_, std::string tipoConteudo_, std::string corpo_)
      : status(status_), tipoConteudo(std::move(tipoConteudo_)), corpo(std::move(corpo_)) {}

  int status = 200;
  std::string tipoConteudo = "text/xml; charset=utf-8";
  std::string corpo;
  // When set, the body is streamed instead: each call gives the piece that
  // starts at that offset, nothing at the end. Sent in chunks, or with
  // `tamanho` announced as its length when that is set.
  std::function<std::optional<std::string>(std::size_t deslocamento)> parte;
  std::optional<std::size_t> tamanho;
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

  ServidorSoap();
  ~ServidorSoap();
  ServidorSoap(const ServidorSoap&) = delete;
  ServidorSoap& operator=(const ServidorSoap&) = delete;

  int Porta() const;
  std::string Url(std::string_view caminho = "/sngpc/webservice/sngpc.asmx") const;

  void Responde(RespostaPreparada resposta);
  void Responde(Atendente atendente);

  std::vector<PedidoRecebido> Pedidos() const;

 private:
  struct Dados;
  std::unique_ptr<Dados> d_;
};

}  // namespace apoio
