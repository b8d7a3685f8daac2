#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/Arquivos.h"

namespace plataforma {

void GravaArquivoInteiro(const std::string& caminho, std::string_view bytes) {
  std::string modelo = caminho + ".XXXXXX";
  std::vector<char> nome(modelo.begin(), modelo.end());
  nome.push_back('\0');
  const int f = ::mkstemp(nome.data());
  if (f < 0) {
    const int erro = errno;
    throw EArquivo(TOperacaoArquivo::Gravar, caminho, erro, MensagemSistema(erro));
  }
  const std::string temporario(nome.data());
  // mkstemp makes it private to the owner; the final file is an ordinary one.
  const mode_t mascara = ::umask(0);
  ::umask(mascara);
  ::fchmod(f, 0666 & ~mascara);
  std::size_t escritos = 0;
  int erro = 0;
  while (escritos < bytes.size()) {
    const ssize_t n = ::write(f, bytes.data() + escritos, bytes.size() - escritos);
    if (n < 0) {
      if (errno == EINTR) continue;
      erro = errno;
      break;
    }
    escritos += static_cast<std::size_t>(n);
  }
  if (::close(f) != 0 && erro == 0) erro = errno;
  if (erro == 0 && std::rename(temporario.c_str(), caminho.c_str()) != 0) erro = errno;
  if (erro != 0) {
    ::unlink(temporario.c_str());
    throw EArquivo(TOperacaoArquivo::Gravar, caminho, erro, MensagemSistema(erro));
  }
}

bool MesmoArquivo(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace plataforma
