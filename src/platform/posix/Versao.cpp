/*
 * The version text is fixed at build time, whatever file is asked about; the executable's path
 * comes from /proc/self/exe, or from argv0 when that link cannot be read.
 */
#include "platform/Versao.h"

#include <unistd.h>

#include <climits>

#include "VersaoProjeto.h"

namespace plataforma {

std::string VersaoArquivo(const std::string&) {
  return TRAMALDO_VERSAO_TEXTO;
}

std::string CaminhoExecutavel(const char* argv0) {
  char caminho[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", caminho, sizeof caminho - 1);
  if (n > 0) return std::string(caminho, static_cast<std::size_t>(n));
  return argv0 ? argv0 : "";
}

}  // namespace plataforma
