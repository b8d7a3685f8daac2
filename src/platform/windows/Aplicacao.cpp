#include "platform/Aplicacao.h"

#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <cstdio>

#include "platform/Sistema.h"
#include "platform/windows/Largo.h"

namespace plataforma {

using windows::Estreito;
using windows::Largo;

std::vector<std::string> ArgumentosLinhaComando(int, char**) {
  int n = 0;
  wchar_t** argumentos = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> resultado;
  for (int i = 1; argumentos && i < n; ++i) resultado.push_back(Estreito(argumentos[i]));
  if (argumentos) LocalFree(argumentos);
  return resultado;
}

bool EscreveNoFluxo(TFluxoPadrao fluxo, std::string_view texto) {
  const HANDLE h = GetStdHandle(fluxo == TFluxoPadrao::Erro ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  DWORD modo = 0;
  if (GetConsoleMode(h, &modo)) {
    // The console shows UTF-16 as it is; bytes it would read in its own code page.
    const std::wstring largo = Largo(texto);
    std::wstring_view resto = largo;
    while (!resto.empty()) {
      const DWORD quer = resto.size() > 16384 ? 16384 : static_cast<DWORD>(resto.size());
      DWORD escritos = 0;
      if (!WriteConsoleW(h, resto.data(), quer, &escritos, nullptr) || escritos == 0) return false;
      resto.remove_prefix(escritos);
    }
    return true;
  }
  while (!texto.empty()) {
    const DWORD quer = texto.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(texto.size());
    DWORD escritos = 0;
    if (!WriteFile(h, texto.data(), quer, &escritos, nullptr) || escritos == 0) return false;
    texto.remove_prefix(escritos);
  }
  return true;
}

void sistema::MostraNaTela(const std::string& titulo, std::string_view texto) {
  MessageBoxW(nullptr, Largo(texto).c_str(), Largo(titulo).c_str(), MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
}

void sistema::EscreveErro(std::string_view texto) {
  // A program without a console has an error output only when its caller gave one.
  std::fwrite(texto.data(), 1, texto.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void sistema::RegistraEvento(std::string_view texto) {
  // An unregistered source still records its text; the viewer only adds that
  // it has no description of its own for the event.
  const HANDLE fonte = RegisterEventSourceW(nullptr, L"Tramaldo");
  if (!fonte) return;
  const std::wstring largo = Largo(texto);
  const wchar_t* textos[] = {largo.c_str()};
  ReportEventW(fonte, EVENTLOG_ERROR_TYPE, 0, 1, nullptr, 1, 0, textos, nullptr);
  DeregisterEventSource(fonte);
}

std::string VariavelAmbiente(const char* nome) {
  const std::wstring n = Largo(nome);
  const DWORD tamanho = GetEnvironmentVariableW(n.c_str(), nullptr, 0);
  if (tamanho == 0) return {};
  std::wstring valor(tamanho, L'\0');
  const DWORD lido = GetEnvironmentVariableW(n.c_str(), valor.data(), tamanho);
  valor.resize(lido < tamanho ? lido : 0);
  return Estreito(valor);
}

}  // namespace plataforma
