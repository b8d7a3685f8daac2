#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Arquivos.h"
#include "platform/Sistema.h"

namespace plataforma {

std::string MensagemSistema(long codigo) {
  return std::strerror(static_cast<int>(codigo));
}

long UltimoErroSistema() {
  return errno;
}

bool ArquivoExiste(const std::string& caminho) {
  struct stat st {};
  return ::stat(caminho.c_str(), &st) == 0;
}

bool ApagaArquivo(const std::string& caminho) {
  return std::remove(caminho.c_str()) == 0;
}

bool MoveArquivo(const std::string& de, const std::string& para) {
  // MoveFile semantics: never replaces an existing target.
  if (ArquivoExiste(para)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(de.c_str(), para.c_str()) == 0;
}

void SubstituiArquivo(const std::string& de, const std::string& para) {
  if (std::rename(de.c_str(), para.c_str()) != 0)
    throw EArquivo(TOperacaoArquivo::Gravar, para, errno, MensagemSistema(errno));
}

namespace sistema {

std::FILE* Abre(const std::string& caminho, const char* modo) {
  std::FILE* f = std::fopen(caminho.c_str(), modo);
  if (!f) throw EArquivo(TOperacaoArquivo::Abrir, caminho, errno, MensagemSistema(errno));
  return f;
}

std::FILE* AbreTemporario() {
  std::FILE* f = std::tmpfile();
  if (!f) throw EArquivo(TOperacaoArquivo::CriarTemporario, "", errno, MensagemSistema(errno));
  return f;
}

}  // namespace sistema
}  // namespace plataforma
