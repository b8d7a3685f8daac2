/*
 * Test helpers for building fixed-width input lines by column, reading and writing files, running
 * a child process with its output captured in temporary files, running the program on an input
 * file and splitting its return file, and building or extracting XML pieces through the
 * translation catalogue. DiretorioTemporario makes a fresh folder the current directory, and the
 * helpers that use relative names (RodaTramaldo, TraduzTexto, ArquivosCom) act inside it. A
 * Processo's output files stay on disk until Espera or its destructor reads and removes them, so
 * SaidaAteAgora can look at them while the child runs.
 */
#include "support/Apoio.h"

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The POSIX constructor walks this array to pass the current environment on to the child.
extern char** environ;
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/Texto.h"

namespace {

// The id goes into temporary names so that test programs running side by side get different
// folders and files.
int IdDoProcesso() {
#ifdef _WIN32
  return ::_getpid();
#else
  return ::getpid();
#endif
}

}  // namespace

namespace apoio {

// Columns count from 1, so text is written at index posicao - 1, padding with spaces when the line
// is shorter; for example, on an empty line Em(3, "AB") gives "  AB". Text already there is
// overwritten, not shifted.
Linha& Linha::Em(int posicao, std::string_view valor) {
  const auto inicio = static_cast<std::size_t>(posicao - 1);
  if (texto_.size() < inicio + valor.size()) texto_.resize(inicio + valor.size(), ' ');
  texto_.replace(inicio, valor.size(), valor);
  return *this;
}

// Only pads with spaces up to tamanho; a longer line is never cut.
Linha& Linha::Ate(int tamanho) {
  if (texto_.size() < static_cast<std::size_t>(tamanho))
    texto_.resize(static_cast<std::size_t>(tamanho), ' ');
  return *this;
}

std::string Cp1252(std::string_view utf8) {
  return plataforma::Utf8ParaCp1252(utf8);
}

// Each line is followed by fim, the last one too; an empty list gives an empty string.
std::string Arquivo(std::initializer_list<std::string> linhas, std::string_view fim) {
  std::string s;
  for (const auto& l : linhas) s.append(l).append(fim);
  return s;
}

// Read in binary mode so CR LF pairs come back byte for byte; a file that cannot be opened throws
// rather than reading as empty.
std::string LeArquivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The stream is checked after the write, so a failed open and a failed write both throw; an
// existing file is truncated.
void GravaArquivo(const std::filesystem::path& p, std::string_view conteudo) {
  std::ofstream f(p, std::ios::binary);
  f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

// anterior_ is filled in the initializer, before the change of directory, so the destructor can go
// back to it; the name joins the process id with a random number.
DiretorioTemporario::DiretorioTemporario() : anterior_(std::filesystem::current_path()) {
  std::random_device rd;
  caminho_ = std::filesystem::temp_directory_path() /
             ("tramaldo-teste-" + std::to_string(IdDoProcesso()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(caminho_);
  std::filesystem::current_path(caminho_);
}

// The old directory is restored before removal, so the process never sits in a folder being
// deleted; error codes keep the destructor from throwing.
DiretorioTemporario::~DiretorioTemporario() {
  std::error_code ec;
  std::filesystem::current_path(anterior_, ec);
  std::filesystem::remove_all(caminho_, ec);
}

namespace {

// Files for a child's output, unique among this test program's children.
std::filesystem::path ArquivoDeSaida(const char* tipo) {
  // The static atomic counter keeps names distinct between threads of this process, and the
  // process id keeps them distinct between processes.
  static std::atomic<int> contador{0};
  return std::filesystem::temp_directory_path() /
         ("tramaldo-" + std::string(tipo) + "-" + std::to_string(IdDoProcesso()) + "-" +
          std::to_string(++contador));
}

// A missing file reads as empty, and a failed removal is ignored.
std::string LeERemove(const std::filesystem::path& p) {
  std::string conteudo;
  if (std::filesystem::exists(p)) conteudo = LeArquivo(p);
  std::error_code ec;
  std::filesystem::remove(p, ec);
  return conteudo;
}

}  // namespace

#ifdef _WIN32

namespace {

// Called twice: the first call gives the length in wide characters and the second fills the
// buffer. Empty input returns early, since a zero length cannot size the buffer.
std::wstring Largo(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// Quoted as CommandLineToArgvW reads it back.
std::wstring Citado(const std::wstring& a) {
  // Backslashes are counted and held back: before a quote they are doubled plus one to escape it,
  // at the end they are doubled because the closing quote follows, and elsewhere they stay as they
  // are. For example, a\"b becomes "a\\\"b", which reads back as a\"b.
  std::wstring r = L"\"";
  std::size_t barras = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++barras;
      continue;
    }
    r.append(c == L'"' ? barras * 2 + 1 : barras, L'\\');
    barras = 0;
    r += c;
  }
  r.append(barras * 2, L'\\');
  return r + L"\"";
}

HANDLE Herdavel(const std::filesystem::path& p) {
  // The handle is inheritable, so with STARTF_USESTDHANDLES and inheritance on, the child writes
  // to it. FILE_SHARE_READ lets SaidaAteAgora read the file while the child holds it, and
  // CREATE_ALWAYS truncates it.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(p.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

struct Processo::Dados {
  std::filesystem::path saida = ArquivoDeSaida("out"), erros = ArquivoDeSaida("err");
  PROCESS_INFORMATION pi{};
  bool iniciado = false, terminado = false, morto = false;
};

Processo::Processo(const std::string& programa, const std::vector<std::string>& argumentos,
                   const std::vector<std::string>& ambiente, const std::filesystem::path& pasta)
    : d_(std::make_unique<Dados>()) {
  // The child inherits this process's environment, with the additions for its start only.
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> anteriores;
  // The additions go into this process's own environment, since CreateProcessW gets a null
  // environment block and copies the parent's. Each old value is kept so it can be put back after
  // the start.
  for (const auto& a : ambiente) {
    const auto igual = a.find('=');
    const std::wstring nome = Largo(a.substr(0, igual));
    // 32768 wide characters is the largest value an environment variable can hold; a zero return
    // is taken as unset.
    std::wstring valor(32768, L'\0');
    const DWORD n = GetEnvironmentVariableW(nome.c_str(), valor.data(), 32768);
    anteriores.emplace_back(nome, n ? std::optional<std::wstring>(valor.substr(0, n)) : std::nullopt);
    SetEnvironmentVariableW(nome.c_str(), Largo(a.substr(igual + 1)).c_str());
  }
  std::wstring linha = Citado(Largo(programa));
  for (const auto& a : argumentos) linha += L" " + Citado(Largo(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = Herdavel(d_->saida);
  si.hStdError = Herdavel(d_->erros);
  d_->iniciado = CreateProcessW(nullptr, linha.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                pasta.empty() ? nullptr : pasta.wstring().c_str(), &si, &d_->pi) != 0;
  // Taken before the environment is restored, because the SetEnvironmentVariableW calls that
  // follow may change the last error.
  const DWORD erro = GetLastError();
  // Restored in reverse, so a name given twice ends with the value it had before the first
  // addition.
  for (auto it = anteriores.rbegin(); it != anteriores.rend(); ++it)
    SetEnvironmentVariableW(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
  // The child holds its own copies; the parent's are closed so only the child keeps the files
  // open.
  CloseHandle(si.hStdOutput);
  CloseHandle(si.hStdError);
  if (!d_->iniciado) ADD_FAILURE() << "cannot start " << programa << " (error " << erro << ")";
}

Processo::~Processo() {
  // A child still running is killed with status 137 and waited for, so its handles are closed
  // before its output files are removed.
  if (d_->iniciado && !d_->terminado) {
    TerminateProcess(d_->pi.hProcess, 137);
    WaitForSingleObject(d_->pi.hProcess, INFINITE);
  }
  if (d_->iniciado) {
    CloseHandle(d_->pi.hThread);
    CloseHandle(d_->pi.hProcess);
  }
  LeERemove(d_->saida);
  LeERemove(d_->erros);
}

void Processo::Mata() {
  if (d_->iniciado && !d_->terminado && TerminateProcess(d_->pi.hProcess, 137)) d_->morto = true;
}

bool Processo::Termina(unsigned status) {
  // Acts only on a child that is still running (a zero-time wait times out); status becomes its
  // exit code, and the return says whether the termination was asked for.
  if (!d_->iniciado || d_->terminado || WaitForSingleObject(d_->pi.hProcess, 0) != WAIT_TIMEOUT) return false;
  return TerminateProcess(d_->pi.hProcess, status) != 0;
}

ResultadoProcesso Processo::Espera(std::chrono::milliseconds limite) {
  ResultadoProcesso r;
  // 127 stands for a child that never started or was already waited for; the files are then left
  // to the destructor.
  if (!d_->iniciado || d_->terminado) {
    r.status = 127;
    return r;
  }
  // On timeout the child is killed with 137 and waited for without limit, so the exit code and
  // files are final when read.
  if (WaitForSingleObject(d_->pi.hProcess, static_cast<DWORD>(limite.count())) == WAIT_TIMEOUT) {
    r.esgotado = true;
    TerminateProcess(d_->pi.hProcess, 137);
    WaitForSingleObject(d_->pi.hProcess, INFINITE);
  }
  d_->terminado = true;
  DWORD status = 0;
  GetExitCodeProcess(d_->pi.hProcess, &status);
  r.status = static_cast<int>(status);
  r.saida = LeERemove(d_->saida);
  r.erros = LeERemove(d_->erros);
  if (r.esgotado) ADD_FAILURE() << "the child ran past " << limite.count() << " ms and was killed";
  return r;
}

#else

struct Processo::Dados {
  std::filesystem::path saida = ArquivoDeSaida("out"), erros = ArquivoDeSaida("err");
  pid_t pid = -1;
  bool terminado = false;
};

Processo::Processo(const std::string& programa, const std::vector<std::string>& argumentos,
                   const std::vector<std::string>& ambiente, const std::filesystem::path& pasta)
    : d_(std::make_unique<Dados>()) {
  // This environment, with the additions in place of the same names; of two
  // additions of one name the later wins, as it would set one after the other.
  std::vector<std::string> variaveis;
  const auto nome = [](std::string_view v) { return v.substr(0, v.find('=')); };
  // Going through the additions from the last backwards keeps only the last of each name; for
  // example, {"A=1", "A=2"} puts only "A=2" in.
  for (auto a = ambiente.rbegin(); a != ambiente.rend(); ++a) {
    bool repetida = false;
    for (const auto& v : variaveis) repetida = repetida || nome(v) == nome(*a);
    if (!repetida) variaveis.push_back(*a);
  }
  // Inherited entries whose name matches any addition are left out, so the child sees only the
  // added value.
  for (char** e = environ; *e; ++e) {
    bool substituida = false;
    for (const auto& a : ambiente) substituida = substituida || nome(a) == nome(*e);
    if (!substituida) variaveis.emplace_back(*e);
  }
  // envp is built only after variaveis stops growing, because a push_back could move the strings
  // its pointers aim at; argv[0] is the program path.
  std::vector<char*> envp, argv{const_cast<char*>(programa.c_str())};
  for (auto& v : variaveis) envp.push_back(v.data());
  envp.push_back(nullptr);
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  // The child's standard output and error are opened on the files, created with mode 0600;
  // standard input is inherited.
  posix_spawn_file_actions_addopen(&acoes, 1, d_->saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&acoes, 2, d_->erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // A glibc extension; the child changes directory before running the program.
  if (!pasta.empty()) posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
  // glibc reports a program that cannot be run here, not as the child's status.
  const int erro = ::posix_spawn(&d_->pid, programa.c_str(), &acoes, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acoes);
  // The pid is reset so that Espera returns 127 and the destructor sends no signal.
  if (erro != 0) {
    d_->pid = -1;
    ADD_FAILURE() << "cannot start " << programa << ": " << std::strerror(erro);
  }
}

Processo::~Processo() {
  // A child not yet waited for is killed and reaped, so it neither lingers nor holds the files
  // being removed.
  if (d_->pid > 0 && !d_->terminado) {
    ::kill(d_->pid, SIGKILL);
    ::waitpid(d_->pid, nullptr, 0);
  }
  LeERemove(d_->saida);
  LeERemove(d_->erros);
}

void Processo::Mata() {
  Sinaliza(SIGKILL);
}

void Processo::Sinaliza(int sinal) {
  if (d_->pid > 0 && !d_->terminado) ::kill(d_->pid, sinal);
}

ResultadoProcesso Processo::Espera(std::chrono::milliseconds limite) {
  ResultadoProcesso r;
  if (d_->pid <= 0 || d_->terminado) {
    r.status = 127;
    return r;
  }
  // Polls with WNOHANG, with pauses doubling from 1 ms up to a cap of 50 ms; at the deadline the
  // child is killed and reaped with a blocking wait.
  const auto fim = std::chrono::steady_clock::now() + limite;
  int status = 0;
  for (auto pausa = std::chrono::milliseconds(1); ::waitpid(d_->pid, &status, WNOHANG) == 0;
       pausa = std::min(pausa * 2, std::chrono::milliseconds(50))) {
    if (std::chrono::steady_clock::now() >= fim) {
      r.esgotado = true;
      ::kill(d_->pid, SIGKILL);
      ::waitpid(d_->pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(pausa);
  }
  d_->terminado = true;
  // A child ended by a signal reports 128 plus the signal number; for example, SIGKILL (9) gives
  // 137, the same code the Windows side uses.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.saida = LeERemove(d_->saida);
  r.erros = LeERemove(d_->erros);
  if (r.esgotado) ADD_FAILURE() << "the child ran past " << limite.count() << " ms and was killed";
  return r;
}

#endif

// May be called while the child runs and gives what has been written so far; a file not yet
// created reads as empty.
std::string Processo::SaidaAteAgora() const {
  std::error_code ec;
  return std::filesystem::exists(d_->saida, ec) ? LeArquivo(d_->saida) : std::string();
}

std::string Processo::ErrosAteAgora() const {
  std::error_code ec;
  return std::filesystem::exists(d_->erros, ec) ? LeArquivo(d_->erros) : std::string();
}

ResultadoProcesso Executa(const std::string& programa, const std::vector<std::string>& argumentos,
                          const std::vector<std::string>& ambiente, std::chrono::milliseconds limite) {
  // The temporary Processo is destroyed after Espera has reaped the child and removed its files,
  // so the destructor has nothing left to kill.
  return Processo(programa, argumentos, ambiente).Espera(limite);
}

std::string Rodada::Resposta() const {
  // Only a return of exactly three lines has an answer: the text after the first ": " on its
  // second line.
  if (linhas.size() != 3) return {};
  const auto p = linhas[1].find(": ");
  return p == std::string::npos ? std::string() : linhas[1].substr(p + 2);
}

// Uses fixed names in the current directory, so it belongs inside a DiretorioTemporario; when
// RETORNO.TXT is absent, linhas stays empty.
Rodada RodaTramaldo(const std::string& entrada, const std::vector<std::string>& ambiente) {
  GravaArquivo("ENTRADA.TXT", entrada);
  Rodada r;
  r.processo = Executa(TRAMALDO_BIN, {"ENTRADA.TXT", "RETORNO.TXT"}, ambiente);
  if (std::filesystem::exists("RETORNO.TXT")) r.linhas = LinhasRetorno(LeArquivo("RETORNO.TXT"));
  return r;
}

bool Molde(std::string_view texto, std::string_view molde) {
  // Lengths must match; each '#' in the pattern takes one ASCII digit, and any other character
  // must be equal. For example, "2024-03" fits "####-##".
  if (texto.size() != molde.size()) return false;
  for (std::size_t i = 0; i < texto.size(); ++i)
    if (molde[i] == '#' ? !(texto[i] >= '0' && texto[i] <= '9') : texto[i] != molde[i]) return false;
  return true;
}

std::filesystem::path Referencia(std::string_view arquivo) {
  return std::filesystem::path(TRAMALDO_REFERENCIA_DIR) / arquivo;
}

bool TemReferencia() {
  return std::filesystem::exists(Referencia("sngpc.xsd"));
}

// linhas counts the header and the "99" trailer too: the example's body lines (up to the first
// line starting with "99") are repeated in turn. With 5 lines and a two-line body this gives
// header, b0, b1, b0, 99.
std::string MovimentoRepetido(long linhas) {
  const std::string exemplo = LeArquivo(std::string(TRAMALDO_EXAMPLES_DIR) + "/movimentacao.txt");
  std::vector<std::string> corpo;
  std::istringstream entrada(exemplo);
  std::string cabecalho, linha;
  std::getline(entrada, cabecalho);
  while (std::getline(entrada, linha) && linha.rfind("99", 0) != 0) corpo.push_back(linha);
  std::string texto = cabecalho + "\n";
  for (long i = 0; i < linhas - 2; ++i)
    texto.append(corpo[static_cast<std::size_t>(i) % corpo.size()]).append("\n");
  return texto + "99\r\n";
}

// Looks only in the current directory and returns bare file names, in the order the directory
// iterator gives.
std::vector<std::string> ArquivosCom(std::string_view parte) {
  std::vector<std::string> nomes;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename().string().find(parte) != std::string::npos)
      nomes.push_back(e.path().filename().string());
  return nomes;
}

// Splits on CR LF only: a final CR LF adds no empty line, text after the last pair becomes a line,
// and a lone LF stays inside its line. For example, "A\r\nB" gives {"A", "B"}.
std::vector<std::string> LinhasRetorno(const std::string& conteudo) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  for (std::size_t p; (p = conteudo.find("\r\n", inicio)) != std::string::npos; inicio = p + 2)
    linhas.push_back(conteudo.substr(inicio, p - inicio));
  if (inicio < conteudo.size()) linhas.push_back(conteudo.substr(inicio));
  return linhas;
}

}  // namespace apoio

#include "translate/Catalogo.h"
#include "translate/Mensagem.h"
#include "translate/Traducao.h"

namespace apoio {

// Writes entrada.txt and the message files in the current directory, translates through the
// catalogue into t.dados, saves the message, and returns its XML as written to disk.
Traducao TraduzTexto(const std::string& conteudo) {
  GravaArquivo("entrada.txt", conteudo);
  Traducao t;
  traducao::TMensagem mensagem("mensagem.tmp");
  traducao::Traduz("entrada.txt", mensagem, t.dados);
  mensagem.Salva("mensagem.xml");
  t.xml = LeArquivo("mensagem.xml");
  return t;
}

std::string SemDeclaracao(const std::string& xml) {
  // Drops everything up to and including the first "?>" followed by CR LF; without one, the text
  // comes back unchanged.
  const auto fim = xml.find("?>\r\n");
  return fim == std::string::npos ? xml : xml.substr(fim + 4);
}

}  // namespace apoio

namespace apoio {
namespace {

// A type the catalogue lacks is a mistake of the test itself.
const traducao::TRegistro& Registro(std::string_view tipo) {
  const traducao::TRegistro* r = traducao::BuscaRegistro(tipo);
  // Throws so the test fails at once instead of using a null record.
  if (!r) throw std::logic_error("no record of type " + std::string(tipo));
  return *r;
}

}  // namespace

// The content goes in as given, with no escaping.
std::string Elemento(std::string_view nome, std::string_view conteudo) {
  std::string e;
  e.append("<").append(nome).append(">").append(conteudo).append("</").append(nome).append(">");
  return e;
}

// Matches only a bare "<name>" tag (one with attributes is not found) and stops at the first
// closing tag after it. A missing element and an empty one both give "".
std::string Conteudo(const std::string& xml, std::string_view elemento) {
  // Appended, not `"<" + std::string(...)`: GCC 12 at -O3 warns falsely (-Wrestrict) on that.
  std::string abre = "<", fecha = "</";
  abre.append(elemento).append(">");
  fecha.append(elemento).append(">");
  const auto inicio = xml.find(abre);
  if (inicio == std::string::npos) return {};
  const auto fim = xml.find(fecha, inicio);
  if (fim == std::string::npos) return {};
  return xml.substr(inicio + abre.size(), fim - inicio - abre.size());
}

// Each field goes at its fixed column; the environment field is written only when one is given.
Linha Cabecalho(std::string_view tipo, const Acesso& a) {
  Linha l(tipo);
  l.Em(3, a.cnpj).Em(17, a.cpf).Em(28, a.inicio).Em(36, a.fim).Em(44, a.email).Em(144, a.senha);
  if (a.ambiente) l.Em(254, *a.ambiente);
  return l;
}

Linha Consulta(std::string_view hash, const Acesso& a) {
  Linha l("41");
  l.Em(3, a.cnpj).Em(17, a.email).Em(117, a.senha).Em(167, hash);
  if (a.ambiente) l.Em(259, *a.ambiente);
  return l;
}

Linha LinhaNotaFiscal(std::string_view tipo, const NotaFiscal& n) {
  return Linha(tipo)
      .Em(3, n.numero)
      .Em(12, n.tipoOperacao)
      .Em(13, n.data)
      .Em(21, n.origem)
      .Em(35, n.destino)
      .Em(49, n.dataMovimento);
}

// Names are converted to CP1252 so that each character takes one byte and later columns keep their
// place. The line is padded to the widest length the catalogue gives for the type.
Linha LinhaVenda(std::string_view tipo, const Venda& v) {
  return Linha(tipo)
      .Em(3, v.tipoReceituario)
      .Em(4, v.notificacao)
      .Em(14, v.dataPrescricao)
      .Em(22, v.uso)
      .Em(23, v.dataVenda)
      .Em(31, Cp1252(v.prescritor))
      .Em(131, v.registro)
      .Em(161, v.conselho)
      .Em(165, v.ufConselho)
      .Em(167, Cp1252(v.comprador))
      .Em(267, v.tipoDocumento)
      .Em(269, v.documento)
      .Em(299, v.orgao)
      .Em(306, v.ufDocumento)
      .Em(308, Cp1252(v.paciente))
      .Em(408, v.idade)
      .Em(412, v.unidadeIdade)
      .Em(413, v.sexo)
      .Em(414, v.cid)
      .Ate(traducao::TamanhoMaximo(Registro(tipo)));
}

// Fixed sample values for each type. An unknown type records a test failure and returns a line
// built from the type alone.
Linha Exemplo(std::string_view tipo) {
  if (tipo == "03")
    return Linha("03").Em(3, "1005601230017").Em(16, "LT2024A01").Em(36, "000010").Em(42, "1").Em(43, "2");
  if (tipo == "05")
    return Linha("05").Em(3, "1005601230017").Em(16, "LT2024A01").Em(36, "000002").Em(42, "1").Em(43, "N");
  if (tipo == "07")
    return Linha("07").Em(3, "1005601230017").Em(16, "LT2024A01").Em(36, "000004").Em(42, "1");
  if (tipo == "08")
    return Linha("08")
        .Em(3, "3")
        .Em(5, "20240320")
        .Em(13, "1005601230017")
        .Em(26, "LT2023Z99")
        .Em(46, "000001")
        .Em(52, "1");
  if (tipo == "10")
    return Linha("10")
        .Em(3, "03546")
        .Em(8, "IN2024X3")
        .Em(28, "43940618000144")
        .Em(42, "0000100.00")
        .Em(52, "1")
        .Em(53, "2");
  if (tipo == "12")
    return Linha("12")
        .Em(3, "03546")
        .Em(8, "IN2024X3")
        .Em(28, "43940618000144")
        .Em(42, "0.500000")
        .Em(55, "1")
        .Em(56, "2")
        .Em(57, "30")
        .Em(61, " ");
  if (tipo == "14")
    return Linha("14").Em(3, "03546").Em(8, "IN2024X3").Em(28, "43940618000144").Em(42, "5").Em(52, "1");
  if (tipo == "15")
    return Linha("15")
        .Em(3, "2")
        .Em(5, "03546")
        .Em(10, "IN2023K1")
        .Em(30, "43940618000144")
        .Em(44, "12.5")
        .Em(54, "1")
        .Em(55, "20240321")
        .Em(63, "43940618000144");
  if (tipo == "16")
    return Linha("16")
        .Em(3, "1005601230017")
        .Em(16, "MP2024-001")
        .Em(36, "000030")
        .Em(42, "2")
        .Em(43, "15.000000")
        .Em(53, "1")
        .Em(54, "20240308");
  if (tipo == "18")
    return Linha("18")
        .Em(3, "1005601230017")
        .Em(16, "MP2024-001")
        .Em(36, "0.250000")
        .Em(46, "1")
        .Em(47, "2")
        .Em(48, "60")
        .Em(58, "N");
  if (tipo == "21")
    return Linha("21")
        .Em(3, "10")
        .Em(5, "20240322")
        .Em(13, "1005601230017")
        .Em(26, "MP2024-001")
        .Em(46, "2.5")
        .Em(56, "2");
  if (tipo == "32")
    return Linha("32").Em(3, "2").Em(4, "1005601230017").Em(17, "LT2024A01").Em(37, "000120").Em(43, "1");
  if (tipo == "33")
    return Linha("33")
        .Em(3, "2")
        .Em(4, "03546")
        .Em(9, "IN2024X3")
        .Em(29, "43940618000144")
        .Em(43, "250")
        .Em(53, "1");
  ADD_FAILURE() << "no sample line of type " << tipo;
  return Linha(tipo);
}

// The record's header type and then its group type, in that order, skipping any that is empty.
std::vector<std::string_view> TiposAntes(std::string_view tipo) {
  const traducao::TRegistro& r = Registro(tipo);
  std::vector<std::string_view> tipos;
  if (!r.cabecalho.empty()) tipos.push_back(r.cabecalho);
  if (!r.grupo.empty()) tipos.push_back(r.grupo);
  return tipos;
}

// The lines go between the given header and a "99" trailer, each ending in CR LF. Only the
// contents of the medicamentos and insumos elements come back, empty when absent.
Corpo TraduzCorpo(const std::vector<std::string>& linhas, const std::string& cabecalho) {
  std::string entrada = cabecalho + "\r\n";
  for (const auto& l : linhas) entrada += l + "\r\n";
  entrada += "99\r\n";
  const std::string xml = TraduzTexto(entrada).xml;
  return {Conteudo(xml, "medicamentos"), Conteudo(xml, "insumos")};
}

}  // namespace apoio
