// UTF-8 inside the program, UTF-16 at the Windows API. Internal to the platform.
#pragma once

#include <string>
#include <string_view>

namespace plataforma::windows {

std::wstring Largo(std::string_view utf8);
std::string Estreito(std::wstring_view utf16);

// FormatMessageW's text for a system code, from the system or from a module
// such as wininet.dll; trailing line ends removed.
std::string TextoErro(unsigned long codigo, const wchar_t* modulo = nullptr);

}  // namespace plataforma::windows
