/*
 * Reads an executable's file version from its version resource as "major.minor.build", and finds
 * the path of the running executable.
 */
#include "platform/Versao.h"

#include <windows.h>

#include <vector>

#include "platform/windows/Largo.h"

namespace plataforma {

std::string VersaoArquivo(const std::string& caminhoExecutavel) {
  const std::wstring caminho = windows::Largo(caminhoExecutavel);
  DWORD nada = 0;
  const DWORD tamanho = GetFileVersionInfoSizeW(caminho.c_str(), &nada);
  std::vector<char> dados(tamanho ? tamanho : 1);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT n = 0;
  if (tamanho == 0 || !GetFileVersionInfoW(caminho.c_str(), 0, tamanho, dados.data()) ||
      !VerQueryValueW(dados.data(), L"\\", reinterpret_cast<void**>(&info), &n) || !info || n < sizeof *info)
    return "0.0.0";  // no version resource
  // The fourth field is dropped: dwFileVersionMS 0x00020003 with dwFileVersionLS 0x00040005 gives
  // "2.3.4".
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) +
         "." + std::to_string(HIWORD(info->dwFileVersionLS));
}

// The argument is not used. A result that fills the whole buffer may be cut short, so the buffer
// doubles and the call repeats.
std::string CaminhoExecutavel(const char*) {
  std::wstring caminho(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, caminho.data(), static_cast<DWORD>(caminho.size()));
    if (n == 0) return {};
    if (n < caminho.size()) {
      caminho.resize(n);
      return windows::Estreito(caminho);
    }
    caminho.resize(caminho.size() * 2);
  }
}

}  // namespace plataforma
