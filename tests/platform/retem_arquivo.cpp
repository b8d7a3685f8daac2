// Holds a file open as a viewer or a virus scanner would, for the Windows
// checks in scripts/test-windows:
//
//   retem_arquivo CAMINHO PARTILHA MILISSEGUNDOS [--quando-existir]
//
// PARTILHA is what the holder lets others do meanwhile: "-" nothing, or any of
// r (read), w (write), d (delete, rename). With --quando-existir it waits for
// the file to appear first. "retido" on the output once the file is held.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fputs("uso: retem_arquivo CAMINHO PARTILHA MILISSEGUNDOS [--quando-existir]\n", stderr);
    return 2;
  }
  DWORD partilha = 0;
  for (const wchar_t* p = argv[2]; *p; ++p) {
    if (*p == L'r') partilha |= FILE_SHARE_READ;
    if (*p == L'w') partilha |= FILE_SHARE_WRITE;
    if (*p == L'd') partilha |= FILE_SHARE_DELETE;
  }
  const DWORD ms = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
  const bool espera = argc > 4 && std::wcscmp(argv[4], L"--quando-existir") == 0;
  HANDLE h = INVALID_HANDLE_VALUE;
  // A viewer opens for reading; whether others may write is its sharing.
  for (int tentativas = 0; h == INVALID_HANDLE_VALUE; ++tentativas) {
    h = CreateFileW(argv[1], GENERIC_READ, partilha, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) break;
    if (!espera || tentativas > 60000) {
      std::fprintf(stderr, "retem_arquivo: CreateFileW falhou: %lu\n", GetLastError());
      return 1;
    }
    Sleep(1);
  }
  std::puts("retido");
  std::fflush(stdout);
  Sleep(ms);
  CloseHandle(h);
  return 0;
}
