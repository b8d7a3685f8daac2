/*
 * File operations over POSIX calls: testing, deleting, moving, replacing and listing files, and
 * TDescritor, a descriptor that reads, writes whole buffers, syncs and closes. Most calls go
 * through SemInterrupcao so a signal never ends them early. Failures become EArquivo through
 * Falha, carrying strerror's text for the errno taken at the failing call.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/Arquivos.h"
#include "platform/Sistema.h"
#include "platform/posix/Interrupcao.h"

namespace plataforma {
namespace {

// Callers pass errno straight in, so it is read before MensagemSistema or any other call can
// change it.
[[noreturn]] void Falha(TOperacaoArquivo operacao, const std::string& caminho, int codigo) {
  throw EArquivo(operacao, caminho, codigo, MensagemSistema(codigo));
}

// The folder that holds `caminho`, where its name is recorded.
std::string PastaDe(const std::string& caminho) {
  // Example: "a/b/c.txt" gives "a/b", "c.txt" gives ".", and "/c.txt" gives "/" rather than an
  // empty string.
  const auto barra = caminho.rfind('/');
  if (barra == std::string::npos) return ".";
  return barra == 0 ? "/" : caminho.substr(0, barra);
}

// The mode comes from fstatat without following links, so a link is reported as Ligacao and never
// as its target's type.
TTipoEntrada TipoDe(mode_t modo) {
  if (S_ISREG(modo)) return TTipoEntrada::Arquivo;
  if (S_ISDIR(modo)) return TTipoEntrada::Diretorio;
  if (S_ISLNK(modo)) return TTipoEntrada::Ligacao;
  return TTipoEntrada::Outro;
}

}  // namespace

std::string MensagemSistema(long codigo) {
  return std::strerror(static_cast<int>(codigo));
}

long UltimoErroSistema() {
  return errno;
}

std::string CaminhoTemporario(std::string_view nome) {
  return (std::filesystem::temp_directory_path() / nome).string();
}

// stat follows links: a link whose target is gone counts as missing, and any failure, a refused
// permission included, gives false.
bool ArquivoExiste(const std::string& caminho) {
  struct stat st {};
  return sistema::SemInterrupcao([&] { return ::stat(caminho.c_str(), &st); }) == 0;
}

bool ApagaArquivo(const std::string& caminho) {
  // unlink, not remove: a folder of that name is not a file to delete.
  return sistema::SemInterrupcao([&] { return ::unlink(caminho.c_str()); }) == 0;
}

bool MoveArquivo(const std::string& de, const std::string& para) {
  // MoveFile semantics: never replaces an existing target.
  if (ArquivoExiste(para)) {
    errno = EEXIST;
    return false;
  }
  return sistema::SemInterrupcao([&] { return std::rename(de.c_str(), para.c_str()); }) == 0;
}

void RemoveArquivo(const std::string& caminho, std::chrono::milliseconds espera) {
  using Relogio = std::chrono::steady_clock;
  // Retries only on EBUSY until `espera` passes, doubling the pause from 5 ms to at most 100 ms:
  // 5, 10, 20, 40, 80, 100, 100. ENOENT counts as done, so a file already gone is not an error.
  const auto prazo = Relogio::now() + espera;
  auto pausa = std::chrono::milliseconds(5);
  for (;;) {
    if (sistema::SemInterrupcao([&] { return ::unlink(caminho.c_str()); }) == 0 || errno == ENOENT) return;
    const int erro = errno;
    if (erro != EBUSY || Relogio::now() >= prazo) Falha(TOperacaoArquivo::Apagar, caminho, erro);
    std::this_thread::sleep_for(pausa);
    pausa = std::min(pausa * 2, std::chrono::milliseconds(100));
  }
}

void SubstituiArquivo(const std::string& de, const std::string& para, std::chrono::milliseconds) {
  // Data reaches the disk before the rename, so the new name never points at contents not yet
  // written; rename replaces `para` in one step, and syncing the folder afterwards makes the new
  // name itself last.
  SincronizaArquivo(de);
  if (sistema::SemInterrupcao([&] { return std::rename(de.c_str(), para.c_str()); }) != 0)
    Falha(TOperacaoArquivo::Gravar, para, errno);
  sistema::SincronizaPastaDe(para);
}

std::vector<TEntradaDiretorio> EntradasDoDiretorio(const std::string& diretorio) {
  std::vector<TEntradaDiretorio> entradas;
  // Opened as a descriptor so fstatat can look each name up relative to this folder; a folder that
  // cannot be opened gives an empty list, not an error.
  const int descritor =
      sistema::SemInterrupcao([&] { return ::open(diretorio.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (descritor < 0) return entradas;
  DIR* pasta = ::fdopendir(descritor);
  if (!pasta) {
    // fdopendir failed, so the descriptor is still ours to close; once it succeeds, closedir
    // closes it through `fecha`.
    sistema::FechaDescritor(descritor);
    return entradas;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> fecha(pasta, ::closedir);
  while (const dirent* d = ::readdir(pasta)) {
    const std::string nome = d->d_name;
    if (nome == "." || nome == "..") continue;
    // The entry itself, never what a link points to; d_type is not filled by every file system.
    struct stat st {};
    const int r =
        sistema::SemInterrupcao([&] { return ::fstatat(descritor, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW); });
    if (r != 0) continue;  // gone since it was listed
    entradas.push_back({nome, TipoDe(st.st_mode)});
  }
  return entradas;
}

namespace sistema {

void SincronizaPastaDe(const std::string& caminho) {
  const int pasta =
      SemInterrupcao([&] { return ::open(PastaDe(caminho).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (pasta < 0) Falha(TOperacaoArquivo::Gravar, caminho, errno);
  // Some file systems cannot flush a folder (EINVAL): nothing more can be done there.
  const int resultado = SemInterrupcao([&] { return ::fsync(pasta); });
  const int erro = errno;
  FechaDescritor(pasta);
  if (resultado != 0 && erro != EINVAL) Falha(TOperacaoArquivo::Gravar, caminho, erro);
}

namespace {

int Nativo(std::intptr_t n) {
  return static_cast<int>(n);
}

}  // namespace

// Closes without reporting anything, for paths where nothing may be thrown.
void TDescritor::Solta() noexcept {
  if (Aberto()) FechaDescritor(Nativo(nativo_));
}

std::size_t TDescritor::Le(char* destino, std::size_t capacidade) {
  const ssize_t n = SemInterrupcao([&] { return ::read(Nativo(nativo_), destino, capacidade); });
  if (n < 0) Falha(TOperacaoArquivo::Ler, caminho_, errno);
  return static_cast<std::size_t>(n);
}

void TDescritor::Escreve(std::string_view bytes) {
  // write may take only part of the buffer; the loop sends the rest until every byte is out or a
  // call fails.
  while (!bytes.empty()) {
    const ssize_t n = SemInterrupcao([&] { return ::write(Nativo(nativo_), bytes.data(), bytes.size()); });
    if (n < 0) Falha(TOperacaoArquivo::Gravar, caminho_, errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TDescritor::EscreveEm(std::uint64_t posicao, std::string_view bytes) {
  // pwrite leaves the file's own position, at the end, where it was.
  while (!bytes.empty()) {
    const ssize_t n = SemInterrupcao(
        [&] { return ::pwrite(Nativo(nativo_), bytes.data(), bytes.size(), static_cast<off_t>(posicao)); });
    if (n < 0) Falha(TOperacaoArquivo::Gravar, caminho_, errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
    posicao += static_cast<std::uint64_t>(n);
  }
}

void TDescritor::VoltaAoInicio() {
  if (::lseek(Nativo(nativo_), 0, SEEK_SET) < 0) Falha(TOperacaoArquivo::Ler, caminho_, errno);
}

void TDescritor::Sincroniza() {
  if (SemInterrupcao([&] { return ::fsync(Nativo(nativo_)); }) != 0)
    Falha(TOperacaoArquivo::Gravar, caminho_, errno);
}

// The descriptor is marked closed before close is called, so even a failing close is never tried a
// second time on a number that may since have been reused.
void TDescritor::Fecha() {
  if (!Aberto()) return;
  const int n = Nativo(nativo_);
  nativo_ = -1;
  if (FechaDescritor(n) != 0) Falha(TOperacaoArquivo::Gravar, caminho_, errno);
}

TDescritor Abre(const std::string& caminho, TModoAbertura modo) {
  // Every writing mode adds O_NOFOLLOW: a link at the name makes open fail instead of writing
  // through it. Sincronia opens read-only, as Leitura does.
  int flags = O_CLOEXEC;
  switch (modo) {
    case TModoAbertura::Leitura:
    case TModoAbertura::Sincronia:
      flags |= O_RDONLY;
      break;
    case TModoAbertura::Escrita:
      flags |= O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW;
      break;
    case TModoAbertura::Exclusiva:
      flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
      break;
    case TModoAbertura::Anexacao:
      flags |= O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW;
      break;
  }
  const int n = SemInterrupcao([&] { return ::open(caminho.c_str(), flags, 0666); });
  if (n < 0) Falha(TOperacaoArquivo::Abrir, caminho, errno);
  return TDescritor(n, caminho);
}

// Makes a file with no name in TMPDIR, or /tmp when TMPDIR is unset or empty, so it disappears
// when its descriptor closes. When O_TMPFILE is missing or refused, mkostemp makes a named file
// that is unlinked at once.
TDescritor AbreTemporario() {
  const char* pasta = std::getenv("TMPDIR");
  std::string lugar = pasta && *pasta ? pasta : "/tmp";
#ifdef O_TMPFILE
  // Nameless from the start, where the file system allows it.
  const int n = SemInterrupcao([&] { return ::open(lugar.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
  if (n >= 0) return TDescritor(n, "");
#endif
  std::string modelo;
  // A failed attempt leaves the template's X's replaced: each one starts afresh.
  const int m = SemInterrupcao([&] {
    modelo = lugar + "/tramaldo-XXXXXX";
    return ::mkostemp(modelo.data(), O_CLOEXEC);
  });
  if (m < 0) Falha(TOperacaoArquivo::CriarTemporario, "", errno);
  ::unlink(modelo.c_str());
  return TDescritor(m, "");
}

}  // namespace sistema
std::string CaminhoCompleto(const std::string& caminho) {
  // An absolute path is returned as is; a relative one is joined to the working folder without
  // normalizing, so "a/../b" stays so. If getcwd fails, the path comes back unchanged.
  if (caminho.starts_with('/')) return caminho;
  const std::unique_ptr<char, void (*)(void*)> pasta(::getcwd(nullptr, 0), std::free);
  if (!pasta) return caminho;
  std::string completo = pasta.get();
  if (!completo.ends_with('/')) completo += '/';
  return completo + caminho;
}

}  // namespace plataforma
