// The requests' forms, the same on every system; each port makes the exchange.
#include "platform/Http.h"

namespace plataforma {

const TOpcoesHttp& TClienteHttp::Opcoes() const {
  return opcoes_;
}

// The text is wrapped in a stack TCorpoTexto, so it is sent through the same block-by-block path
// as a streamed body; the view is only read during Executa.
TRespostaHttp TClienteHttp::Posta(const std::string& url, const std::vector<std::string>& cabecalhos,
                                  std::string_view corpo, TConexaoHttp conexao) {
  TCorpoTexto texto(corpo);
  return Executa(url, cabecalhos, &texto, conexao);
}

TRespostaHttp TClienteHttp::Posta(const std::string& url, const std::vector<std::string>& cabecalhos,
                                  TCorpoPedido& corpo, TConexaoHttp conexao) {
  return Executa(url, cabecalhos, &corpo, conexao);
}

TRespostaHttp TClienteHttp::Obtem(const std::string& url, const std::vector<std::string>& cabecalhos,
                                  TConexaoHttp conexao) {
  // A null body makes Executa send a GET.
  return Executa(url, cabecalhos, nullptr, conexao);
}

}  // namespace plataforma
