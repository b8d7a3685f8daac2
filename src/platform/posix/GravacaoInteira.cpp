#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Arquivos.h"
#include "platform/Sistema.h"
#include "platform/posix/Interrupcao.h"

namespace plataforma {

void GravaArquivoInteiro(const std::string& caminho, std::string_view bytes) {
  // mkostemp creates the name new (O_EXCL): nothing left there, a link included, is ever written through.
  std::string temporario;
  // A failed attempt leaves the template's X's replaced: each one starts afresh.
  const int f = sistema::SemInterrupcao([&] {
    temporario = caminho + ".XXXXXX";
    return ::mkostemp(temporario.data(), O_CLOEXEC);
  });
  if (f < 0) {
    const int erro = errno;
    throw EArquivo(TOperacaoArquivo::Gravar, caminho, erro, MensagemSistema(erro));
  }
  sistema::TDescritor arquivo(f, caminho);
  try {
    // mkstemp makes it private to the owner; the final file is an ordinary one.
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    ::fchmod(f, 0666 & ~mascara);
    arquivo.Escreve(bytes);
    arquivo.Sincroniza();
    arquivo.Fecha();
    if (sistema::SemInterrupcao([&] { return std::rename(temporario.c_str(), caminho.c_str()); }) != 0) {
      const int erro = errno;
      throw EArquivo(TOperacaoArquivo::Gravar, caminho, erro, MensagemSistema(erro));
    }
  } catch (const EArquivo&) {
    arquivo = sistema::TDescritor();
    ::unlink(temporario.c_str());
    throw;
  }
  sistema::SincronizaPastaDe(caminho);
}

bool MesmoArquivo(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  const auto estado = [](const std::string& c, struct stat& st) {
    return sistema::SemInterrupcao([&] { return ::stat(c.c_str(), &st); }) == 0;
  };
  return estado(a, sa) && estado(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace plataforma
