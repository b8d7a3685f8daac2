// Helpers for the tests of tramaldo-sandbox: the real process, SOAP requests
// to it, and the archives and messages it receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/Apoio.h"

namespace teste_sandbox {

// A running tramaldo-sandbox on a free loopback port, with its own working
// folder (data in the default sandbox-dados/).
// Stopped with SIGTERM (on Windows, TerminateProcess) when the object ends, if
// the test has not stopped it; it must then end with status 0.
class Sandbox {
 public:
  explicit Sandbox(std::vector<std::string> argumentos = {});
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& Url() const { return url_; }  // homologation path, from the first line printed
  const std::string& PrimeiraLinha() const { return primeiraLinha_; }
  std::string UrlProducao() const;
  const std::string& Host() const { return host_; }
  int Porta() const { return porta_; }
  std::filesystem::path Pasta() const { return pasta_; }
  std::filesystem::path Dados() const { return pasta_ / "sandbox-dados"; }
  std::string Log() const;  // its standard error so far

  // Sends the signal and waits; the exit status, or 128 + signal when killed.
  // On Windows it is terminated instead: 0 when it was still running, else
  // the status it had ended with.
  int Encerra(int sinal);

 private:
  std::unique_ptr<apoio::Processo> processo_;
  std::string log_;  // once it has ended
  std::filesystem::path pasta_;
  std::string primeiraLinha_;
  std::string url_;
  std::string host_;
  int porta_ = 0;
};

// A raw TCP connection to a loopback port, for requests no HTTP client sends.
class Conexao {
 public:
  explicit Conexao(int porta);
  ~Conexao();
  Conexao(const Conexao&) = delete;
  Conexao& operator=(const Conexao&) = delete;

  bool Aberta() const;  // connected
  // Sends every byte; false when the peer has gone (never a signal).
  bool Envia(const std::string& bytes);
  void FechaEscrita();
  void LeAteOFim();  // reads and drops what comes until the peer closes

 private:
  std::intptr_t s_ = -1;  // a socket or a Winsock SOCKET
};

struct Http {
  int status = 0;  // 0 when no answer came
  std::string tipo;
  std::string corpo;
  std::string desafio;  // WWW-Authenticate
};

// A SOAP 1.1 request as the communicator writes it.
std::string Envelope(const std::string& operacao,
                     const std::vector<std::pair<std::string, std::string>>& parametros);

// POSTs a body with the operation's SOAPAction (none when `operacao` is empty).
Http Posta(const Sandbox& s, const std::string& caminho, const std::string& corpo,
           const std::string& operacao, int timeoutSegundos = 30);
// The same POST with the body sent in chunks of `pedaco` bytes, its length not announced.
Http PostaEmPartes(const Sandbox& s, const std::string& caminho, const std::string& corpo,
                   const std::string& operacao, std::size_t pedaco);
Http Obtem(const Sandbox& s, const std::string& caminhoEConsulta);
// A call of the REST API: GET or POST (with a body of that type), with the
// bearer token when one is given.
Http PedeRest(const Sandbox& s, const std::string& metodo, const std::string& caminho,
              const std::string& tipo = "", const std::string& corpo = "", const std::string& token = "");

// Calls an operation on the homologation path.
Http Chama(const Sandbox& s, const std::string& operacao,
           const std::vector<std::pair<std::string, std::string>>& parametros);

using apoio::Molde;
// The receipt for an accepted archive of that digest, with its date and time.
bool Recibo(const std::string& texto, const std::string& hash);

// A string-valued XPath expression over a document ("<not XML>" when it does not parse).
std::string XPath(const std::string& xml, const std::string& expressao);
// The text of the first element with that local name (after an XPath on local-name()).
std::string Texto(const std::string& xml, const std::string& nomeLocal);
// Number of elements with that local name.
int Conta(const std::string& xml, const std::string& nomeLocal);
// The <Op>Result text of an answer.
std::string Resultado(const Http& h);

// A ZIP archive with the given entries, deflated.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entradas);
// Base64 in lines of 76 characters ending CR LF, as the communicator writes it.
std::string Base64(const std::string& bytes);

// Minimal messages; with the default values they are valid against the agency's schema.
std::string MensagemMovimentacao(const std::string& cnpj = "11222333000181",
                                 const std::string& cpf = "12345678909");
std::string MensagemInventario(const std::string& cnpj = "11222333000181");

// EnviaArquivoSNGPC with an archive holding one envio.xml, with the demo account.
Http Envia(const Sandbox& s, const std::string& arquivo, const std::string& email = "demo@farmacia.example",
           const std::string& senha = "demo123");

}  // namespace teste_sandbox
