// JSON string literals: the writer's escapes and its rule for bytes that are
// not UTF-8, and the reader.
#include "platform/Json.h"

#include <gtest/gtest.h>

namespace {

using plataforma::TDelJson;

TEST(Json, EscapesQuotesBackslashAndControls) {
  struct Caso {
    std::string texto, json;
  };
  const Caso casos[] = {
      {"", "\"\""},
      {"demo@farmacia.example", "\"demo@farmacia.example\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
      {"/ é €", "\"/ é €\""},
      {"a\"b\\c\x01\n\tçã", "\"a\\\"b\\\\c\\u0001\\n\\tçã\""},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(plataforma::TextoJson(c.texto), c.json) << c.texto;
    EXPECT_EQ(plataforma::TextoJson(c.texto, TDelJson::Escapado), c.json) << c.texto;
    EXPECT_EQ(plataforma::LeTextoJson(c.json), c.texto) << c.json;
  }
}

TEST(Json, DelIsEscapedOnlyWhenAsked) {
  struct Caso {
    TDelJson del;
    std::string json;
  };
  const Caso casos[] = {
      {TDelJson::Literal, "\"a\x7F\""},
      {TDelJson::Escapado, "\"a\\u007f\""},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(plataforma::TextoJson("a\x7F", c.del), c.json);
    EXPECT_EQ(plataforma::LeTextoJson(c.json), "a\x7F") << c.json;
  }
}

// Never refused, never copied: each byte that begins no well-formed sequence
// becomes U+FFFD, and what follows it is read anew.
TEST(Json, EachByteThatIsNotUtf8BecomesTheReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";
  struct Caso {
    std::string texto, json;
  };
  const Caso casos[] = {
      {"senha\xE9", "\"senha" + r + "\""},                // a Latin-1 byte
      {"\xE9\"", "\"" + r + "\\\"\""},                    // the quote after it is still escaped
      {"\xC3", "\"" + r + "\""},                          // a sequence cut short at the end
      {"\xE2\x82x", "\"" + r + r + "x\""},                // cut short before a letter
      {"\xC0\xAF", "\"" + r + r + "\""},                  // an overlong "/"
      {"\xED\xA0\x80", "\"" + r + r + r + "\""},          // a surrogate
      {"\xF4\x90\x80\x80", "\"" + r + r + r + r + "\""},  // past U+10FFFF
      {"\x80\n\xFF", "\"" + r + "\\n" + r + "\""},        // stray bytes around a control
      {"ok \xF0\x9F\x98\x80 \xFE", "\"ok \xF0\x9F\x98\x80 " + r + "\""},
  };
  for (const Caso& c : casos) {
    for (const TDelJson del : {TDelJson::Literal, TDelJson::Escapado}) {
      const std::string json = plataforma::TextoJson(c.texto, del);
      EXPECT_EQ(json, c.json) << c.texto;
      EXPECT_TRUE(plataforma::LeTextoJson(json).has_value()) << json;
    }
  }
}

TEST(Json, ReadsStringLiteralsOnly) {
  const std::pair<std::string, std::string> validos[] = {
      {" \"abc\"\r\n", "abc"},
      {"\"\\/\\b\\f\"", "/\b\f"},
      {"\"\\u00e9\\u00C9\"", "éÉ"},
      {"\"\\u20ac\"", "€"},
      {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
      {"\"\\u0000\"", std::string(1, '\0')},
  };
  for (const auto& [json, texto] : validos) EXPECT_EQ(plataforma::LeTextoJson(json), texto) << json;
  const std::string invalidos[] = {
      "abc",           "\"abc",     "abc\"",       "\"a\"b\"",    "\"a\" \"b\"",
      "\"\\x\"",       "\"\\u12\"", "\"\\ud83d\"", "\"\\ude00\"", "\"\\ud83d\\u0041\"",
      "\"a\nb\"",      "\"\\\"",    "\"\xE9\"",    "\"",          "",
      "{\"a\":\"b\"}",
  };
  for (const std::string& json : invalidos) EXPECT_EQ(plataforma::LeTextoJson(json), std::nullopt) << json;
}

}  // namespace
