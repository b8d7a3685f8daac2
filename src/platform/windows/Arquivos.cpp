/*
 * Implements the program's file operations on Windows, taking UTF-8 paths and handing them to the
 * wide API through Largo. Opens, deletes and moves go through EnquantoRetido, so a file held for a
 * moment by another program is tried again before the call gives up. Failures become EArquivo
 * exceptions carrying the operation, the path, the system code and its text, except where a
 * function reports by bool or returns an empty or unchanged result. TDescritor keeps a Windows
 * handle as an integer; Abre and AbreTemporario create it, and its methods read, write, flush and
 * close through it.
 */
#include <windows.h>

#include <cstring>

#include "platform/Arquivos.h"
#include "platform/Sistema.h"
#include "platform/windows/Largo.h"

namespace plataforma {

using windows::EnquantoRetido;
using windows::Largo;

namespace {

// Every thrown failure in this file passes through here, so the system text always matches the
// code it carries.
[[noreturn]] void Falha(TOperacaoArquivo operacao, const std::string& caminho, DWORD codigo) {
  throw EArquivo(operacao, caminho, static_cast<long>(codigo), windows::TextoErro(codigo));
}

// TDescritor stores the handle as an integer; this turns it back into the HANDLE the API calls
// take.
HANDLE Nativo(std::intptr_t n) {
  return reinterpret_cast<HANDLE>(n);
}

}  // namespace

std::string MensagemSistema(long codigo) {
  return windows::TextoErro(static_cast<unsigned long>(codigo));
}

long UltimoErroSistema() {
  return static_cast<long>(GetLastError());
}

std::string CaminhoTemporario(std::string_view nome) {
  // GetTempPathW ends the folder with its separator.
  wchar_t pasta[MAX_PATH + 1];
  // On success GetTempPathW returns the length without the terminator; when the buffer is too
  // small it returns the size it needs, terminator included.
  const DWORD n = GetTempPathW(MAX_PATH + 1, pasta);
  // A result over MAX_PATH means the buffer was too small, a case with no useful GetLastError, so
  // ERROR_BUFFER_OVERFLOW is reported instead.
  if (n == 0 || n > MAX_PATH)
    Falha(TOperacaoArquivo::CriarTemporario, "", n ? ERROR_BUFFER_OVERFLOW : GetLastError());
  return windows::Estreito({pasta, n}) + std::string(nome);
}

bool ArquivoExiste(const std::string& caminho) {
  // A folder counts as existing too, and any failure to read the attributes, not only a missing
  // name, reads as absent.
  return GetFileAttributesW(Largo(caminho).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ApagaArquivo(const std::string& caminho) {
  const std::wstring largo = Largo(caminho);
  // A missing file, a refusal, or a file still held after kEsperaAbertura all give false; nothing
  // is thrown.
  return EnquantoRetido(windows::kEsperaAbertura, [&] { return DeleteFileW(largo.c_str()) != 0; }) == 0;
}

bool MoveArquivo(const std::string& de, const std::string& para) {
  const std::wstring largoDe = Largo(de), largoPara = Largo(para);
  // MoveFileW without flags fails when the destination already exists, so an existing file is
  // never replaced here.
  return EnquantoRetido(windows::kEsperaAbertura,
                        [&] { return MoveFileW(largoDe.c_str(), largoPara.c_str()) != 0; }) == 0;
}

void RemoveArquivo(const std::string& caminho, std::chrono::milliseconds espera) {
  const std::wstring largo = Largo(caminho);
  const DWORD codigo = EnquantoRetido(espera, [&] { return DeleteFileW(largo.c_str()) != 0; });
  // A missing file or folder counts as already removed, so removing twice is not an error.
  if (codigo != 0 && codigo != ERROR_FILE_NOT_FOUND && codigo != ERROR_PATH_NOT_FOUND)
    Falha(TOperacaoArquivo::Apagar, caminho, codigo);
}

void SubstituiArquivo(const std::string& de, const std::string& para, std::chrono::milliseconds espera) {
  SincronizaArquivo(de);
  const std::wstring largoDe = Largo(de), largoPara = Largo(para);
  const DWORD codigo = EnquantoRetido(espera, [&] {
    // REPLACE_EXISTING lets the move overwrite para; WRITE_THROUGH makes the call return only once
    // the move has reached the disk.
    return MoveFileExW(largoDe.c_str(), largoPara.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  });
  if (codigo != 0) Falha(TOperacaoArquivo::Gravar, para, codigo);
}

std::vector<TEntradaDiretorio> EntradasDoDiretorio(const std::string& diretorio) {
  std::vector<TEntradaDiretorio> entradas;
  WIN32_FIND_DATAW dados;
  // Wide all the way: a folder with accents is found as it is named.
  const bool comSeparador = !diretorio.empty() && (diretorio.back() == '/' || diretorio.back() == '\\');
  // "C:\x" and "C:\x\" both give "C:\x\*"; an empty name gives "\*", the root of the current
  // drive.
  const std::string padrao = diretorio + (comSeparador ? "*" : "\\*");
  const HANDLE busca =
      FindFirstFileExW(Largo(padrao).c_str(), FindExInfoBasic, &dados, FindExSearchNameMatch, nullptr, 0);
  // A missing or unreadable folder gives an empty list, the same as an empty one.
  if (busca == INVALID_HANDLE_VALUE) return entradas;
  do {
    const std::wstring nome = dados.cFileName;
    if (nome == L"." || nome == L"..") continue;
    const DWORD atributos = dados.dwFileAttributes;
    TTipoEntrada tipo = TTipoEntrada::Arquivo;
    // The link bit is tested first, so a link to a folder is listed as Ligacao, not Diretorio.
    if (atributos & FILE_ATTRIBUTE_REPARSE_POINT)
      tipo = TTipoEntrada::Ligacao;
    else if (atributos & FILE_ATTRIBUTE_DIRECTORY)
      tipo = TTipoEntrada::Diretorio;
    else if (atributos & FILE_ATTRIBUTE_DEVICE)
      tipo = TTipoEntrada::Outro;
    entradas.push_back({windows::Estreito(nome), tipo});
  } while (FindNextFileW(busca, &dados));
  FindClose(busca);
  return entradas;
}

namespace sistema {

void TDescritor::Solta() noexcept {
  if (Aberto()) CloseHandle(Nativo(nativo_));
}

std::size_t TDescritor::Le(char* destino, std::size_t capacidade) {
  // The request is capped at 2^30 bytes to fit a DWORD, so the caller may get fewer bytes than
  // asked and must loop; 0 means end of file.
  const DWORD quer = capacidade > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacidade);
  DWORD lidos = 0;
  if (!ReadFile(Nativo(nativo_), destino, quer, &lidos, nullptr))
    Falha(TOperacaoArquivo::Ler, caminho_, GetLastError());
  return lidos;
}

void TDescritor::Escreve(std::string_view bytes) {
  // WriteFile may take fewer bytes than offered, so the loop resends the remainder until nothing
  // is left.
  while (!bytes.empty()) {
    const DWORD quer = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD escritos = 0;
    if (!WriteFile(Nativo(nativo_), bytes.data(), quer, &escritos, nullptr))
      Falha(TOperacaoArquivo::Gravar, caminho_, GetLastError());
    bytes.remove_prefix(escritos);
  }
}

void TDescritor::EscreveEm(std::uint64_t posicao, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD quer = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    OVERLAPPED onde{};
    // The 64-bit offset is split into halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    onde.Offset = static_cast<DWORD>(posicao);
    onde.OffsetHigh = static_cast<DWORD>(posicao >> 32);
    DWORD escritos = 0;
    if (!WriteFile(Nativo(nativo_), bytes.data(), quer, &escritos, &onde))
      Falha(TOperacaoArquivo::Gravar, caminho_, GetLastError());
    bytes.remove_prefix(escritos);
    posicao += escritos;
  }
  // A synchronous handle's position follows an offset write: back to the end for the writes to come.
  if (!SetFilePointerEx(Nativo(nativo_), LARGE_INTEGER{}, nullptr, FILE_END))
    Falha(TOperacaoArquivo::Gravar, caminho_, GetLastError());
}

void TDescritor::VoltaAoInicio() {
  if (!SetFilePointerEx(Nativo(nativo_), LARGE_INTEGER{}, nullptr, FILE_BEGIN))
    Falha(TOperacaoArquivo::Ler, caminho_, GetLastError());
}

void TDescritor::Sincroniza() {
  if (!FlushFileBuffers(Nativo(nativo_))) Falha(TOperacaoArquivo::Gravar, caminho_, GetLastError());
}

void TDescritor::Fecha() {
  if (!Aberto()) return;
  const HANDLE h = Nativo(nativo_);
  // The value is cleared before the close, so even when CloseHandle fails and this throws, the
  // object no longer names that handle.
  nativo_ = -1;
  if (!CloseHandle(h)) Falha(TOperacaoArquivo::Gravar, caminho_, GetLastError());
}

TDescritor Abre(const std::string& caminho, TModoAbertura modo) {
  // These defaults serve Leitura: read access to an existing file, shared with readers and
  // writers.
  DWORD acesso = GENERIC_READ, criacao = OPEN_EXISTING, partilha = FILE_SHARE_READ | FILE_SHARE_WRITE;
  // Files the run writes are opened as what is at their name, a link included, and a link refused.
  DWORD atributos = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  switch (modo) {
    case TModoAbertura::Leitura:
      atributos = FILE_ATTRIBUTE_NORMAL;
      break;
    case TModoAbertura::Sincronia:
      acesso = GENERIC_WRITE;
      partilha = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
      atributos = FILE_ATTRIBUTE_NORMAL;
      break;
    case TModoAbertura::Escrita:
      // Opened, checked, then truncated: truncating on open would empty a link's target first.
      acesso = GENERIC_WRITE;
      criacao = OPEN_ALWAYS;
      partilha = FILE_SHARE_READ;
      break;
    case TModoAbertura::Exclusiva:
      acesso = GENERIC_WRITE;
      // CREATE_NEW fails when anything, a link included, already has the name.
      criacao = CREATE_NEW;
      partilha = FILE_SHARE_READ;
      break;
    case TModoAbertura::Anexacao:
      // Append-only access makes every write land at the end; SYNCHRONIZE keeps the handle usable
      // for synchronous I/O.
      acesso = FILE_APPEND_DATA | SYNCHRONIZE;
      criacao = OPEN_ALWAYS;
      partilha = FILE_SHARE_READ;
      break;
  }
  // The check below reads the attributes, which write access alone does not allow.
  if (atributos & FILE_FLAG_OPEN_REPARSE_POINT) acesso |= FILE_READ_ATTRIBUTES;
  const std::wstring largo = Largo(caminho);
  HANDLE h = INVALID_HANDLE_VALUE;
  const DWORD codigo = EnquantoRetido(windows::kEsperaAbertura, [&] {
    // h is set inside the lambda so the handle from the successful try survives the retry loop.
    h = CreateFileW(largo.c_str(), acesso, partilha, nullptr, criacao, atributos, nullptr);
    return h != INVALID_HANDLE_VALUE;
  });
  if (codigo != 0) Falha(TOperacaoArquivo::Abrir, caminho, codigo);
  TDescritor arquivo(reinterpret_cast<std::intptr_t>(h), caminho);
  // A device (NUL, a console) has neither links nor a length to cut.
  if (GetFileType(h) != FILE_TYPE_DISK) return arquivo;
  if (atributos & FILE_FLAG_OPEN_REPARSE_POINT) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) Falha(TOperacaoArquivo::Abrir, caminho, GetLastError());
    // A name that is itself a link is refused with ERROR_CANT_RESOLVE_FILENAME, leaving its target
    // untouched.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
      Falha(TOperacaoArquivo::Abrir, caminho, ERROR_CANT_RESOLVE_FILENAME);
  }
  // Right after opening, the file pointer is at 0, so SetEndOfFile here cuts the file to empty.
  if (modo == TModoAbertura::Escrita && !SetEndOfFile(h))
    Falha(TOperacaoArquivo::Abrir, caminho, GetLastError());
  return arquivo;
}

TDescritor AbreTemporario() {
  // msvcrt's tmpfile writes to the root of the drive, where users may not write.
  wchar_t pasta[MAX_PATH + 1];
  wchar_t nome[MAX_PATH + 1];
  DWORD codigo = 0;
  // GetTempFileNameW with 0 creates an empty file under a unique name; CREATE_ALWAYS then reopens
  // that same file.
  if (GetTempPathW(MAX_PATH + 1, pasta) == 0 || GetTempFileNameW(pasta, L"trm", 0, nome) == 0) {
    codigo = GetLastError();
  } else {
    // No sharing, and the file is deleted when its last handle closes, so nothing is left behind
    // after Fecha or after a crash.
    const HANDLE h = CreateFileW(nome, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) return TDescritor(reinterpret_cast<std::intptr_t>(h), "");
    codigo = GetLastError();
    // The empty file GetTempFileNameW made is removed when it could not be reopened.
    DeleteFileW(nome);
  }
  Falha(TOperacaoArquivo::CriarTemporario, "", codigo);
}

}  // namespace sistema
std::string CaminhoCompleto(const std::string& caminho) {
  const std::wstring largo = windows::Largo(caminho);
  // Asked with no buffer, GetFullPathNameW returns the size needed with the terminator; with a
  // buffer it returns the length without it.
  const DWORD tamanho = GetFullPathNameW(largo.c_str(), 0, nullptr, nullptr);
  if (tamanho == 0) return caminho;
  std::wstring completo(tamanho, L'\0');
  const DWORD escrito = GetFullPathNameW(largo.c_str(), tamanho, completo.data(), nullptr);
  // A result as long as the buffer means the answer grew between the calls; like any failure, this
  // returns the path unchanged.
  if (escrito == 0 || escrito >= tamanho) return caminho;
  completo.resize(escrito);
  return windows::Estreito(completo);
}

}  // namespace plataforma
