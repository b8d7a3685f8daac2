#include "platform/posix/Interrupcao.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// A call that a signal interrupts `interrupcoes` times, then ends with `resultado` and `erro`.
struct Chamada {
  int interrupcoes;
  int resultado;
  int erro;
  int feitas = 0;
  int operator()() {
    ++feitas;
    if (feitas <= interrupcoes) {
      errno = EINTR;
      return -1;
    }
    errno = erro;
    return resultado;
  }
};

TEST(Interrupcao, AnInterruptedCallIsMadeAgainUntilItGivesAnotherOutcome) {
  const struct {
    int interrupcoes, resultado, erro;
    int feitas;  // calls made in all
  } casos[] = {
      {0, 7, 0, 1},        // no signal: once
      {1, 7, 0, 2},        // once interrupted, then its value
      {5, 0, 0, 6},        // many times interrupted
      {3, -1, EIO, 4},     // interrupted, then a real failure: returned with its errno
      {0, -1, EAGAIN, 1},  // a failure other than EINTR is not retried
  };
  for (const auto& c : casos) {
    Chamada chamada{c.interrupcoes, c.resultado, c.erro};
    const int r = plataforma::sistema::SemInterrupcao([&] { return chamada(); });
    EXPECT_EQ(r, c.resultado) << c.interrupcoes;
    if (r == -1) {
      EXPECT_EQ(errno, c.erro) << c.interrupcoes;
    }
    EXPECT_EQ(chamada.feitas, c.feitas) << c.interrupcoes;
  }
}

TEST(Interrupcao, CallsThatReturnAPointerAreRetriedOnNull) {
  int alvo = 0;
  int feitas = 0;
  int* r = plataforma::sistema::SemInterrupcao([&]() -> int* {
    if (++feitas < 3) {
      errno = EINTR;
      return nullptr;
    }
    return &alvo;
  });
  EXPECT_EQ(r, &alvo);
  EXPECT_EQ(feitas, 3);
}

}  // namespace
