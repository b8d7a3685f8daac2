#include "platform/Trava.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/windows/Largo.h"

namespace plataforma {
namespace {

constexpr auto kPausaMaxima = std::chrono::milliseconds(10);

}  // namespace

TTravaArquivo::TTravaArquivo(const std::string& caminho, long segundosEspera) {
  // The name itself, a link included; a link is refused: the run would lock whatever it points to.
  // A scanner that holds the file for a moment is waited for, as for every other file.
  const std::wstring largo = windows::Largo(caminho);
  HANDLE h = INVALID_HANDLE_VALUE;
  const DWORD codigo = windows::EnquantoRetido(windows::kEsperaAbertura, [&] {
    h = CreateFileW(largo.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return h != INVALID_HANDLE_VALUE;
  });
  if (codigo != 0)
    throw ETrava(ETrava::Motivo::Abertura, caminho, static_cast<int>(codigo), windows::TextoErro(codigo));
  BY_HANDLE_FILE_INFORMATION info{};
  const bool leu = GetFileInformationByHandle(h, &info) != 0;
  if (!leu || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    const DWORD erro = leu ? ERROR_CANT_RESOLVE_FILENAME : GetLastError();
    CloseHandle(h);
    throw ETrava(ETrava::Motivo::Abertura, caminho, static_cast<int>(erro), windows::TextoErro(erro));
  }
  using Relogio = std::chrono::steady_clock;
  const auto prazo = Relogio::now() + std::chrono::seconds(segundosEspera);
  // Polling rather than a blocking lock: the wait must end at the deadline.
  // Short steps: a lock held only to rename two files is free again within
  // milliseconds, and a long step would idle the waiter past that.
  auto pausa = std::chrono::milliseconds(1);
  for (;;) {
    OVERLAPPED inicio{};
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &inicio)) break;
    const DWORD erro = GetLastError();
    if (erro != ERROR_LOCK_VIOLATION && erro != ERROR_IO_PENDING) {
      CloseHandle(h);
      throw ETrava(ETrava::Motivo::Sistema, caminho, static_cast<int>(erro), windows::TextoErro(erro));
    }
    if (Relogio::now() >= prazo) {
      CloseHandle(h);
      throw ETrava(ETrava::Motivo::Espera, caminho, 0, windows::TextoErro(ERROR_LOCK_VIOLATION));
    }
    std::this_thread::sleep_for(pausa);
    pausa = std::min(pausa * 2, kPausaMaxima);
  }
  descritor_ = reinterpret_cast<std::intptr_t>(h);
}

TTravaArquivo::~TTravaArquivo() {
  // Closing the handle releases the lock, as the end of the process would.
  if (descritor_ != -1) CloseHandle(reinterpret_cast<HANDLE>(descritor_));
}

}  // namespace plataforma
