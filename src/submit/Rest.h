// Client of the agency's REST API ("API SNGPC v1"), the second way to the
// same service: a token for the web login's credentials, then the upload of
// the message or the query about an earlier file.
#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "submit/Chamada.h"
#include "submit/Opcoes.h"

namespace plataforma {
class TClienteHttp;
struct TRespostaHttp;
}  // namespace plataforma

namespace submissao {

// One path segment percent-encoded (RFC 3986): every byte but the unreserved
// characters as %XX.
std::string CodificaSegmentoUrl(std::string_view texto);

// The text of an API answer: a failure (std::runtime_error) for a status
// outside 2xx, with the status, its reason and the start of the body, or for
// an HTML page; otherwise the body, unquoted when it is one JSON string.
// `segredos` never appear in a failure's text.
std::string LeRespostaRest(const plataforma::TRespostaHttp& r, const std::string& url,
                           std::initializer_list<std::string_view> segredos = {});

class TClienteRest {
 public:
  // A transport handed in stays the caller's; without one the client makes its
  // own, with OpcoesHttpPadrao. Each call has a connection of its own. A
  // report, when given, hears what each call did on the wire.
  explicit TClienteRest(std::string base, std::shared_ptr<plataforma::TClienteHttp> transporte = nullptr,
                        TRelatoChamada* relato = nullptr);
  // A transport of its own with these options.
  TClienteRest(std::string base, const plataforma::TOpcoesHttp& opcoes, TRelatoChamada* relato);

  // Gets a token, then uploads `arquivo` in the form given. A 401 gets one new
  // token and one more attempt.
  std::string EnviaArquivo(const std::string& Email, const std::string& Senha, const TArquivoEnviado& arquivo,
                           TFormaCorpoRest forma);

  // Gets a token, then asks about the file of that CNPJ and digest.
  std::string ConsultaArquivo(const std::string& Email, const std::string& Senha, const std::string& CNPJ,
                              const std::string& Hash);

 private:
  // `operacao` is the one asked for, `chamada` the API's call that serves it.
  template <class Pedido>
  plataforma::TRespostaHttp Chama(const std::string& operacao, const std::string& chamada,
                                  const std::string& url, Pedido pedido);
  template <class Pedido>
  std::string ChamaComToken(const std::string& Email, const std::string& Senha, const std::string& operacao,
                            const std::string& chamada, const std::string& url, Pedido pedido);
  std::string ObtemToken(const std::string& Email, const std::string& Senha, const std::string& operacao);

  // A transport of its own has its deadline shortened to what the run has left.
  void LimitaAoPrazo(const std::string& url);

  std::string base_;
  std::shared_ptr<plataforma::TClienteHttp> transporte_;
  bool proprio_ = false;  // the transport is the client's own
  long prazoTotal_ = 0;   // seconds for all the calls together; 0: none
  std::chrono::steady_clock::time_point inicio_;
  TRelatoChamada* relato_;
};

}  // namespace submissao
