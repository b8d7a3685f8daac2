/*
 * Checks a process with signal 0, which tests that it exists without signaling it; EPERM still
 * means it exists, under another user.
 */
#include "platform/Processo.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace plataforma {

long IdentificadorProcesso() {
  return static_cast<long>(::getpid());
}

bool ProcessoAtivo(long identificador) {
  if (identificador <= 0) return false;
  return ::kill(static_cast<pid_t>(identificador), 0) == 0 || errno == EPERM;
}

}  // namespace plataforma
