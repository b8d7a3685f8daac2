#include <windows.h>

#include "platform/Arquivos.h"
#include "platform/Sistema.h"
#include "platform/windows/Largo.h"

namespace plataforma {

void GravaArquivoInteiro(const std::string& caminho, std::string_view bytes) {
  // Beside the final name, so that the move stays on one volume and is one step;
  // created new, so nothing left at that name, a link included, is written through.
  const std::string temporario =
      caminho + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
  try {
    sistema::TDescritor arquivo = sistema::Abre(temporario, sistema::TModoAbertura::Exclusiva);
    arquivo.Escreve(bytes);
    arquivo.Sincroniza();
    arquivo.Fecha();
  } catch (const EArquivo& e) {
    DeleteFileW(windows::Largo(temporario).c_str());
    // The fact names the file the caller asked for.
    throw EArquivo(TOperacaoArquivo::Gravar, caminho, e.Codigo(), e.TextoSistema());
  }
  try {
    SubstituiArquivo(temporario, caminho);
  } catch (const EArquivo&) {
    DeleteFileW(windows::Largo(temporario).c_str());
    throw;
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
