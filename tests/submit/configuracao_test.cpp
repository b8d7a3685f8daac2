/*
 * Tests the reading of the program's INI file and where that file is looked for. ValorIni takes
 * the file's text and a name, and returns that name's value or an empty string. The cases pin its
 * handling of sections, comments, a byte order mark, quotes, blanks, letter case, repeated names
 * and a broken header.
 */
#include "submit/Configuracao.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ArquivoIni, ValueOfAName) {
  const struct {
    const char* ini;
    const char* esperado;
  } casos[] = {
      {"TRAMALDO_TIMEOUT_CONEXAO=15\r\n", "15"},
      {"TRAMALDO_TIMEOUT_CONEXAO=15", "15"},                // no line end
      {"  tramaldo_timeout_conexao  =  15  \n", "15"},      // case and blanks
      {"\xEF\xBB\xBFTRAMALDO_TIMEOUT_CONEXAO=15\n", "15"},  // Notepad's BOM
      {"TRAMALDO_TIMEOUT_CONEXAO=\"15\"\n", "15"},          // quoted
      {"[tramaldo]\nTRAMALDO_TIMEOUT_CONEXAO=15\n", "15"},
      {"[ Tramaldo ]\nTRAMALDO_TIMEOUT_CONEXAO=15\n", "15"},
      {"[outra]\nTRAMALDO_TIMEOUT_CONEXAO=15\n", ""},  // another program's section
      {"[outra]\nX=1\n[tramaldo]\nTRAMALDO_TIMEOUT_CONEXAO=15\n", "15"},
      {"; TRAMALDO_TIMEOUT_CONEXAO=15\n", ""},  // comments
      {"# TRAMALDO_TIMEOUT_CONEXAO=15\n", ""},
      {"TRAMALDO_TIMEOUT_CONEXAO_X=15\nTRAMALDO_TIMEOUT=1\n", ""},        // whole names only
      {"TRAMALDO_TIMEOUT_CONEXAO=1\nTRAMALDO_TIMEOUT_CONEXAO=2\n", "2"},  // the last wins
      {"TRAMALDO_URL_HOMOLOGACAO=http://h/a?b=c\n", ""},                  // other names
      {"TRAMALDO_TIMEOUT_CONEXAO\n", ""},                                 // no '='
      {"[tramaldo\nTRAMALDO_TIMEOUT_CONEXAO=15\n", ""},                   // a broken header ends the section
      {"", ""},
  };
  // An empty expectation covers both an absent name and an ignored line, and each failure prints
  // the INI text it came from.
  for (const auto& c : casos)
    EXPECT_EQ(submissao::ValorIni(c.ini, "TRAMALDO_TIMEOUT_CONEXAO"), c.esperado) << c.ini;
  // Only the first '=' splits the line, so a value keeps its own '=' and '?'.
  EXPECT_EQ(submissao::ValorIni("TRAMALDO_URL_HOMOLOGACAO=http://h/a?b=c\n", "TRAMALDO_URL_HOMOLOGACAO"),
            "http://h/a?b=c");
}

TEST(ArquivoIni, SitsBesideTheExecutable) {
  // Only the file name and the presence of a folder part are checked, not which folder it is.
  const std::string ini = submissao::CaminhoIni();
  EXPECT_TRUE(ini.ends_with("tramaldo.ini")) << ini;
  EXPECT_GT(ini.size(), std::string("tramaldo.ini").size()) << "a folder precedes the name";
}

}  // namespace
