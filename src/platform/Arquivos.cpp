#include "platform/Arquivos.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/Sistema.h"

namespace plataforma {
namespace {

constexpr std::size_t kBloco = 1 << 16;

// The C stream functions report through errno on both systems.
[[noreturn]] void FalhaFluxo(TOperacaoArquivo operacao, const std::string& caminho, int codigo) {
  throw EArquivo(operacao, caminho, codigo, codigo ? std::strerror(codigo) : "");
}

const char* Verbo(TOperacaoArquivo operacao) {
  switch (operacao) {
    case TOperacaoArquivo::Abrir:
      return "open";
    case TOperacaoArquivo::Ler:
      return "read";
    case TOperacaoArquivo::Gravar:
      return "write";
    case TOperacaoArquivo::Apagar:
      return "delete";
    case TOperacaoArquivo::CriarTemporario:
      return "create temporary file";
    case TOperacaoArquivo::Compactar:
      return "zip";
  }
  return "";
}

}  // namespace

EArquivo::EArquivo(TOperacaoArquivo operacao, std::string caminho, long codigo, std::string textoSistema)
    : std::runtime_error(std::string(Verbo(operacao)) + " \"" + caminho + "\": " + textoSistema),
      operacao_(operacao),
      caminho_(std::move(caminho)),
      codigo_(codigo),
      textoSistema_(std::move(textoSistema)) {}

void AnexaTexto(const std::string& caminho, std::string_view bytes) {
  std::FILE* f = sistema::Abre(caminho, "ab");
  const bool escreveu = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int erro = errno;
  if (std::fclose(f) != 0 || !escreveu)
    FalhaFluxo(TOperacaoArquivo::Gravar, caminho, escreveu ? errno : erro);
}

void LeEmBlocos(const std::string& caminho, const std::function<void(std::string_view)>& recebe) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(sistema::Abre(caminho, "rb"), std::fclose);
  char bloco[kBloco];
  std::size_t n;
  while ((n = std::fread(bloco, 1, sizeof bloco, f.get())) > 0) recebe({bloco, n});
  if (std::ferror(f.get())) FalhaFluxo(TOperacaoArquivo::Ler, caminho, errno);
}

std::string LeArquivoInteiro(const std::string& caminho) {
  std::string dados;
  LeEmBlocos(caminho, [&](std::string_view bloco) { dados.append(bloco); });
  return dados;
}

void CopiaArquivo(const std::string& de, const std::string& para) {
  // The copy is created only once the original could be opened.
  std::optional<TArquivoSaida> saida;
  LeEmBlocos(de, [&](std::string_view bloco) { (saida ? *saida : saida.emplace(para)).Escreve(bloco); });
  (saida ? *saida : saida.emplace(para)).Fecha();
}

std::vector<std::string> NomesNoDiretorio(const std::string& diretorio) {
  std::vector<std::string> nomes;
  std::error_code erro;
  for (std::filesystem::directory_iterator i(diretorio, erro), fim; !erro && i != fim; i.increment(erro))
    nomes.push_back(i->path().filename().string());
  return nomes;
}

TArquivoEntrada::TArquivoEntrada(std::string caminho)
    : f_(sistema::Abre(caminho, "rb")), caminho_(std::move(caminho)) {}

TArquivoEntrada::~TArquivoEntrada() {
  std::fclose(f_);
}

std::size_t TArquivoEntrada::Le(char* destino, std::size_t capacidade) {
  const std::size_t n = std::fread(destino, 1, capacidade, f_);
  if (n == 0 && std::ferror(f_)) FalhaFluxo(TOperacaoArquivo::Ler, caminho_, errno);
  return n;
}

TArquivoSaida::TArquivoSaida(std::string caminho) : TArquivoSaida(sistema::Abre(caminho, "wb"), caminho) {}

TArquivoSaida::TArquivoSaida(std::FILE* f, std::string caminho) : f_(f), caminho_(std::move(caminho)) {
  std::setvbuf(f_, nullptr, _IOFBF, kBloco);
}

TArquivoSaida TArquivoSaida::Temporario() {
  return TArquivoSaida(sistema::AbreTemporario(), "");
}

TArquivoSaida::TArquivoSaida(TArquivoSaida&& outro) noexcept
    : f_(outro.f_), caminho_(std::move(outro.caminho_)) {
  outro.f_ = nullptr;
}

TArquivoSaida::~TArquivoSaida() {
  if (f_) std::fclose(f_);
}

void TArquivoSaida::Falha(TOperacaoArquivo operacao) const {
  FalhaFluxo(operacao, caminho_, errno);
}

void TArquivoSaida::Escreve(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) Falha(TOperacaoArquivo::Gravar);
}

void TArquivoSaida::GravaEm(std::uint64_t posicao, std::string_view bytes) {
#ifdef _WIN32
  const auto posiciona = [&](std::uint64_t p, int origem) {
    return _fseeki64(f_, static_cast<long long>(p), origem) == 0;
  };
#else
  const auto posiciona = [&](std::uint64_t p, int origem) {
    return fseeko(f_, static_cast<off_t>(p), origem) == 0;
  };
#endif
  if (std::fflush(f_) != 0 || !posiciona(posicao, SEEK_SET) ||
      std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size() || !posiciona(0, SEEK_END))
    Falha(TOperacaoArquivo::Gravar);
}

void TArquivoSaida::Rele(const std::function<void(std::string_view)>& recebe) {
  if (std::fflush(f_) != 0 || std::fseek(f_, 0, SEEK_SET) != 0) Falha(TOperacaoArquivo::Ler);
  char bloco[kBloco];
  std::size_t n;
  while ((n = std::fread(bloco, 1, sizeof bloco, f_)) > 0) recebe({bloco, n});
  if (std::ferror(f_)) Falha(TOperacaoArquivo::Ler);
}

void TArquivoSaida::Fecha() {
  std::FILE* f = f_;
  f_ = nullptr;
  if (f && std::fclose(f) != 0) Falha(TOperacaoArquivo::Gravar);
}

TLeitorArquivo::TLeitorArquivo(const std::string& caminho)
    : f_(sistema::Abre(caminho, "rb")), caminho_(caminho) {
  buffer_.resize(kBloco * 4);
}

TLeitorArquivo::~TLeitorArquivo() {
  std::fclose(f_);
}

bool TLeitorArquivo::Enche() {
  if (acabou_) return false;
  // Keep the unread tail; grow only when a single line fills the whole buffer.
  if (inicio_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + inicio_, fim_ - inicio_);
    fim_ -= inicio_;
    inicio_ = 0;
  }
  if (fim_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  const std::size_t n = std::fread(buffer_.data() + fim_, 1, buffer_.size() - fim_, f_);
  if (n == 0) {
    if (std::ferror(f_)) FalhaFluxo(TOperacaoArquivo::Ler, caminho_, errno);
    acabou_ = true;
    return false;
  }
  fim_ += n;
  return true;
}

bool TLeitorArquivo::LeLinha(std::string& linha) {
  const auto toma = [&](std::size_t tamanho, std::size_t consumidos) {
    linha.assign(buffer_.data() + inicio_, tamanho);
    inicio_ += consumidos;
    if (linha.find('\r') != std::string::npos) std::erase(linha, '\r');
    return true;
  };
  std::size_t varridos = 0;  // bytes of the pending line already searched for LF
  for (;;) {
    const char* base = buffer_.data() + inicio_;
    const std::size_t disponivel = fim_ - inicio_;
    if (const void* lf = std::memchr(base + varridos, '\n', disponivel - varridos)) {
      const auto tamanho = static_cast<std::size_t>(static_cast<const char*>(lf) - base);
      return toma(tamanho, tamanho + 1);
    }
    varridos = disponivel;
    if (!Enche()) return disponivel > 0 && toma(disponivel, disponivel);
  }
}

}  // namespace plataforma
