#include <gtest/gtest.h>

#include "platform/Texto.h"

namespace {

struct CasoTexto {
  std::string cp1252;
  std::string utf8;
};

TEST(Texto, Cp1252RoundTrip) {
  const CasoTexto casos[] = {
      {"Farmacia", "Farmacia"},
      {"Jos\xE9 Concei\xE7\xE3o", "José Conceição"},
      {"\x80 \x93"
       "aspas\x94 \x96",
       "€ “aspas” –"},
      {"\xC1\xC9\xCD\xD3\xDA\xC7\xE0\xFC", "ÁÉÍÓÚÇàü"},
      {"", ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(plataforma::Cp1252ParaUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(plataforma::Utf8ParaCp1252(c.utf8), c.cp1252);
  }
}

TEST(Texto, AnUndefinedByteBecomesAC1Control) {
  EXPECT_EQ(plataforma::CodigoCp1252(0x81), U'\x81');
  EXPECT_EQ(plataforma::Cp1252ParaUtf8("\x81"), "\xC2\x81");
}

TEST(Texto, ACharacterOutsideCp1252BecomesAQuestionMark) {
  const std::pair<std::string, std::string> casos[] = {
      {"日本", "??"},
      {"a😀b", "a?b"},
      {"\xFF\xFEx", "??x"},  // bytes that are no UTF-8
      {"fim truncado \xC3", "fim truncado ?"},
  };
  for (const auto& [utf8, esperado] : casos) EXPECT_EQ(plataforma::Utf8ParaCp1252(utf8), esperado) << utf8;
}

}  // namespace

TEST(Texto, Utf8InAWindows1252File) {
  const struct {
    std::string_view linha;
    std::size_t posicao;
  } casos[] = {
      {"Jos\xC3\xA9", 3},                                   // "José" saved as UTF-8
      {"Jos\xE9 Concei\xE7\xE3o", std::string_view::npos},  // the same in Windows-1252
      {"\xC2\xBA andar", 0},                                // "º"
      {"A\xC3", std::string_view::npos},                    // a lone "Ã" at the end
      {"\xC3O", std::string_view::npos},                    // "ÃO": the next byte is ASCII
      {"\xC4\xA9", std::string_view::npos},                 // not a Latin-1 lead byte
      {"", std::string_view::npos},
  };
  for (const auto& c : casos) EXPECT_EQ(plataforma::PosicaoUtf8Latino(c.linha), c.posicao) << c.linha;
}

TEST(Texto, ValidUtf8) {
  const struct {
    std::string_view texto;
    bool valido;
  } casos[] = {
      {"", true},
      {"ASCII", true},
      {"Jos\xC3\xA9", true},
      {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true},
      {"Jos\xE9", false},
      {"\xC3", false},
      {"\xE2\x82", false},
      {"\x80", false},
      {"\xF8\x88\x80\x80\x80", false},
  };
  for (const auto& c : casos) EXPECT_EQ(plataforma::Utf8Valido(c.texto), c.valido) << c.texto;
}
