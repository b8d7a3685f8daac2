#include "platform/Http.h"

#include <windows.h>
// windows.h first: wininet.h needs its types.
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/windows/Largo.h"

namespace plataforma {
namespace {

using windows::Estreito;
using windows::Largo;

// Internet handles close on every path out.
struct TAlca {
  HINTERNET h = nullptr;
  TAlca() = default;
  explicit TAlca(HINTERNET a) : h(a) {}
  TAlca(const TAlca&) = delete;
  TAlca& operator=(const TAlca&) = delete;
  ~TAlca() {
    if (h) InternetCloseHandle(h);
  }
};

[[noreturn]] void Falha(DWORD codigo) {
  std::string texto;
  if (codigo == ERROR_INTERNET_EXTENDED_ERROR) {
    DWORD erro = 0, tamanho = 0;
    InternetGetLastResponseInfoW(&erro, nullptr, &tamanho);
    std::wstring info(tamanho + 1, L'\0');
    if (InternetGetLastResponseInfoW(&erro, info.data(), &tamanho)) texto = Estreito({info.data(), tamanho});
  }
  if (texto.empty()) texto = windows::TextoErro(codigo, L"wininet.dll");
  throw ETransporte(ETransporte::Tipo::Falha, static_cast<long>(codigo), texto);
}

[[noreturn]] void FalhaUltima() {
  Falha(GetLastError());
}

DWORD Milissegundos(long segundos) {
  return segundos <= 0 || segundos > 4'000'000 ? 0xFFFFFFFF : static_cast<DWORD>(segundos * 1000);
}

// A header of the answer as text; empty when absent.
std::string Consulta(HINTERNET pedido, DWORD qual) {
  DWORD tamanho = 0;
  HttpQueryInfoW(pedido, qual, nullptr, &tamanho, nullptr);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || tamanho == 0) return {};
  std::wstring valor(tamanho / sizeof(wchar_t) + 1, L'\0');
  if (!HttpQueryInfoW(pedido, qual, valor.data(), &tamanho, nullptr)) return {};
  valor.resize(tamanho / sizeof(wchar_t));
  return Estreito(valor);
}

}  // namespace

struct TClienteHttp::Interno {
  explicit Interno(const TOpcoesHttp& o) : opcoes(o) {}

  const TOpcoesHttp& opcoes;
  TAlca sessao;
  // Where the exchange under way stands, for a failure to tell.
  TFaseHttp fase = TFaseHttp::Conexao;
  bool pedidoCompleto = false;
  std::chrono::steady_clock::time_point inicio;

  void Comeca() {
    fase = TFaseHttp::Conexao;
    pedidoCompleto = false;
    inicio = std::chrono::steady_clock::now();
  }

  // WinINet has no limit for the whole exchange: it is checked between blocks.
  void ConfereOPrazo() const {
    if (opcoes.segundosPrazoTotal <= 0) return;
    if (std::chrono::steady_clock::now() - inicio < std::chrono::seconds(opcoes.segundosPrazoTotal)) return;
    throw ETransporte(ETransporte::Tipo::Falha, ERROR_INTERNET_TIMEOUT,
                      windows::TextoErro(ERROR_INTERNET_TIMEOUT, L"wininet.dll"), fase, pedidoCompleto, true);
  }

  // The failure again, with what the exchange had done by then.
  [[noreturn]] void Relanca(const ETransporte& e) {
    FechaSessao();
    const bool semConexao =
        e.Codigo() == ERROR_INTERNET_CANNOT_CONNECT || e.Codigo() == ERROR_INTERNET_NAME_NOT_RESOLVED ||
        e.Codigo() == ERROR_INTERNET_INVALID_URL || e.Codigo() == ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    const TFaseHttp onde = semConexao && !pedidoCompleto ? TFaseHttp::Conexao : fase;
    throw ETransporte(e.Motivo(), e.Codigo(), e.what(), onde, pedidoCompleto, e.PrazoEsgotado());
  }

  void Abre() {
    if (sessao.h) return;
    // PRECONFIG: the proxy set in the system's Internet Options applies.
    sessao.h =
        InternetOpenW(Largo(opcoes.agenteUsuario).c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!sessao.h) FalhaUltima();
  }

  void FechaSessao() {
    if (sessao.h) InternetCloseHandle(sessao.h);
    sessao.h = nullptr;
  }

  // Connects and prepares a request; the time-outs only hold when set on the request itself.
  HINTERNET Prepara(const std::string& url, const wchar_t* metodo, TAlca& conexao, TConexaoHttp uso) {
    Abre();
    const std::wstring endereco = Largo(url);
    URL_COMPONENTSW partes{};
    partes.dwStructSize = sizeof partes;
    wchar_t servidor[INTERNET_MAX_HOST_NAME_LENGTH + 1];
    std::wstring caminho(endereco.size() + 1, L'\0');
    std::wstring extra(endereco.size() + 1, L'\0');
    partes.lpszHostName = servidor;
    partes.dwHostNameLength = static_cast<DWORD>(std::size(servidor));
    partes.lpszUrlPath = caminho.data();
    partes.dwUrlPathLength = static_cast<DWORD>(caminho.size());
    partes.lpszExtraInfo = extra.data();
    partes.dwExtraInfoLength = static_cast<DWORD>(extra.size());
    if (!InternetCrackUrlW(endereco.c_str(), static_cast<DWORD>(endereco.size()), 0, &partes)) FalhaUltima();
    // An address from the settings must not turn into a file or another protocol.
    if (partes.nScheme != INTERNET_SCHEME_HTTP && partes.nScheme != INTERNET_SCHEME_HTTPS)
      Falha(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    caminho.resize(partes.dwUrlPathLength);
    caminho.append(extra.data(), partes.dwExtraInfoLength);
    if (caminho.empty()) caminho = L"/";

    conexao.h =
        InternetConnectW(sessao.h, servidor, partes.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!conexao.h) FalhaUltima();
    DWORD bandeiras = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                      INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT;
    if (uso == TConexaoHttp::Mantida) bandeiras |= INTERNET_FLAG_KEEP_CONNECTION;
    if (partes.nScheme == INTERNET_SCHEME_HTTPS) bandeiras |= INTERNET_FLAG_SECURE;
    HINTERNET pedido =
        HttpOpenRequestW(conexao.h, metodo, caminho.c_str(), L"HTTP/1.1", nullptr, nullptr, bandeiras, 0);
    if (!pedido) FalhaUltima();
    DWORD conectar = Milissegundos(opcoes.segundosConexao);
    DWORD inatividade = Milissegundos(opcoes.segundosInatividade);
    InternetSetOptionW(pedido, INTERNET_OPTION_CONNECT_TIMEOUT, &conectar, sizeof conectar);
    InternetSetOptionW(pedido, INTERNET_OPTION_SEND_TIMEOUT, &inatividade, sizeof inatividade);
    InternetSetOptionW(pedido, INTERNET_OPTION_RECEIVE_TIMEOUT, &inatividade, sizeof inatividade);
    return pedido;
  }

  // WinINet keeps connections in a pool of its own; one that ends with its
  // answer is never handed to a later request.
  static std::wstring Cabecalhos(const std::vector<std::string>& cabecalhos, TConexaoHttp uso) {
    std::string juntos;
    for (const auto& c : cabecalhos) juntos += c + "\r\n";
    if (uso == TConexaoHttp::Propria) juntos += "Connection: close\r\n";
    return Largo(juntos);
  }

  TRespostaHttp Recebe(HINTERNET pedido) {
    pedidoCompleto = true;
    fase = TFaseHttp::Resposta;
    TRespostaHttp resposta;
    // Without a status line WinINet takes whatever came (nothing, when the
    // server dropped the connection) as an HTTP/0.9 answer.
    const std::string brutos = Consulta(pedido, HTTP_QUERY_RAW_HEADERS_CRLF);
    if (brutos.rfind("HTTP/", 0) != 0) Falha(ERROR_HTTP_INVALID_SERVER_RESPONSE);
    DWORD status = 0, tamanho = sizeof status;
    if (!HttpQueryInfoW(pedido, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &tamanho, nullptr))
      FalhaUltima();
    resposta.status = static_cast<int>(status);
    resposta.textoStatus = Consulta(pedido, HTTP_QUERY_STATUS_TEXT);
    resposta.tipoConteudo = Consulta(pedido, HTTP_QUERY_CONTENT_TYPE);

    const std::string declarado = Consulta(pedido, HTTP_QUERY_CONTENT_LENGTH);
    const bool temTamanho = !declarado.empty() &&
                            declarado.find_first_not_of("0123456789") == std::string::npos &&
                            declarado.size() < 19;
    const unsigned long long esperado = temTamanho ? std::stoull(declarado) : 0;
    if (temTamanho && esperado > opcoes.limiteResposta)
      throw ETransporte(ETransporte::Tipo::RespostaGrandeDemais, 0, "answer of " + declarado + " bytes");

    char bloco[1 << 16];
    for (;;) {
      ConfereOPrazo();
      DWORD lidos = 0;
      if (!InternetReadFile(pedido, bloco, sizeof bloco, &lidos)) FalhaUltima();
      if (lidos == 0) break;
      if (lidos > opcoes.limiteResposta - resposta.corpo.size())
        throw ETransporte(ETransporte::Tipo::RespostaGrandeDemais, 0,
                          "answer over " + std::to_string(opcoes.limiteResposta) + " bytes");
      resposta.corpo.append(bloco, lidos);
    }
    // A connection closed early still ends the reading without an error.
    if (temTamanho && resposta.corpo.size() != esperado) Falha(ERROR_INTERNET_CONNECTION_RESET);
    return resposta;
  }

  // GET: no body, so nothing of it can go out twice.
  TRespostaHttp Obtem(const std::string& url, const std::vector<std::string>& cabecalhos, TConexaoHttp uso) {
    Comeca();
    try {
      TAlca conexao;
      TAlca pedido(Prepara(url, L"GET", conexao, uso));
      const std::wstring linhas = Cabecalhos(cabecalhos, uso);
      if (!HttpSendRequestW(pedido.h, linhas.empty() ? nullptr : linhas.c_str(),
                            static_cast<DWORD>(linhas.size()), nullptr, 0)) {
        // The request may have gone out whole and its answer failed: WinINet does not say.
        fase = TFaseHttp::Envio;
        FalhaUltima();
      }
      return Recebe(pedido.h);
    } catch (const ETransporte& e) {
      // The next request connects anew.
      Relanca(e);
    }
  }

  // POST: the body goes out through our own loop, which counts what WinINet
  // took; WinINet holds none of it, so it cannot send it again on its own.
  TRespostaHttp Posta(const std::string& url, const std::vector<std::string>& cabecalhos, TCorpoPedido& corpo,
                      TConexaoHttp uso) {
    Comeca();
    try {
      TAlca conexao;
      TAlca pedido(Prepara(url, L"POST", conexao, uso));
      const std::uint64_t total = corpo.Tamanho();
      if (total > 0xFFFFFFFFu) Falha(ERROR_NOT_ENOUGH_MEMORY);
      const std::wstring linhas = Cabecalhos(cabecalhos, uso);
      INTERNET_BUFFERSW buffers{};
      buffers.dwStructSize = sizeof buffers;
      buffers.lpcszHeader = linhas.empty() ? nullptr : linhas.c_str();
      buffers.dwHeadersLength = static_cast<DWORD>(linhas.size());
      buffers.dwHeadersTotal = buffers.dwHeadersLength;
      buffers.dwBufferTotal = static_cast<DWORD>(total);
      if (!HttpSendRequestExW(pedido.h, &buffers, nullptr, 0, 0)) FalhaUltima();
      fase = TFaseHttp::Envio;
      char bloco[1 << 16];
      std::uint64_t lidos = 0, entregues = 0;
      while (std::size_t n = corpo.Le(bloco, sizeof bloco)) {
        ConfereOPrazo();
        lidos += n;
        if (lidos > total) Falha(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        for (std::size_t feito = 0; feito < n;) {
          DWORD escritos = 0;
          if (!InternetWriteFile(pedido.h, bloco + feito, static_cast<DWORD>(n - feito), &escritos))
            FalhaUltima();
          feito += escritos;
          entregues += escritos;
        }
        // The last byte handed over: whatever fails now, the server may have it all.
        if (entregues == total) {
          pedidoCompleto = true;
          fase = TFaseHttp::Resposta;
        }
      }
      if (lidos != total) Falha(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
      pedidoCompleto = true;
      fase = TFaseHttp::Resposta;
      // ERROR_INTERNET_FORCE_RETRY asks for the request again: it is a failure here.
      if (!HttpEndRequestW(pedido.h, nullptr, 0, 0)) FalhaUltima();
      return Recebe(pedido.h);
    } catch (const ETransporte& e) {
      Relanca(e);
    }
  }
};

TClienteHttp::TClienteHttp(TOpcoesHttp opcoes)
    : opcoes_(std::move(opcoes)), interno_(std::make_unique<Interno>(opcoes_)) {}
TClienteHttp::~TClienteHttp() = default;

TRespostaHttp TClienteHttp::Executa(const std::string& url, const std::vector<std::string>& cabecalhos,
                                    TCorpoPedido* corpo, TConexaoHttp conexao) {
  return corpo ? interno_->Posta(url, cabecalhos, *corpo, conexao)
               : interno_->Obtem(url, cabecalhos, conexao);
}

}  // namespace plataforma
