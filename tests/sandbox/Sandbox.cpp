/*
 * Test support for driving the sandbox server as a real process. Sandbox starts the binary in a
 * fresh temporary folder, reads the address from its first line of output, and on destruction
 * stops it and fails the test if the exit status is not 0. The request helpers (Posta,
 * PostaEmPartes, Obtem, PedeRest, Chama) take the host and port from a Sandbox, send through
 * cpp-httplib, and return an Http that stays at status 0 when no answer came. Conexao sends raw
 * bytes over TCP for requests no HTTP client would send. The remaining helpers read answers
 * through libxml2 XPath, and Zip and Base64 encode payloads with libzip and OpenSSL or CryptoAPI,
 * which Envia combines with an MD5 digest into one EnviaArquivoSNGPC call.
 */
#include "sandbox/Sandbox.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <signal.h>
#include <zip.h>

#ifdef _WIN32
// After httplib.h, which brings winsock2.h before windows.h.
#include <wincrypt.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>

#include "platform/Resumo.h"
#include "support/Apoio.h"

namespace teste_sandbox {

namespace {

// Only &, < and > are replaced, which is enough because Envelope puts values in element content
// and never in attributes.
std::string Escapa(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '&')
      r += "&amp;";
    else if (c == '<')
      r += "&lt;";
    else if (c == '>')
      r += "&gt;";
    else
      r += c;
  }
  return r;
}

// A name under the temporary folder that nothing holds yet.
std::filesystem::path NomeNovo(const std::string& prefixo) {
  // The per-process random seed keeps parallel test processes apart, the atomic counter keeps
  // calls within one process apart, and the loop skips any name that already exists.
  static std::atomic<unsigned> contador{0};
  static const unsigned semente = std::random_device{}();
  std::filesystem::path p;
  do
    p = std::filesystem::temp_directory_path() /
        (prefixo + std::to_string(semente) + "-" + std::to_string(++contador));
  while (std::filesystem::exists(p));
  return p;
}

}  // namespace

Sandbox::Sandbox(std::vector<std::string> argumentos) {
#ifndef _WIN32
  // A client writing to a connection the sandbox has closed must see an error, not die.
  ::signal(SIGPIPE, SIG_IGN);
#endif
  pasta_ = NomeNovo("tramaldo-sandbox-");
  if (!std::filesystem::create_directory(pasta_))
    throw std::runtime_error("cannot create " + pasta_.string());
  // Port 0 lets the operating system pick a free port, so tests can run side by side; the caller's
  // arguments follow it.
  std::vector<std::string> todos = {"--port", "0"};
  todos.insert(todos.end(), argumentos.begin(), argumentos.end());
  processo_ = std::make_unique<apoio::Processo>(SANDBOX_BIN, todos, std::vector<std::string>{}, pasta_);
  // The address is the first line; a process that ends first has failed to start.
  std::string lido;
  // Polls stdout every 5 ms, for up to 30 s, until a newline appears. If the process dies or stays
  // silent, `lido` has no newline, substr keeps the whole text, and the shape check below rejects
  // it.
  for (const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       lido.find('\n') == std::string::npos && std::chrono::steady_clock::now() < limite;
       std::this_thread::sleep_for(std::chrono::milliseconds(5)))
    lido = processo_->SaidaAteAgora();
  primeiraLinha_ = lido.substr(0, lido.find('\n'));
#ifdef _WIN32
  // A text-mode line on Windows.
  if (primeiraLinha_.ends_with('\r')) primeiraLinha_.pop_back();
#endif
  // "tramaldo-sandbox: http://HOST:PORT/sngpc/webservice/sngpc.asmx"
  const std::string prefixo = "tramaldo-sandbox: http://";
  const std::string caminho = "/sngpc/webservice/sngpc.asmx";
  const auto doisPontos = primeiraLinha_.rfind(':');
  const bool forma = primeiraLinha_.rfind(prefixo, 0) == 0 && primeiraLinha_.ends_with(caminho) &&
                     doisPontos != std::string::npos && doisPontos > prefixo.size();
  const std::string porta =
      forma ? primeiraLinha_.substr(doisPontos + 1, primeiraLinha_.size() - caminho.size() - doisPontos - 1)
            : "";
  // A port of at most five digits cannot overflow std::stoi.
  if (porta.empty() || porta.size() > 5 || porta.find_first_not_of("0123456789") != std::string::npos) {
    // Stopping the process first copies its stderr into log_, so Log() in the message shows why it
    // failed.
    const int status = Encerra(SIGTERM);
    throw std::runtime_error("tramaldo-sandbox did not start (status " + std::to_string(status) + "): \"" +
                             primeiraLinha_ + "\"\n" + Log());
  }
  url_ = primeiraLinha_.substr(prefixo.size() - 7);
  host_ = primeiraLinha_.substr(prefixo.size(), doisPontos - prefixo.size());
  porta_ = std::stoi(porta);
}

Sandbox::~Sandbox() {
  // Every test checks a clean end: a sanitizer report or a crash shows up here.
  if (processo_) {
    const int status = Encerra(SIGTERM);
    if (status != 0) ADD_FAILURE() << "tramaldo-sandbox ended with status " << status << "\n" << Log();
  }
  // The error_code overload keeps a removal failure from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(pasta_, ec);
}

std::string Sandbox::UrlProducao() const {
  // The production path is the homologation path without the "/sngpc" prefix.
  return "http://" + host_ + ":" + std::to_string(porta_) + "/webservice/sngpc.asmx";
}

std::string Sandbox::Log() const {
  // While the process runs, its stderr is read live; after Encerra, processo_ is null and the copy
  // kept in log_ is returned.
  std::string log = processo_ ? processo_->ErrosAteAgora() : log_;
#ifdef _WIN32
  // Text-mode lines on Windows.
  for (auto i = log.find("\r\n"); i != std::string::npos; i = log.find("\r\n", i)) log.erase(i, 1);
#endif
  return log;
}

int Sandbox::Encerra(int sinal) {
  // A second call, for example from the destructor after a test has already stopped the process,
  // returns -1 and does nothing.
  if (!processo_) return -1;
#ifdef _WIN32
  // No signal reaches a program without a console: it is stopped as the task
  // manager would, a clean end when it was still running then.
  const bool parado = processo_->Termina(static_cast<unsigned>(128 + sinal));
#else
  processo_->Sinaliza(sinal);
#endif
  // Waits up to 60 s and keeps the stderr it collected before the Processo is released.
  const auto r = processo_->Espera(std::chrono::seconds(60));
  log_ = r.erros;
  // Resetting here makes Log() fall back to log_ and lets the destructor skip its own stop.
  processo_.reset();
#ifdef _WIN32
  if (parado) return 0;
#endif
  return r.status;
}

namespace {

#ifdef _WIN32
using Soquete = SOCKET;
const Soquete kSemSoquete = INVALID_SOCKET;
void Fecha(Soquete s) {
  ::closesocket(s);
}
constexpr int kSemSinal = 0;
constexpr int kFimDaEscrita = SD_SEND;
#else
using Soquete = int;
const Soquete kSemSoquete = -1;
void Fecha(Soquete s) {
  ::close(s);
}
// MSG_NOSIGNAL makes send to a closed peer return an error instead of raising SIGPIPE; Windows has
// no such signal, so its flag is 0.
constexpr int kSemSinal = MSG_NOSIGNAL;
constexpr int kFimDaEscrita = SHUT_WR;
#endif

// s_ starts at -1, which converts to -1 on POSIX and to INVALID_SOCKET (all bits set) on Windows,
// so Aberta() is false on both until a connect succeeds.
Soquete DoHandle(std::intptr_t s) {
  return static_cast<Soquete>(s);
}

}  // namespace

// No failure throws: if WSAStartup, socket or connect fails, s_ stays -1 and the test sees it
// through Aberta().
Conexao::Conexao(int porta) {
#ifdef _WIN32
  // The static initialiser runs WSAStartup once per process, on the first Conexao.
  static const bool iniciado = [] {
    WSADATA dados;
    return WSAStartup(MAKEWORD(2, 2), &dados) == 0;
  }();
  if (!iniciado) return;
#endif
  const Soquete s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == kSemSoquete) return;
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_port = htons(static_cast<uint16_t>(porta));
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) {
    Fecha(s);
    return;
  }
  s_ = static_cast<std::intptr_t>(s);
}

Conexao::~Conexao() {
  if (Aberta()) Fecha(DoHandle(s_));
}

bool Conexao::Aberta() const {
  return DoHandle(s_) != kSemSoquete;
}

bool Conexao::Envia(const std::string& bytes) {
  if (!Aberta()) return false;
  // A single send call; a partial write counts as failure, just like an error. The length is cast
  // to int to fit the Winsock signature.
  const auto n = ::send(DoHandle(s_), bytes.data(), static_cast<int>(bytes.size()), kSemSinal);
  return n >= 0 && static_cast<std::size_t>(n) == bytes.size();
}

void Conexao::FechaEscrita() {
  // A half-close tells the server the request has ended while the answer can still be read.
  if (Aberta()) ::shutdown(DoHandle(s_), kFimDaEscrita);
}

void Conexao::LeAteOFim() {
  char resposta[512];
  // Reads until recv returns 0 (the peer closed) or an error.
  while (Aberta() && ::recv(DoHandle(s_), resposta, sizeof resposta, 0) > 0) {
  }
}

// Parameter names are inserted as given and only their values are escaped. The operation element
// carries the tempuri.org namespace as its default.
std::string Envelope(const std::string& operacao,
                     const std::vector<std::pair<std::string, std::string>>& parametros) {
  std::string s =
      R"(<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/")"
      R"( xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
      "<SOAP-ENV:Body><" +
      operacao + R"( xmlns="http://tempuri.org/">)";
  for (const auto& [nome, valor] : parametros) s += "<" + nome + ">" + Escapa(valor) + "</" + nome + ">";
  s += "</" + operacao + "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return s;
}

// Each call uses a new client, so no connection is shared between requests; a transport failure
// returns the default Http with status 0.
Http Posta(const Sandbox& s, const std::string& caminho, const std::string& corpo,
           const std::string& operacao, int timeoutSegundos) {
  httplib::Client cliente(s.Host(), s.Porta());
  cliente.set_read_timeout(timeoutSegundos, 0);
  httplib::Headers cabecalhos;
  // The SOAPAction value is written inside double quotes.
  if (!operacao.empty()) cabecalhos.emplace("SOAPAction", "\"http://tempuri.org/" + operacao + "\"");
  const auto r = cliente.Post(caminho.c_str(), cabecalhos, corpo, "text/xml; charset=\"utf-8\"");
  if (!r) return {};
  return {r->status, r->get_header_value("Content-Type"), r->body, r->get_header_value("WWW-Authenticate")};
}

Http PostaEmPartes(const Sandbox& s, const std::string& caminho, const std::string& corpo,
                   const std::string& operacao, std::size_t pedaco) {
  httplib::Client cliente(s.Host(), s.Porta());
  httplib::Headers cabecalhos;
  if (!operacao.empty()) cabecalhos.emplace("SOAPAction", "\"http://tempuri.org/" + operacao + "\"");
  // A content provider without a length makes httplib send the body with chunked encoding. With a
  // 10-byte body and `pedaco` 4, the calls write 4, 4 and 2 bytes, then done() is called at offset
  // 10.
  const auto r = cliente.Post(
      caminho, cabecalhos,
      [&](std::size_t deslocamento, httplib::DataSink& destino) {
        if (deslocamento < corpo.size())
          destino.write(corpo.data() + deslocamento, std::min(pedaco, corpo.size() - deslocamento));
        else
          destino.done();
        return true;
      },
      "text/xml");
  if (!r) return {};
  return {r->status, r->get_header_value("Content-Type"), r->body, r->get_header_value("WWW-Authenticate")};
}

Http Obtem(const Sandbox& s, const std::string& caminhoEConsulta) {
  httplib::Client cliente(s.Host(), s.Porta());
  const auto r = cliente.Get(caminhoEConsulta.c_str());
  if (!r) return {};
  return {r->status, r->get_header_value("Content-Type"), r->body, r->get_header_value("WWW-Authenticate")};
}

Http PedeRest(const Sandbox& s, const std::string& metodo, const std::string& caminho,
              const std::string& tipo, const std::string& corpo, const std::string& token) {
  httplib::Client cliente(s.Host(), s.Porta());
  cliente.set_read_timeout(30, 0);
  httplib::Headers cabecalhos;
  if (!token.empty()) cabecalhos.emplace("Authorization", "Bearer " + token);
  // Any method other than "GET" is sent as a POST.
  const auto r =
      metodo == "GET" ? cliente.Get(caminho, cabecalhos) : cliente.Post(caminho, cabecalhos, corpo, tipo);
  if (!r) return {};
  return {r->status, r->get_header_value("Content-Type"), r->body, r->get_header_value("WWW-Authenticate")};
}

Http Chama(const Sandbox& s, const std::string& operacao,
           const std::vector<std::pair<std::string, std::string>>& parametros) {
  return Posta(s, "/sngpc/webservice/sngpc.asmx", Envelope(operacao, parametros), operacao);
}

namespace {

// The document is parsed with network access off and error output silenced. An unparsable document
// gives "<not XML>", and a result that is not an XPath string gives an empty string, which is why
// every caller wraps its expression in string().
std::string AvaliaXPath(const std::string& xml, const std::string& expressao) {
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeDoc);
  if (!doc) return "<not XML>";
  std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> ctx(xmlXPathNewContext(doc.get()),
                                                                       xmlXPathFreeContext);
  std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> r(
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expressao.c_str()), ctx.get()),
      xmlXPathFreeObject);
  if (!r || r->type != XPATH_STRING || !r->stringval) return {};
  return reinterpret_cast<const char*>(r->stringval);
}

}  // namespace

bool Recibo(const std::string& texto, const std::string& hash) {
  // The receipt text is fixed except for the date and time, marked with "#", and the exact hash.
  return Molde(texto, "Arquivo recebido com sucesso em ##/##/#### às ##:##:##. Hash: " + hash + ".");
}

std::string XPath(const std::string& xml, const std::string& expressao) {
  return AvaliaXPath(xml, expressao);
}

std::string Texto(const std::string& xml, const std::string& nomeLocal) {
  // nomeLocal is spliced into the expression as is. Matching on local-name() ignores namespace
  // prefixes, and [1] picks the first match in document order.
  return AvaliaXPath(xml, "string((//*[local-name()='" + nomeLocal + "'])[1])");
}

int Conta(const std::string& xml, const std::string& nomeLocal) {
  // count() comes back as a number string. If the answer is not XML, stoi gets "<not XML>" and
  // throws std::invalid_argument.
  return std::stoi(AvaliaXPath(xml, "string(count(//*[local-name()='" + nomeLocal + "']))"));
}

std::string Resultado(const Http& h) {
  // XPath substring is 1-based, so starting at length-5 takes the last six characters. For
  // "EnviaArquivoSNGPCResult" (23 characters) it starts at 18 and yields "Result".
  return AvaliaXPath(h.corpo,
                     "string((//*[substring(local-name(), string-length(local-name()) - 5) = 'Result'])[1])");
}

std::string Zip(const std::vector<std::pair<std::string, std::string>>& entradas) {
  // libzip writes no file for an archive without entries: just the end of central directory record.
  if (entradas.empty()) return std::string("PK\x05\x06", 4) + std::string(18, '\0');
  const std::string modelo = NomeNovo("tramaldo-zip-").string();
  int erro = 0;
  // ZIP_EXCL makes the open fail if the name was taken after NomeNovo checked it.
  zip_t* z = zip_open(modelo.c_str(), ZIP_CREATE | ZIP_EXCL, &erro);
  if (!z) throw std::runtime_error("zip_open");
  for (const auto& [nome, conteudo] : entradas) {
    // With freep 0 the source borrows each string's bytes without copying, which works because
    // `entradas` outlives zip_close, where the data is read.
    zip_source_t* fonte = zip_source_buffer(z, conteudo.data(), conteudo.size(), 0);
    if (!fonte || zip_file_add(z, nome.c_str(), fonte, ZIP_FL_ENC_UTF_8) < 0)
      throw std::runtime_error("zip_file_add");
  }
  if (zip_close(z) != 0) throw std::runtime_error("zip_close");
  std::string bytes = apoio::LeArquivo(modelo);
  std::filesystem::remove(modelo);
  return bytes;
}

std::string Base64(const std::string& bytes) {
  // Another library's encoder than the program's, in one piece, then cut in lines.
  std::string plano(4 * ((bytes.size() + 2) / 3) + 1, '\0');
#ifdef _WIN32
  DWORD n = static_cast<DWORD>(plano.size());
  if (!bytes.empty() &&
      !CryptBinaryToStringA(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                            CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, plano.data(), &n))
    throw std::runtime_error("CryptBinaryToStringA");
  // No call is made for empty input, so the length is set to 0 here.
  if (bytes.empty()) n = 0;
#else
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(plano.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
#endif
  // Drops the NUL and any spare room, keeping only the encoded characters.
  plano.resize(static_cast<std::size_t>(n));
  std::string s;
  // Every full 76-character line is followed by CR LF, and a shorter last line is not. 100
  // characters become 76 + CRLF + 24; 152 characters end with CRLF.
  for (std::size_t i = 0; i < plano.size(); i += 76) {
    s += plano.substr(i, 76);
    if (i + 76 <= plano.size()) s += "\r\n";
  }
  return s;
}

std::string MensagemMovimentacao(const std::string& cnpj, const std::string& cpf) {
  // A fixed one-month period with empty medicine and input lists; only the CNPJ and CPF vary.
  return R"(<?xml version="1.0" encoding="iso-8859-1"?>)"
         "\n"
         R"(<mensagemSNGPC xmlns="urn:sngpc-schema"><cabecalho><cnpjEmissor>)" +
         cnpj + "</cnpjEmissor><cpfTransmissor>" + cpf +
         "</cpfTransmissor><dataInicio>2024-03-01</dataInicio><dataFim>2024-03-31</dataFim></cabecalho>"
         "<corpo><medicamentos/><insumos/></corpo></mensagemSNGPC>";
}

std::string MensagemInventario(const std::string& cnpj) {
  return R"(<?xml version="1.0" encoding="iso-8859-1"?>)"
         "\n"
         R"(<mensagemSNGPCInventario xmlns="urn:sngpc-schema"><cabecalho><cnpjEmissor>)" +
         cnpj +
         "</cnpjEmissor><cpfTransmissor>12345678909</cpfTransmissor><data>2024-02-29</data></cabecalho>"
         "<corpo><medicamentos/><insumos/></corpo></mensagemSNGPCInventario>";
}

// The archive is sent Base64-encoded, and HashIdentificacao is the MD5 hex digest of its raw
// bytes, which Recibo can then be checked against.
Http Envia(const Sandbox& s, const std::string& arquivo, const std::string& email, const std::string& senha) {
  return Chama(s, "EnviaArquivoSNGPC",
               {{"Email", email},
                {"Senha", senha},
                {"Arq", Base64(arquivo)},
                {"HashIdentificacao", plataforma::Md5Hex(arquivo)}});
}

}  // namespace teste_sandbox
