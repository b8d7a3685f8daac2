/*
 * Client of the REST API. Each operation fetches a token with the credentials and then makes its
 * own call with that token as a Bearer header. `Chama` wraps every request: it records the stage
 * reached in the caller's report, shortens a private transport's deadline to what the run has
 * left, and turns transport exceptions into runtime errors. `ChamaComToken` retries once with a
 * fresh token after a 401. `LeRespostaRest` then checks the status and media type and unquotes a
 * JSON string answer. `TServicoRest` adapts the client to `TServicoSngpc` for `CriaServicoRest`.
 */
#include "submit/Rest.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Arquivos.h"
#include "platform/Http.h"
#include "platform/Json.h"
#include "platform/Texto.h"
#include "submit/Base64.h"
#include "submit/CorpoArquivo.h"
#include "submit/Falhas.h"
#include "submit/Servico.h"

namespace submissao {
namespace {

constexpr const char* kCaminhoToken = "/v1/Authentication/GetToken";
constexpr const char* kCaminhoEnvio = "/v1/FileXml/EnviarArquivoXmlSNGPC";
constexpr const char* kCaminhoConsulta = "/v1/FileXml/ConsultaDadosArquivoXml/";
// Each call has a connection of its own: an upload never goes out on a connection
// the token call left behind, where a dead one would make the library send it again.
constexpr plataforma::TConexaoHttp kConexao = plataforma::TConexaoHttp::Propria;
// How much of a refused answer's body a failure shows.
constexpr std::size_t kInicioCorpo = 300;

// Drops any parameters after ';' and trims, so "text/html; charset=utf-8" compares as "text/html".
std::string TipoDeMidia(const std::string& tipoConteudo) {
  const std::string_view t(tipoConteudo);
  return std::string(plataforma::Aparado(t.substr(0, t.find(';'))));
}

// The start of a body for a failure's text: on one line, the secrets masked.
std::string InicioCorpo(const std::string& corpo, std::initializer_list<std::string_view> segredos) {
  // A body that is one JSON string is unquoted first, so secrets are matched in the decoded text.
  std::string texto = plataforma::LeTextoJson(corpo).value_or(corpo);
  for (const std::string_view segredo : segredos) {
    if (segredo.empty()) continue;
    // The search resumes 3 bytes past the match, just after the inserted "***". With secret "ab",
    // "abab" becomes "***ab" and then "******".
    for (auto p = texto.find(segredo); p != std::string::npos; p = texto.find(segredo, p + 3))
      texto.replace(p, segredo.size(), "***");
  }
  std::string linha;
  // Collapses every run of bytes at or below 0x20 into one space and drops leading ones, so "a\r\n
  // b" becomes "a b".
  for (const char c : texto) {
    const bool espaco = static_cast<unsigned char>(c) <= 0x20;
    if (espaco && (linha.empty() || linha.back() == ' ')) continue;
    linha += espaco ? ' ' : c;
  }
  if (!linha.empty() && linha.back() == ' ') linha.pop_back();
  if (linha.size() <= kInicioCorpo) return linha;
  std::size_t corte = kInicioCorpo;
  // Not in the middle of a character.
  while (corte > 0 && (static_cast<unsigned char>(linha[corte]) & 0xC0) == 0x80) --corte;
  return linha.substr(0, corte) + "...";
}

// A value the service would receive altered is refused instead.
std::string CampoJson(const std::string& valor, const char* nome) {
  // Invalid UTF-8 is refused. Otherwise the value comes back as a quoted JSON string ready to
  // splice into the body.
  if (!plataforma::Utf8Valido(valor))
    throw std::runtime_error("O valor de " + std::string(nome) + " não é texto UTF-8 válido.");
  return plataforma::TextoJson(valor);
}

// A token fit for a header line: visible ASCII only.
bool TokenUtilizavel(const std::string& token) {
  // The token follows "Bearer " in a header line, so an empty one, or one with spaces, control
  // bytes, DEL or non-ASCII bytes, is refused.
  return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
    return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
}

}  // namespace

// "a b/c" becomes "a%20b%2Fc". Encoding '/' keeps an e-mail or CNPJ from adding path segments to
// the query URL.
std::string CodificaSegmentoUrl(std::string_view texto) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (const char c : texto) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      s += c;
    } else {
      s += '%';
      s += kHex[b >> 4];
      s += kHex[b & 0x0F];
    }
  }
  return s;
}

std::string LeRespostaRest(const plataforma::TRespostaHttp& r, const std::string& url,
                           std::initializer_list<std::string_view> segredos) {
  // Built before the status check because both failures below append it.
  const std::string inicio = InicioCorpo(r.corpo, segredos);
  const std::string eco = inicio.empty() ? std::string() : " - " + inicio;
  // Anything outside 2xx fails here, 1xx and 3xx included.
  if (r.status < 200 || r.status >= 300)
    throw std::runtime_error(r.textoStatus + " (" + std::to_string(r.status) + ") - '" + url + "'" + eco);
  // A gateway's maintenance page is no answer of the service.
  if (plataforma::IgualSemCaixa(TipoDeMidia(r.tipoConteudo), "text/html"))
    throw std::runtime_error("O serviço respondeu com uma página HTML (" + std::to_string(r.status) +
                             ") - '" + url + "'" + eco);
  return plataforma::LeTextoJson(r.corpo).value_or(r.corpo);
}

// Trailing slashes are stripped so the paths, which start with '/', join with a single slash.
// `prazoTotal_` is read once here, so a later shortened transport does not change the run's total.
TClienteRest::TClienteRest(std::string base, std::shared_ptr<plataforma::TClienteHttp> transporte,
                           TRelatoChamada* relato)
    : base_(std::move(base)),
      transporte_(std::move(transporte)),
      inicio_(std::chrono::steady_clock::now()),
      relato_(relato) {
  while (base_.ends_with('/')) base_.pop_back();
  if (!transporte_) {
    transporte_ = std::make_shared<plataforma::TClienteHttp>(OpcoesHttpPadrao());
    proprio_ = true;
  }
  prazoTotal_ = transporte_->Opcoes().segundosPrazoTotal;
}

// The delegated constructor marks only a null transport as its own, so this one sets the flag
// after it.
TClienteRest::TClienteRest(std::string base, const plataforma::TOpcoesHttp& opcoes, TRelatoChamada* relato)
    : TClienteRest(std::move(base), std::make_shared<plataforma::TClienteHttp>(opcoes), relato) {
  proprio_ = true;
}

// The overall deadline is the run's, however many calls the token takes.
void TClienteRest::LimitaAoPrazo(const std::string& url) {
  // A caller's transport is never replaced, and a total of 0 means no limit.
  if (!proprio_ || prazoTotal_ <= 0) return;
  const auto passados =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio_);
  // With a total of 120 s and 50 s gone, `resta` is 70. A transport still allowing 120 is swapped
  // for one allowing 70. Later calls only ever shrink that figure.
  const long resta = prazoTotal_ - static_cast<long>(passados.count());
  if (resta <= 0) {
    if (relato_) relato_->etapa = "conexao";
    throw std::runtime_error("O prazo total de " + std::to_string(prazoTotal_) +
                             " segundos para a chamada ao serviço se esgotou - URL:" + url);
  }
  if (resta >= transporte_->Opcoes().segundosPrazoTotal) return;
  plataforma::TOpcoesHttp opcoes = transporte_->Opcoes();
  opcoes.segundosPrazoTotal = resta;
  transporte_ = std::make_shared<plataforma::TClienteHttp>(std::move(opcoes));
}

template <class Pedido>
plataforma::TRespostaHttp TClienteRest::Chama(const std::string& operacao, const std::string& chamada,
                                              const std::string& url, Pedido pedido) {
  // The report is built locally and copied out at each stage, so the caller's report shows "envio"
  // before the request goes out. Each call overwrites what the previous one wrote.
  TRelatoChamada relato;
  relato.servico = "rest";
  relato.operacao = operacao;
  relato.chamada = chamada;
  relato.endereco = url;
  relato.etapa = "envio";
  if (relato_) *relato_ = relato;
  LimitaAoPrazo(url);
  plataforma::TRespostaHttp resposta;
  try {
    resposta = pedido();
  } catch (const plataforma::ETransporte& e) {
    relato.pedidoCompleto = e.PedidoCompleto();
    relato.etapa = EtapaDaFalha(e);
    if (relato_) *relato_ = relato;
    const std::string causa = DescreveTransporte(e, transporte_->Opcoes().limiteResposta, prazoTotal_);
    throw std::runtime_error(causa + " - URL:" + url);
  }
  relato.statusHttp = resposta.status;
  relato.pedidoCompleto = true;
  // Outside 2xx the stage is "servico", since the service answered. `ChamaComToken` clears the
  // stage once the answer has been read.
  relato.etapa = resposta.status >= 200 && resposta.status < 300 ? "resposta" : "servico";
  if (relato_) *relato_ = relato;
  return resposta;
}

std::string TClienteRest::ObtemToken(const std::string& Email, const std::string& Senha,
                                     const std::string& operacao) {
  const std::string url = base_ + kCaminhoToken;
  const std::string corpo =
      "{\"username\":" + CampoJson(Email, "Email") + ",\"password\":" + CampoJson(Senha, "Senha") + "}";
  const plataforma::TRespostaHttp r = Chama(operacao, "GetToken", url, [&] {
    return transporte_->Posta(url, {"Content-Type: application/json"}, corpo, kConexao);
  });
  // The password is masked in any failure text, and the token is trimmed before it is checked.
  const std::string token(plataforma::Aparado(LeRespostaRest(r, url, {Senha})));
  if (!TokenUtilizavel(token)) {
    // Overrides the "resposta" or "servico" stage that `Chama` set, since the call itself
    // succeeded.
    if (relato_) relato_->etapa = "resposta";
    throw std::runtime_error("A resposta do serviço não é um token utilizável (" +
                             std::to_string(token.size()) + " bytes) - '" + url + "'");
  }
  return token;
}

template <class Pedido>
std::string TClienteRest::ChamaComToken(const std::string& Email, const std::string& Senha,
                                        const std::string& operacao, const std::string& chamada,
                                        const std::string& url, Pedido pedido) {
  // A token is fetched for every operation; none is kept between calls.
  std::string token = ObtemToken(Email, Senha, operacao);
  std::string anterior;
  plataforma::TRespostaHttp r =
      Chama(operacao, chamada, url, [&] { return pedido("Authorization: Bearer " + token); });
  // A token refused right after it was issued (expired, or a clock apart)
  // gets one more; a request refused for it was not taken.
  if (r.status == 401) {
    // The refused token is kept so it is masked as well. A second 401 is not retried and fails in
    // `LeRespostaRest`.
    anterior = std::exchange(token, ObtemToken(Email, Senha, operacao));
    r = Chama(operacao, chamada, url, [&] { return pedido("Authorization: Bearer " + token); });
  }
  // An empty `anterior` (no retry happened) is skipped by `InicioCorpo`.
  std::string texto = LeRespostaRest(r, url, {Senha, token, anterior});
  if (relato_) relato_->etapa.clear();
  return texto;
}

std::string TClienteRest::EnviaArquivo(const std::string& Email, const std::string& Senha,
                                       const TArquivoEnviado& arquivo, TFormaCorpoRest forma) {
  const std::string url = base_ + kCaminhoEnvio;
  const bool xml = forma == TFormaCorpoRest::Xml;
  const std::string tipo = xml ? "Content-Type: application/xml" : "Content-Type: application/json";
  // A new body object is built for each attempt, so the retry after a 401 gets its own.
  const auto envia = [&](const std::string& autorizacao) {
    // Raw, or the Base64 of the bytes as one JSON string.
    TCorpoArquivo corpo(xml ? "" : "\"", &arquivo,
                        xml ? TCorpoArquivo::Forma::Bytes : TCorpoArquivo::Forma::Base64, xml ? "" : "\"");
    return transporte_->Posta(url, {autorizacao, tipo}, corpo, kConexao);
  };
  return ChamaComToken(Email, Senha, "EnviaArquivoSNGPC", "EnviarArquivoXmlSNGPC", url, envia);
}

std::string TClienteRest::ConsultaArquivo(const std::string& Email, const std::string& Senha,
                                          const std::string& CNPJ, const std::string& Hash) {
  // Each of the three values is a separate encoded segment.
  const std::string url = base_ + kCaminhoConsulta + CodificaSegmentoUrl(Email) + "/" +
                          CodificaSegmentoUrl(CNPJ) + "/" + CodificaSegmentoUrl(Hash);
  const auto consulta = [&](const std::string& autorizacao) {
    return transporte_->Obtem(url, {autorizacao}, kConexao);
  };
  return ChamaComToken(Email, Senha, "ConsultaDadosArquivoSNGPC", "ConsultaDadosArquivoXml", url, consulta);
}

namespace {

// The front's REST backend: the package's message, or its archive, in the
// form the options give. The archive is made either way: its digest is what a
// later query asks about.
class TServicoRest final : public TServicoSngpc {
 public:
  TServicoRest(const std::string& endereco, const TOpcoesEnvio& opcoes, TRelatoChamada* relato)
      : cliente_(endereco, opcoes.transporte, relato), forma_(opcoes.corpoRest) {}

  std::string Envia(const std::string& Email, const std::string& Senha, const TPacote& pacote) override {
    // Only `JsonBase64Zip` sends the archive, with its recorded size. The other forms send the
    // message file, whose size is read from disk at this point.
    const TArquivoEnviado arquivo =
        forma_ == TFormaCorpoRest::JsonBase64Zip
            ? TArquivoEnviado{pacote.caminho, pacote.tamanho}
            : TArquivoEnviado{pacote.mensagem, std::filesystem::file_size(pacote.mensagem)};
    return cliente_.EnviaArquivo(Email, Senha, arquivo, forma_);
  }

  std::string Consulta(const std::string& Email, const std::string& Senha, const std::string& CNPJ,
                       const std::string& Hash) override {
    return cliente_.ConsultaArquivo(Email, Senha, CNPJ, Hash);
  }

 private:
  TClienteRest cliente_;
  TFormaCorpoRest forma_;
};

}  // namespace

// The backend writes into `relato`, when given, for each call it makes.
std::unique_ptr<TServicoSngpc> CriaServicoRest(const std::string& endereco, const TOpcoesEnvio& opcoes,
                                               TRelatoChamada* relato) {
  return std::make_unique<TServicoRest>(endereco, opcoes, relato);
}

}  // namespace submissao
