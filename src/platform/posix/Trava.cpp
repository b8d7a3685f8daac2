#include "platform/Trava.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/posix/Interrupcao.h"

namespace plataforma {
namespace {

constexpr auto kPausaMaxima = std::chrono::milliseconds(10);

}  // namespace

TTravaArquivo::TTravaArquivo(const std::string& caminho, long segundosEspera) {
  // A link at the lock's name is refused: the run would create or lock whatever it points to.
  const int descritor = sistema::SemInterrupcao(
      [&] { return ::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666); });
  if (descritor < 0) {
    const int erro = errno;
    throw ETrava(ETrava::Motivo::Abertura, caminho, erro, std::strerror(erro));
  }
  using Relogio = std::chrono::steady_clock;
  const auto prazo = Relogio::now() + std::chrono::seconds(segundosEspera);
  // Polling rather than a blocking flock: the wait must end at the deadline.
  // Short steps: a lock held only to rename two files is free again within
  // milliseconds, and a long step would idle the waiter past that.
  auto pausa = std::chrono::milliseconds(1);
  while (sistema::SemInterrupcao([&] { return ::flock(descritor, LOCK_EX | LOCK_NB); }) != 0) {
    const int erro = errno;
    if (erro != EWOULDBLOCK) {
      sistema::FechaDescritor(descritor);
      throw ETrava(ETrava::Motivo::Sistema, caminho, erro, std::strerror(erro));
    }
    if (Relogio::now() >= prazo) {
      sistema::FechaDescritor(descritor);
      throw ETrava(ETrava::Motivo::Espera, caminho, 0, std::strerror(EWOULDBLOCK));
    }
    std::this_thread::sleep_for(pausa);
    pausa = std::min(pausa * 2, kPausaMaxima);
  }
  descritor_ = descritor;
}

TTravaArquivo::~TTravaArquivo() {
  if (descritor_ >= 0) sistema::FechaDescritor(static_cast<int>(descritor_));
}

}  // namespace plataforma
