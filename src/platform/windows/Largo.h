// UTF-8 inside the program, UTF-16 at the Windows API. Internal to the platform.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace plataforma::windows {

std::wstring Largo(std::string_view utf8);
std::string Estreito(std::wstring_view utf16);

// FormatMessageW's text for a system code, from the system or from a module
// such as wininet.dll; trailing line ends removed.
std::string TextoErro(unsigned long codigo, const wchar_t* modulo = nullptr);

// Makes `tenta` (a call that reports failure by false and GetLastError) again
// while the file is held by another program (a sharing or lock violation, or
// access denied while a scanner or viewer has it open), for up to `espera`,
// pausing a little longer each time. 0 when a try succeeded, else the last code.
// How long an open waits for a scanner or viewer that holds the file.
inline constexpr std::chrono::milliseconds kEsperaAbertura{2000};

unsigned long EnquantoRetido(std::chrono::milliseconds espera, const std::function<bool()>& tenta);

}  // namespace plataforma::windows
