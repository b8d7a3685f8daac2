#include "platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>

#include "platform/Texto.h"

namespace plataforma {
namespace {

// "HTTP/1.1 404 Not Found" gives "Not Found".
std::string FraseStatus(std::string_view linha) {
  linha = Aparado(linha);
  for (int campo = 0; campo < 2; ++campo) {
    const auto espaco = linha.find(' ');
    if (espaco == std::string_view::npos) return {};
    linha.remove_prefix(espaco + 1);
  }
  return std::string(Aparado(linha));
}

void IniciaBiblioteca() {
  static std::once_flag feito;
  std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct TClienteHttp::Interno {
  explicit Interno(const TOpcoesHttp& o) : opcoes(o) {}

  // Attempts at a connection whose connect() a signal interrupted.
  static constexpr int kTentativasConexao = 3;

  const TOpcoesHttp& opcoes;
  CURL* curl = nullptr;
  TRespostaHttp resposta;
  bool excedeu = false;
  TCorpoPedido* fluxo = nullptr;  // the body being sent
  // Bytes of the body handed to libcurl: the one count of what went out.
  std::uint64_t enviados = 0;
  std::exception_ptr erroCorpo;
  char erro[CURL_ERROR_SIZE] = {};

  ~Interno() { Fecha(); }

  void Fecha() {
    if (curl) curl_easy_cleanup(curl);
    curl = nullptr;
  }

  static std::size_t RecebeCorpo(char* p, std::size_t tamanho, std::size_t n, void* dados) {
    auto* e = static_cast<Interno*>(dados);
    const std::size_t total = tamanho * n;
    if (total > e->opcoes.limiteResposta - e->resposta.corpo.size()) {
      e->excedeu = true;
      return 0;
    }
    e->resposta.corpo.append(p, total);
    return total;
  }

  // No exception may cross libcurl: a failure of the body is kept and thrown after the transfer.
  static std::size_t LeCorpo(char* destino, std::size_t tamanho, std::size_t n, void* dados) {
    auto* e = static_cast<Interno*>(dados);
    try {
      const std::size_t lidos = e->fluxo->Le(destino, tamanho * n);
      e->enviados += lidos;
      // Announced bytes that never come would leave the server waiting.
      if (lidos == 0 && e->enviados < e->fluxo->Tamanho())
        throw ETransporte(ETransporte::Tipo::CorpoIncompleto, 0, "request body ended early");
      return lidos;
    } catch (...) {
      e->erroCorpo = std::current_exception();
      return CURL_READFUNC_ABORT;
    }
  }

  // libcurl rewinds a body to send it again on a new connection when the one
  // it reused turns out dead; the server may have taken the first copy. A body
  // not yet begun is where it starts.
  static int Rebobina(void* dados, curl_off_t deslocamento, int origem) {
    const auto* e = static_cast<const Interno*>(dados);
    return deslocamento == 0 && origem == SEEK_SET && e->enviados == 0 ? CURL_SEEKFUNC_OK
                                                                       : CURL_SEEKFUNC_FAIL;
  }

  static std::size_t RecebeCabecalho(char* p, std::size_t tamanho, std::size_t n, void* dados) {
    auto* e = static_cast<Interno*>(dados);
    const std::string_view linha(p, tamanho * n);
    if (linha.starts_with("HTTP/")) {
      // An interim answer (100 Continue, a proxy's CONNECT) comes first; keep only the last.
      e->resposta.textoStatus = FraseStatus(linha);
      e->resposta.tipoConteudo.clear();
    } else if (const auto doisPontos = linha.find(':'); doisPontos != std::string_view::npos) {
      if (IgualSemCaixa(Aparado(linha.substr(0, doisPontos)), "Content-Type"))
        e->resposta.tipoConteudo = std::string(Aparado(linha.substr(doisPontos + 1)));
    }
    return tamanho * n;
  }

  void Abre() {
    IniciaBiblioteca();
    curl = curl_easy_init();
    if (!curl)
      throw ETransporte(ETransporte::Tipo::Falha, CURLE_FAILED_INIT, curl_easy_strerror(CURLE_FAILED_INIT));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Interno::RecebeCorpo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Interno::RecebeCabecalho);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Interno::LeCorpo);
    curl_easy_setopt(curl, CURLOPT_READDATA, this);
    curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, &Interno::Rebobina);
    curl_easy_setopt(curl, CURLOPT_SEEKDATA, this);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, opcoes.agenteUsuario.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // An address from the environment must not turn into a file or another protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, opcoes.segundosConexao);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, opcoes.segundosInatividade);
    // A server that trickles a byte now and then never trips the inactivity limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, opcoes.segundosPrazoTotal);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(opcoes.limiteResposta));
  }

  // Which side of the exchange failed. What went out is our own count of the
  // body handed over: libcurl's counters start again when it retries.
  ETransporte Classifica(CURLcode codigo, bool grande, const std::string& texto, bool temCorpo) {
    curl_off_t conexao = 0, total = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &conexao);
    curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &total);
    const bool semConexao =
        enviados == 0 &&
        (codigo == CURLE_COULDNT_RESOLVE_HOST || codigo == CURLE_COULDNT_RESOLVE_PROXY ||
         codigo == CURLE_COULDNT_CONNECT || codigo == CURLE_SSL_CONNECT_ERROR ||
         codigo == CURLE_PEER_FAILED_VERIFICATION || (codigo == CURLE_OPERATION_TIMEDOUT && conexao == 0));
    // Without a body only the request's head goes out; libcurl says when it did not.
    const bool completo =
        !semConexao && (temCorpo ? enviados >= fluxo->Tamanho() : codigo != CURLE_SEND_ERROR);
    const bool prazo = codigo == CURLE_OPERATION_TIMEDOUT && opcoes.segundosPrazoTotal > 0 &&
                       total >= static_cast<curl_off_t>(opcoes.segundosPrazoTotal) * 1000000 - 50000;
    const TFaseHttp fase = semConexao  ? TFaseHttp::Conexao
                           : !completo ? TFaseHttp::Envio
                                       : TFaseHttp::Resposta;
    return ETransporte(grande ? ETransporte::Tipo::RespostaGrandeDemais : ETransporte::Tipo::Falha, codigo,
                       texto, fase, completo, prazo);
  }

  // connect() interrupted by a signal: libcurl gives up on the address, though
  // nothing was sent.
  bool ConexaoInterrompida(CURLcode codigo) const {
    if (codigo != CURLE_COULDNT_CONNECT || enviados != 0) return false;
    long numero = 0;
    return curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &numero) == CURLE_OK && numero == EINTR;
  }

  TRespostaHttp Executa(const std::string& url, const std::vector<std::string>& cabecalhos,
                        TCorpoPedido* corpo, TConexaoHttp conexao) {
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> lista(nullptr, curl_slist_free_all);
    auto acrescenta = [&](const char* linha) {
      curl_slist* nova = curl_slist_append(lista.get(), linha);
      if (!nova)
        throw ETransporte(ETransporte::Tipo::Falha, CURLE_OUT_OF_MEMORY,
                          curl_easy_strerror(CURLE_OUT_OF_MEMORY));
      lista.release();
      lista.reset(nova);
    };
    for (const auto& c : cabecalhos) acrescenta(c.c_str());
    // The length is known: waiting for a 100 Continue would only add a round trip.
    if (corpo) acrescenta("Expect:");
    const long propria = conexao == TConexaoHttp::Propria ? 1L : 0L;

    CURLcode codigo = CURLE_OK;
    for (int tentativa = 1;; ++tentativa) {
      if (!curl) Abre();
      resposta = TRespostaHttp{};
      excedeu = false;
      erro[0] = '\0';
      fluxo = corpo;
      enviados = 0;
      erroCorpo = nullptr;
      if (corpo) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo->Tamanho()));
      } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
      }
      curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, propria);
      curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, propria);
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lista.get());

      codigo = curl_easy_perform(curl);
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
      if (erroCorpo) {
        fluxo = nullptr;
        // The connection carries half a request; only a new one can serve the next.
        Fecha();
        std::rethrow_exception(erroCorpo);
      }
      if (tentativa < kTentativasConexao && ConexaoInterrompida(codigo)) {
        Fecha();
        continue;
      }
      break;
    }
    if (codigo != CURLE_OK) {
      const bool grande = excedeu || codigo == CURLE_FILESIZE_EXCEEDED;
      std::string texto = erro[0] ? erro : curl_easy_strerror(codigo);
      while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
      const ETransporte falha = Classifica(codigo, grande, texto, corpo != nullptr);
      fluxo = nullptr;
      Fecha();
      throw falha;
    }
    fluxo = nullptr;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    resposta.status = static_cast<int>(status);
    return std::move(resposta);
  }
};

TClienteHttp::TClienteHttp(TOpcoesHttp opcoes)
    : opcoes_(std::move(opcoes)), interno_(std::make_unique<Interno>(opcoes_)) {}
TClienteHttp::~TClienteHttp() = default;

TRespostaHttp TClienteHttp::Executa(const std::string& url, const std::vector<std::string>& cabecalhos,
                                    TCorpoPedido* corpo, TConexaoHttp conexao) {
  return interno_->Executa(url, cabecalhos, corpo, conexao);
}

}  // namespace plataforma
