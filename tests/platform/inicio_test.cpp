// Every program starts with the system's and the runtime's dialogs turned off:
// an ERP waiting on a hidden program must never wait on a box.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Inicio, NoDialogFromTheSystemOrTheRuntime) {
  const UINT modo = GetErrorMode();
  const struct {
    const char* nome;
    UINT bandeira;
  } casos[] = {
      {"critical errors (an empty drive)", SEM_FAILCRITICALERRORS},
      {"a crash", SEM_NOGPFAULTERRORBOX},
      {"a file not found", SEM_NOOPENFILEERRORBOX},
  };
  for (const auto& c : casos) EXPECT_EQ(modo & c.bandeira, c.bandeira) << c.nome;
  // Asking for the mode does not change it.
  EXPECT_EQ(_set_error_mode(_REPORT_ERRMODE), _OUT_TO_STDERR) << "abort() and assert would show a box";
}

}  // namespace
