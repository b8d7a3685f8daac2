#include <gtest/gtest.h>

#include "translate/Leitor.h"

namespace {

using traducao::CampoAparado;
using traducao::CampoBruto;
using traducao::CampoData;

TEST(Campos, RawAndTrimmed) {
  const struct {
    std::string linha;
    int posicao, tamanho;
    std::string bruto, aparado;
  } casos[] = {
      {"0112345", 3, 5, "12345", "12345"},
      {"01  12 45  X", 3, 8, "  12 45 ", "12 45"},  // inner blanks stay
      {"01\t\x01"
       "ab\x1f ",
       3, 6,
       "\t\x01"
       "ab\x1f ",
       "ab"},                          // every code up to 32 is trimmed
      {"01abc", 3, 10, "abc", "abc"},  // runs past the end of the line
      {"01", 3, 4, "", ""},            // wholly beyond it
      {"01     ", 3, 5, "     ", ""},
      {"01\xE9x\xA0", 3, 3, "\xE9x\xA0", "\xE9x\xA0"},  // bytes above 127 are never trimmed
      {"", 1, 2, "", ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(CampoBruto(c.linha, c.posicao, c.tamanho), c.bruto) << c.linha;
    EXPECT_EQ(CampoAparado(c.linha, c.posicao, c.tamanho), c.aparado) << c.linha;
  }
}

TEST(Campos, Date) {
  const struct {
    std::string linha;
    std::string data;
  } casos[] = {
      {"0120240131", "2024-01-31"},  {"01        ", "    -  -  "},  // blanks stay where they are
      {"01 2024 1 3", " 202-4 -1 "},                                // nothing is checked
      {"01202401", "2024-01-"},                                     // missing characters are simply absent
      {"012024", "2024--"},          {"01", "--"},
  };
  for (const auto& c : casos) EXPECT_EQ(CampoData(c.linha, 3), c.data) << c.linha;
}

}  // namespace
