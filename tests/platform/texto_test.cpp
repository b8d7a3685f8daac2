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
      {"..\xC0\xAF..", "..??.."},  // an overlong "/" is no "/"
      {"\xED\xA0\x80", "???"},     // a surrogate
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
      {"\xC0\xAF", false},
      {"\xED\xBF\xBF", false},
      {"\xF4\x90\x80\x80", false},
  };
  for (const auto& c : casos) EXPECT_EQ(plataforma::Utf8Valido(c.texto), c.valido) << c.texto;
}

TEST(Texto, StrictUtf8Sequences) {
  const struct {
    std::string_view bytes;
    std::size_t tamanho;  // 0: no well-formed sequence at the start
    char32_t codigo;
  } casos[] = {
      {"A", 1, U'A'},
      {"\x7F", 1, 0x7F},
      {"\xC2\x80", 2, 0x80},
      {"\xC3\xA9x", 2, 0xE9},
      {"\xDF\xBF", 2, 0x7FF},
      {"\xE0\xA0\x80", 3, 0x800},
      {"\xED\x9F\xBF", 3, 0xD7FF},
      {"\xEE\x80\x80", 3, 0xE000},
      {"\xEF\xBF\xBF", 3, 0xFFFF},
      {"\xF0\x90\x80\x80", 4, 0x10000},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      // Overlong forms of "/" and of U+0800, U+10000.
      {"\xC0\xAF", 0, 0},
      {"\xC1\xBF", 0, 0},
      {"\xE0\x80\xAF", 0, 0},
      {"\xE0\x9F\xBF", 0, 0},
      {"\xF0\x80\x80\xAF", 0, 0},
      {"\xF0\x8F\xBF\xBF", 0, 0},
      // Surrogates, and past U+10FFFF.
      {"\xED\xA0\x80", 0, 0},
      {"\xED\xBF\xBF", 0, 0},
      {"\xF4\x90\x80\x80", 0, 0},
      {"\xF5\x80\x80\x80", 0, 0},
      // Cut short, a stray continuation, bytes that start nothing.
      {"\xC3", 0, 0},
      {"\xE2\x82", 0, 0},
      {"\xF0\x9F\x98", 0, 0},
      {"\xC3"
       "A",
       0, 0},
      {"\x80", 0, 0},
      {"\xF8\x88\x80\x80\x80", 0, 0},
      {"\xFF", 0, 0},
  };
  for (const auto& c : casos) {
    char32_t codigo = 0;
    EXPECT_EQ(plataforma::SequenciaUtf8(c.bytes, 0, codigo), c.tamanho) << testing::PrintToString(c.bytes);
    if (c.tamanho != 0) {
      EXPECT_EQ(codigo, c.codigo) << testing::PrintToString(c.bytes);
    }
  }
  // Read at an offset, never past the end of the view.
  char32_t codigo = 0;
  EXPECT_EQ(plataforma::SequenciaUtf8(std::string_view("a\xC3\xA9", 2), 1, codigo), 0u);
  EXPECT_EQ(plataforma::SequenciaUtf8("a\xC3\xA9", 1, codigo), 2u);
  EXPECT_EQ(codigo, 0xE9u);
}

// Blanks: space, tab, CR and LF, and nothing else.
TEST(Texto, TrimsBlanks) {
  const std::pair<std::string_view, std::string_view> casos[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"  valor \r\n", "valor"},
      {"\tum  dois\t", "um  dois"},
      {"\x0Bv\x0C", "\x0Bv\x0C"},  // vertical tab and form feed are no blanks
      {std::string_view("\0v\0", 3), std::string_view("\0v\0", 3)},  // nor NUL
      {"\xA0v\xA0", "\xA0v\xA0"},                                    // nor the no-break space
  };
  for (const auto& [texto, esperado] : casos)
    EXPECT_EQ(plataforma::Aparado(texto), esperado) << testing::PrintToString(texto);
}

// The fixed-width fields' rule: every code up to 32 goes, nothing above it.
TEST(Texto, TrimsControlCharactersForFields) {
  const std::pair<std::string_view, std::string_view> casos[] = {
      {"", ""},
      {"  ABC  ", "ABC"},
      {"\x01\x1F a b \x0B\x0C", "a b"},
      {std::string_view("\0x\0", 3), "x"},
      {"\x7Fx\x7F", "\x7Fx\x7F"},  // DEL is above 32
      {"\xA0\xE9\xA0", "\xA0\xE9\xA0"},
      {" \x81 ", "\x81"},  // a byte above 127 is never trimmed, whatever its sign as char
  };
  for (const auto& [texto, esperado] : casos)
    EXPECT_EQ(plataforma::AparadoDeControle(texto), esperado) << testing::PrintToString(texto);
}
