#include <windows.h>

#include "platform/Arquivos.h"
#include "platform/windows/Largo.h"

namespace plataforma {
namespace {

[[noreturn]] void Falha(const std::string& caminho, DWORD codigo) {
  throw EArquivo(TOperacaoArquivo::Gravar, caminho, static_cast<long>(codigo), windows::TextoErro(codigo));
}

}  // namespace

void GravaArquivoInteiro(const std::string& caminho, std::string_view bytes) {
  // Beside the final name, so that the move stays on one volume and is one step.
  const std::string temporario =
      caminho + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
  const std::wstring largo = windows::Largo(temporario);
  HANDLE h =
      CreateFileW(largo.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) Falha(caminho, GetLastError());
  DWORD erro = 0;
  while (!bytes.empty() && erro == 0) {
    const DWORD quer = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD escritos = 0;
    if (!WriteFile(h, bytes.data(), quer, &escritos, nullptr))
      erro = GetLastError();
    else
      bytes.remove_prefix(escritos);
  }
  if (!CloseHandle(h) && erro == 0) erro = GetLastError();
  if (erro == 0 && !MoveFileExW(largo.c_str(), windows::Largo(caminho).c_str(), MOVEFILE_REPLACE_EXISTING))
    erro = GetLastError();
  if (erro != 0) {
    DeleteFileW(largo.c_str());
    Falha(caminho, erro);
  }
}

bool MesmoArquivo(const std::string& a, const std::string& b) {
  const auto identidade = [](const std::string& caminho, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = CreateFileW(windows::Largo(caminho).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  return identidade(a, ia) && identidade(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace plataforma
