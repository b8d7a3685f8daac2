#include "support/Apoio.h"

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/Texto.h"

namespace {

int Processo() {
#ifdef _WIN32
  return ::_getpid();
#else
  return ::getpid();
#endif
}

}  // namespace

namespace apoio {

Linha& Linha::Em(int posicao, std::string_view valor) {
  const auto inicio = static_cast<std::size_t>(posicao - 1);
  if (texto_.size() < inicio + valor.size()) texto_.resize(inicio + valor.size(), ' ');
  texto_.replace(inicio, valor.size(), valor);
  return *this;
}

Linha& Linha::Ate(int tamanho) {
  if (texto_.size() < static_cast<std::size_t>(tamanho))
    texto_.resize(static_cast<std::size_t>(tamanho), ' ');
  return *this;
}

std::string Cp1252(std::string_view utf8) {
  return plataforma::Utf8ParaCp1252(utf8);
}

std::string Arquivo(std::initializer_list<std::string> linhas, std::string_view fim) {
  std::string s;
  for (const auto& l : linhas) s.append(l).append(fim);
  return s;
}

std::string LeArquivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void GravaArquivo(const std::filesystem::path& p, std::string_view conteudo) {
  std::ofstream f(p, std::ios::binary);
  f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

DiretorioTemporario::DiretorioTemporario() : anterior_(std::filesystem::current_path()) {
  std::random_device rd;
  caminho_ = std::filesystem::temp_directory_path() /
             ("tramaldo-teste-" + std::to_string(Processo()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(caminho_);
  std::filesystem::current_path(caminho_);
}

DiretorioTemporario::~DiretorioTemporario() {
  std::error_code ec;
  std::filesystem::current_path(anterior_, ec);
  std::filesystem::remove_all(caminho_, ec);
}

#ifdef _WIN32

namespace {

std::wstring Largo(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// Quoted as CommandLineToArgvW reads it back.
std::wstring Citado(const std::wstring& a) {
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
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(p.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ResultadoProcesso Executa(const std::string& programa, const std::vector<std::string>& argumentos,
                          const std::vector<std::string>& ambiente) {
  const auto base = std::filesystem::temp_directory_path();
  const auto saida = base / ("tramaldo-out-" + std::to_string(Processo()));
  const auto erros = base / ("tramaldo-err-" + std::to_string(Processo()));
  // The child inherits this process's environment, with the additions for its life only.
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> anteriores;
  for (const auto& a : ambiente) {
    const auto igual = a.find('=');
    const std::wstring nome = Largo(a.substr(0, igual));
    wchar_t valor[32768];
    const DWORD n = GetEnvironmentVariableW(nome.c_str(), valor, 32768);
    anteriores.emplace_back(nome, n ? std::optional<std::wstring>(std::wstring(valor, n)) : std::nullopt);
    SetEnvironmentVariableW(nome.c_str(), Largo(a.substr(igual + 1)).c_str());
  }
  std::wstring linha = Citado(Largo(programa));
  for (const auto& a : argumentos) linha += L" " + Citado(Largo(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = Herdavel(saida);
  si.hStdError = Herdavel(erros);
  PROCESS_INFORMATION pi{};
  const BOOL criou =
      CreateProcessW(nullptr, linha.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  for (auto it = anteriores.rbegin(); it != anteriores.rend(); ++it)
    SetEnvironmentVariableW(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
  CloseHandle(si.hStdOutput);
  CloseHandle(si.hStdError);
  ResultadoProcesso r;
  if (criou) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(pi.hProcess, &status);
    r.status = static_cast<int>(status);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  } else {
    r.status = 127;
  }
  r.saida = LeArquivo(saida);
  r.erros = LeArquivo(erros);
  std::filesystem::remove(saida);
  std::filesystem::remove(erros);
  return r;
}

#else

ResultadoProcesso Executa(const std::string& programa, const std::vector<std::string>& argumentos,
                          const std::vector<std::string>& ambiente) {
  const auto saida = std::filesystem::temp_directory_path() / ("tramaldo-out-" + std::to_string(Processo()));
  const auto erros = std::filesystem::temp_directory_path() / ("tramaldo-err-" + std::to_string(Processo()));
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const auto& a : ambiente) ::putenv(const_cast<char*>(a.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(programa.c_str()));
    for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!std::freopen(saida.c_str(), "w", stdout) || !std::freopen(erros.c_str(), "w", stderr)) ::_exit(126);
    ::execv(programa.c_str(), argv.data());
    ::_exit(127);
  }
  ResultadoProcesso r;
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.saida = LeArquivo(saida);
  r.erros = LeArquivo(erros);
  std::filesystem::remove(saida);
  std::filesystem::remove(erros);
  return r;
}

#endif

std::filesystem::path Referencia(std::string_view arquivo) {
  return std::filesystem::path(TRAMALDO_REFERENCIA_DIR) / arquivo;
}

bool TemReferencia() {
  return std::filesystem::exists(Referencia("sngpc.xsd"));
}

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

std::vector<std::string> ArquivosCom(std::string_view parte) {
  std::vector<std::string> nomes;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename().string().find(parte) != std::string::npos)
      nomes.push_back(e.path().filename().string());
  return nomes;
}

std::vector<std::string> LinhasRetorno(const std::string& conteudo) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  for (std::size_t p; (p = conteudo.find("\r\n", inicio)) != std::string::npos; inicio = p + 2)
    linhas.push_back(conteudo.substr(inicio, p - inicio));
  if (inicio < conteudo.size()) linhas.push_back(conteudo.substr(inicio));
  return linhas;
}

}  // namespace apoio

#include "translate/Mensagem.h"
#include "translate/Traducao.h"

namespace apoio {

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
  const auto fim = xml.find("?>\r\n");
  return fim == std::string::npos ? xml : xml.substr(fim + 4);
}

}  // namespace apoio

namespace apoio {

std::string Elemento(std::string_view nome, std::string_view conteudo) {
  std::string e;
  e.append("<").append(nome).append(">").append(conteudo).append("</").append(nome).append(">");
  return e;
}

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

Linha Cabecalho(std::string_view tipo) {
  return Linha(tipo)
      .Em(3, "11222333000181")
      .Em(17, "12345678909")
      .Em(28, "20240301")
      .Em(36, "20240331")
      .Em(44, "demo@farmacia.example")
      .Em(144, "demo123")
      .Em(254, "1");
}

Corpo TraduzCorpo(const std::vector<std::string>& linhas, const std::string& cabecalho) {
  std::string entrada = cabecalho + "\r\n";
  for (const auto& l : linhas) entrada += l + "\r\n";
  entrada += "99\r\n";
  const std::string xml = TraduzTexto(entrada).xml;
  return {Conteudo(xml, "medicamentos"), Conteudo(xml, "insumos")};
}

}  // namespace apoio
