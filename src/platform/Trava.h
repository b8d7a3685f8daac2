// An exclusive lock on a file, held by one process at a time and released when
// the process ends, however it ends (flock here; LockFileEx on Windows). The
// file itself stays: removing it would let a third process lock a new file of
// the same name while the second still waits on the old one.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace plataforma {

// The lock could not be had. The facts only; the caller words the message.
class ETrava : public std::runtime_error {
 public:
  enum class Motivo {
    Abertura,  // the lock file could not be opened or created
    Espera,    // another process held it for the whole wait
    Sistema,   // the system refused the lock itself
  };
  ETrava(Motivo motivo, std::string caminho, int codigo, std::string textoSistema)
      : std::runtime_error(caminho + ": " + textoSistema),
        motivo_(motivo),
        caminho_(std::move(caminho)),
        codigo_(codigo),
        textoSistema_(std::move(textoSistema)) {}
  Motivo Qual() const { return motivo_; }
  const std::string& Caminho() const { return caminho_; }
  int Codigo() const { return codigo_; }  // the system's error code; 0 for a wait that ran out
  const std::string& TextoSistema() const { return textoSistema_; }

 private:
  Motivo motivo_;
  std::string caminho_;
  int codigo_;
  std::string textoSistema_;
};

class TTravaArquivo {
 public:
  // Opens (creating it if need be) and locks the file, waiting up to
  // `segundosEspera` for another holder to let go. Throws ETrava.
  TTravaArquivo(const std::string& caminho, long segundosEspera);
  ~TTravaArquivo();
  TTravaArquivo(const TTravaArquivo&) = delete;
  TTravaArquivo& operator=(const TTravaArquivo&) = delete;

 private:
  std::intptr_t descritor_ = -1;  // a file descriptor, or a Windows handle
};

}  // namespace plataforma
