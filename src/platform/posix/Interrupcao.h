// A signal that arrives during a system call may end it early with EINTR; the
// call was not done and is simply made again. Internal to the platform.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string>
#include <type_traits>
#include <utility>

namespace plataforma::sistema {

// Makes `chamada` again while it fails with EINTR: -1 (or a null pointer, for
// calls such as opendir) with errno EINTR. Any other outcome is returned as is.
template <typename F>
auto SemInterrupcao(F&& chamada) -> decltype(chamada()) {
  for (;;) {
    auto resultado = chamada();
    bool falhou;
    if constexpr (std::is_pointer_v<decltype(resultado)>)
      falhou = resultado == nullptr;
    else
      falhou = resultado == -1;
    if (!falhou || errno != EINTR) return resultado;
  }
}

// close is the exception: on Linux the descriptor is released even when close
// reports EINTR, so a second close could shut a descriptor another thread has
// just been given. EINTR there counts as done.
inline int FechaDescritor(int descritor) {
  if (::close(descritor) == 0 || errno == EINTR) return 0;
  return -1;
}

// Flushes the folder that holds `caminho` to the disk, so that a name just
// given there lasts. Throws EArquivo(Gravar).
void SincronizaPastaDe(const std::string& caminho);

}  // namespace plataforma::sistema
