// Every program starts with the system's and the runtime's dialogs turned off:
// an ERP waiting on a hidden program must never wait on a box. GoogleTest sets
// the same modes itself when it runs, so a child of this program reports them
// from its static initialisation, before GoogleTest, with the system's
// default error mode rather than this process's.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr const wchar_t* kVariavel = L"TRAMALDO_TESTE_INICIO";

// In the child: the error mode in the low 16 bits of the exit code, the
// runtime's report mode above them. Runs after the start-up (which comes first).
const bool kFilho = [] {
  wchar_t valor[4];
  if (GetEnvironmentVariableW(kVariavel, valor, 4) == 0) return false;
  ExitProcess((GetErrorMode() & 0xFFFF) | (static_cast<UINT>(_set_error_mode(_REPORT_ERRMODE)) << 16));
}();

TEST(Inicio, NoDialogFromTheSystemOrTheRuntime) {
  ASSERT_FALSE(kFilho);
  wchar_t programa[MAX_PATH];
  ASSERT_NE(GetModuleFileNameW(nullptr, programa, MAX_PATH), 0u);
  std::wstring linha = L"\"" + std::wstring(programa) + L"\"";
  SetEnvironmentVariableW(kVariavel, L"1");
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL criado = CreateProcessW(programa, linha.data(), nullptr, nullptr, FALSE,
                                     CREATE_DEFAULT_ERROR_MODE, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(kVariavel, nullptr);
  ASSERT_TRUE(criado) << GetLastError();
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD codigo = 0;
  GetExitCodeProcess(pi.hProcess, &codigo);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  const struct {
    const char* nome;
    UINT bandeira;
  } casos[] = {
      {"critical errors (an empty drive)", SEM_FAILCRITICALERRORS},
      {"a crash", SEM_NOGPFAULTERRORBOX},
      {"a file not found", SEM_NOOPENFILEERRORBOX},
  };
  for (const auto& c : casos)
    EXPECT_EQ(codigo & c.bandeira, c.bandeira) << c.nome << ": " << std::hex << codigo;
  EXPECT_EQ(codigo >> 16, static_cast<DWORD>(_OUT_TO_STDERR)) << "abort() and assert would show a box";
}

}  // namespace
