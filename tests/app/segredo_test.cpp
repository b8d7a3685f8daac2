/*
 * Checks that aplicacao::SemSegredo masks the password with *** in each form the cases use (raw,
 * XML entities, &#13; for CR, JSON backslash escapes, repeated back to back), and leaves text
 * unchanged when the password is empty.
 */
#include "app/Segredo.h"

#include <gtest/gtest.h>

namespace {

TEST(Segredo, EveryFormOfThePasswordIsMasked) {
  struct Caso {
    std::string senha, texto, esperado;
  };
  const Caso casos[] = {
      {"demo123", "login demo123 recusado", "login *** recusado"},
      {"demo123", "demo123demo123", "******"},
      {"a<b&c\"d", "<Senha>a&lt;b&amp;c\"d</Senha>", "<Senha>***</Senha>"},
      {"a<b&c\"d", "a&lt;b&amp;c&quot;d", "***"},
      {"a<b&c\"d", "{\"password\":\"a<b&c\\\"d\"}", "{\"password\":\"***\"}"},
      {"tab\there", "tab\\there", "***"},
      {"a\rb", "<Senha>a&#13;b</Senha>", "<Senha>***</Senha>"},  // CR as a request carries it
      {"a\rb", "a\rb a\\rb", "*** ***"},
      {"a'&\r", "a&apos;&amp;&#13; a&apos;&amp;\r a'&amp;\r", "*** *** ***"},
      {"", "nada muda", "nada muda"},
      {"x", "", ""},
  };
  for (const Caso& c : casos) EXPECT_EQ(aplicacao::SemSegredo(c.texto, c.senha), c.esperado) << c.texto;
}

// A byte that is not valid UTF-8 is still matched as raw bytes, and one mask replaces it.
TEST(Segredo, APasswordThatIsNotUtf8IsStillMaskedAsItStands) {
  EXPECT_EQ(aplicacao::SemSegredo("x\xE7y", "\xE7"), "x***y");
}

}  // namespace
