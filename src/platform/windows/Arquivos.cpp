#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>

#include "platform/Arquivos.h"
#include "platform/Sistema.h"
#include "platform/windows/Largo.h"

namespace plataforma {

using windows::Largo;

std::string MensagemSistema(long codigo) {
  return windows::TextoErro(static_cast<unsigned long>(codigo));
}

long UltimoErroSistema() {
  return static_cast<long>(GetLastError());
}

bool ArquivoExiste(const std::string& caminho) {
  return GetFileAttributesW(Largo(caminho).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ApagaArquivo(const std::string& caminho) {
  return DeleteFileW(Largo(caminho).c_str()) != 0;
}

bool MoveArquivo(const std::string& de, const std::string& para) {
  return MoveFileW(Largo(de).c_str(), Largo(para).c_str()) != 0;
}

void SubstituiArquivo(const std::string& de, const std::string& para) {
  if (!MoveFileExW(Largo(de).c_str(), Largo(para).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD codigo = GetLastError();
    throw EArquivo(TOperacaoArquivo::Gravar, para, static_cast<long>(codigo), MensagemSistema(codigo));
  }
}

namespace sistema {
namespace {

// Hands a handle over to a C stream; the stream owns it from then on.
std::FILE* Fluxo(HANDLE h, int flags, const char* modo, TOperacaoArquivo operacao,
                 const std::string& caminho) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY);
  if (fd == -1) {
    CloseHandle(h);
    throw EArquivo(operacao, caminho, ERROR_TOO_MANY_OPEN_FILES, MensagemSistema(ERROR_TOO_MANY_OPEN_FILES));
  }
  std::FILE* f = _fdopen(fd, modo);
  if (!f) {
    const int erro = errno;
    _close(fd);
    throw EArquivo(operacao, caminho, erro, std::strerror(erro));
  }
  return f;
}

}  // namespace

std::FILE* Abre(const std::string& caminho, const char* modo) {
  // Only the modes the program uses: "rb", "wb" and "ab".
  DWORD acesso = GENERIC_READ, criacao = OPEN_EXISTING, partilha = FILE_SHARE_READ | FILE_SHARE_WRITE;
  int flags = _O_RDONLY;
  if (modo[0] == 'w') {
    acesso = GENERIC_WRITE;
    criacao = CREATE_ALWAYS;
    partilha = FILE_SHARE_READ;
    flags = _O_WRONLY;
  } else if (modo[0] == 'a') {
    acesso = FILE_APPEND_DATA;
    criacao = OPEN_ALWAYS;
    partilha = FILE_SHARE_READ;
    flags = _O_WRONLY | _O_APPEND;
  }
  const HANDLE h =
      CreateFileW(Largo(caminho).c_str(), acesso, partilha, nullptr, criacao, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD codigo = GetLastError();
    throw EArquivo(TOperacaoArquivo::Abrir, caminho, static_cast<long>(codigo), MensagemSistema(codigo));
  }
  return Fluxo(h, flags, modo, TOperacaoArquivo::Abrir, caminho);
}

std::FILE* AbreTemporario() {
  // msvcrt's tmpfile writes to the root of the drive, where users may not write.
  wchar_t pasta[MAX_PATH + 1];
  wchar_t nome[MAX_PATH + 1];
  DWORD codigo = 0;
  if (GetTempPathW(MAX_PATH + 1, pasta) == 0 || GetTempFileNameW(pasta, L"trm", 0, nome) == 0) {
    codigo = GetLastError();
  } else {
    const HANDLE h = CreateFileW(nome, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) return Fluxo(h, _O_RDWR, "w+b", TOperacaoArquivo::CriarTemporario, "");
    codigo = GetLastError();
    DeleteFileW(nome);
  }
  throw EArquivo(TOperacaoArquivo::CriarTemporario, "", static_cast<long>(codigo), MensagemSistema(codigo));
}

}  // namespace sistema
}  // namespace plataforma
