// Linked into every Windows program: before main runs, the system and the C
// runtime are told never to wait on a dialog. An ERP starts the program hidden
// and waits for it; a box nobody sees would hold it forever.
#include <windows.h>

#include <cstdlib>

namespace {

struct TSemDialogos {
  TSemDialogos() {
    // No "insert a disk" box for an empty drive, no crash box, no box for a
    // file that cannot be found: the call fails and the program says so.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // abort() and a failed assert write to the error output instead of a box.
    _set_error_mode(_OUT_TO_STDERR);
    // Where the runtime has it (the import library lacks it), abort() neither
    // shows its message nor calls the crash reporter.
    if (const HMODULE crt = GetModuleHandleW(L"msvcrt.dll")) {
      using TDefine = unsigned int(__cdecl*)(unsigned int, unsigned int);
      const auto define =
          reinterpret_cast<TDefine>(reinterpret_cast<void*>(GetProcAddress(crt, "_set_abort_behavior")));
      if (define) define(0, _WRITE_ABORT_MSG | _CALL_REPORTFAULT);
    }
  }
};

// Constructed first in static initialisation, before any other object of the
// program and before main.
const TSemDialogos kSemDialogos __attribute__((init_priority(101)));

}  // namespace
