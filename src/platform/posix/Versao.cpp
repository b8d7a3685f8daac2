#include "platform/Versao.h"

#include <unistd.h>

#include <climits>

#define TRAMALDO_TEXTO(x) #x
#define TRAMALDO_VERSAO(a, b, c) TRAMALDO_TEXTO(a) "." TRAMALDO_TEXTO(b) "." TRAMALDO_TEXTO(c)

namespace plataforma {

std::string VersaoArquivo(const std::string&) {
  return TRAMALDO_VERSAO(TRAMALDO_VERSAO_MAIOR, TRAMALDO_VERSAO_MENOR, TRAMALDO_VERSAO_REVISAO);
}

std::string CaminhoExecutavel(const char* argv0) {
  char caminho[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", caminho, sizeof caminho - 1);
  if (n > 0) return std::string(caminho, static_cast<std::size_t>(n));
  return argv0 ? argv0 : "";
}

}  // namespace plataforma
