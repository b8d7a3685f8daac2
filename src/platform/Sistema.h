// What each operating-system port gives the portable file code. Internal to the platform.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace plataforma::sistema {

enum class TModoAbertura {
  Leitura,
  Escrita,    // created or truncated; a link at the name is refused
  Exclusiva,  // created new: anything at the name, a link included, is refused
  Anexacao,   // created if missing, written at its end; a link at the name is refused
  Sincronia,  // an existing file opened only to flush it to the disk
};

// An open file of the system's (a descriptor; a HANDLE on Windows). Each call
// that fails throws EArquivo naming the path, with the system's code.
class TDescritor {
 public:
  TDescritor() = default;
  TDescritor(std::intptr_t nativo, std::string caminho) : nativo_(nativo), caminho_(std::move(caminho)) {}
  TDescritor(TDescritor&& outro) noexcept;
  TDescritor& operator=(TDescritor&& outro) noexcept;
  TDescritor(const TDescritor&) = delete;
  TDescritor& operator=(const TDescritor&) = delete;
  // Closes without a word: a caller that cares calls Fecha.
  ~TDescritor();

  bool Aberto() const { return nativo_ != -1; }
  const std::string& Caminho() const { return caminho_; }
  // Up to `capacidade` next bytes; 0 only at the end.
  std::size_t Le(char* destino, std::size_t capacidade);
  // All of `bytes`, at the current position.
  void Escreve(std::string_view bytes);
  // All of `bytes` at `posicao`; later writes go on at the end of the file.
  void EscreveEm(std::uint64_t posicao, std::string_view bytes);
  void VoltaAoInicio();
  // Down to the disk (fsync; FlushFileBuffers).
  void Sincroniza();
  void Fecha();

 private:
  // Closes, if open, without a word; each port's own call.
  void Solta() noexcept;

  std::intptr_t nativo_ = -1;
  std::string caminho_;
};

TDescritor Abre(const std::string& caminho, TModoAbertura modo);
// An anonymous file in the system's temporary folder, gone once closed.
TDescritor AbreTemporario();

// The instant in the local time zone, and how many minutes that zone is ahead
// of UTC then (negative west of Greenwich).
std::tm HoraLocal(std::time_t instante);
long MinutosAFrenteDeUtc(std::time_t instante, const std::tm& local);

// Shows a message where the user sees it: standard error, or a message box.
void MostraNaTela(const std::string& titulo, std::string_view texto);
// One line on the error output.
void EscreveErro(std::string_view texto);
// An error entry in the system's log where there is one the administrator reads
// (the Windows Event Log); nothing elsewhere, where the error output serves.
void RegistraEvento(std::string_view texto);

}  // namespace plataforma::sistema
