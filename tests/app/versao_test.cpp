#include <gtest/gtest.h>

#include "app/Principal.h"
#include "platform/Versao.h"

namespace {

// The version of the built program, as the build stamps it (a resource on Windows).
TEST(Versao, TheProgramsExecutableVersion) {
  EXPECT_EQ(VersaoExecutavel(TRAMALDO_BIN), TRAMALDO_VERSAO_PROJETO);
}

#ifdef _WIN32
// The test program carries no version resource.
TEST(Versao, AnExecutableWithoutAVersionResource) {
  EXPECT_EQ(VersaoExecutavel(plataforma::CaminhoExecutavel(nullptr)), "0.0.0");
}
#endif

}  // namespace
