#include "platform/Processo.h"

#include <windows.h>

namespace plataforma {

long IdentificadorProcesso() {
  return static_cast<long>(GetCurrentProcessId());
}

bool ProcessoAtivo(long identificador) {
  if (identificador <= 0) return false;
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(identificador));
  // Another user's process may exist and still refuse to be looked at.
  if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD codigo = 0;
  const bool ativo = GetExitCodeProcess(h, &codigo) && codigo == STILL_ACTIVE;
  CloseHandle(h);
  return ativo;
}

}  // namespace plataforma
