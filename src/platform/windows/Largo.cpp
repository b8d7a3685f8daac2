/*
 * Converts between the program's UTF-8 and the UTF-16 the Windows API takes, turns system error
 * codes into text, and retries file calls that fail because another program holds the file.
 */
#include "platform/windows/Largo.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <thread>

namespace plataforma::windows {

std::wstring Largo(std::string_view utf8) {
  // Empty input, or input too long for the int the API takes, gives an empty string; a failed
  // conversion returns 0 and does the same.
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  // The first call only measures; passing an explicit length keeps the terminator out of the
  // count.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring largo(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), largo.data(), n);
  return largo;
}

std::string Estreito(std::wstring_view utf16) {
  if (utf16.empty() || utf16.size() > INT_MAX) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string estreito(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), estreito.data(), n, nullptr,
                      nullptr);
  return estreito;
}

std::string TextoErro(unsigned long codigo, const wchar_t* modulo) {
  wchar_t* texto = nullptr;
  const HMODULE m = modulo ? GetModuleHandleW(modulo) : nullptr;
  // A module that is not loaded falls back to the system's table, with the module handle left
  // null.
  const DWORD origem = m ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | origem, m,
                                 codigo, 0, reinterpret_cast<wchar_t*>(&texto), 0, nullptr);
  std::string resultado = n ? Estreito({texto, n}) : std::string();
  if (texto) LocalFree(texto);
  // FormatMessageW ends its texts with a line break, which is cut here along with spaces.
  while (!resultado.empty() &&
         (resultado.back() == '\n' || resultado.back() == '\r' || resultado.back() == ' '))
    resultado.pop_back();
  // A code the system has no text for still says which it was.
  if (resultado.empty()) resultado.append("(").append(std::to_string(codigo)).append(")");
  return resultado;
}

unsigned long EnquantoRetido(std::chrono::milliseconds espera, const std::function<bool()>& tenta) {
  using Relogio = std::chrono::steady_clock;
  const auto prazo = Relogio::now() + espera;
  auto pausa = std::chrono::milliseconds(10);
  for (;;) {
    // Each call tries at least once, even with a zero wait.
    if (tenta()) return 0;
    const DWORD codigo = GetLastError();
    const bool retido =
        codigo == ERROR_SHARING_VIOLATION || codigo == ERROR_LOCK_VIOLATION || codigo == ERROR_ACCESS_DENIED;
    // Any other failure returns at once; the deadline is checked only after a failed try.
    if (!retido || Relogio::now() >= prazo) return codigo;
    std::this_thread::sleep_for(pausa);
    // Pauses run 10, 20, 40, 80, 160 ms and then stay at 250, so a 2000 ms wait makes about a
    // dozen tries.
    pausa = std::min(pausa * 2, std::chrono::milliseconds(250));
  }
}

}  // namespace plataforma::windows
