#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <random>

#include "support/Apoio.h"

namespace {

// Files made of record types with random tails, random bytes and random line
// ends: every one must either translate into a well-formed message or fail
// with a message, never crash or hang.
TEST(Robustez, ArbitraryInputsEndInAMessageOrAClearFailure) {
  apoio::DiretorioTemporario dir;
  std::mt19937 g(20241213);
  using namespace std::string_view_literals;
  const std::string_view tipos[] = {"01", "31", "02", "03", "04", "05",         "06",      "07",
                                    "08", "09", "10", "11", "12", "13",         "14",      "15",
                                    "16", "17", "18", "19", "20", "21",         "32",      "33",
                                    "41", "99", "",   "0",  "9",  "\x00\x01"sv, "\xFF\xFE"};
  const char* fins[] = {"\r\n", "\n", "\r", ""};
  int bemFormadas = 0;
  for (int arquivo = 0; arquivo < 300; ++arquivo) {
    std::string conteudo;
    const int linhas = static_cast<int>(g() % 40);
    for (int l = 0; l < linhas; ++l) {
      // The header first more often than not, so that movement records get translated.
      conteudo += (l == 0 && g() % 4) ? "01"sv : tipos[g() % std::size(tipos)];
      const int tamanho = static_cast<int>(g() % 500);
      for (int i = 0; i < tamanho; ++i) {
        const auto sorteio = g() % 100;
        conteudo += sorteio < 99 ? static_cast<char>(' ' + g() % 95) : static_cast<char>(g() % 256);
      }
      conteudo += fins[g() % std::size(fins)];
    }
    if (g() % 4) conteudo += "99\r\n";
    try {
      const auto t = apoio::TraduzTexto(conteudo);
      xmlDocPtr doc = xmlReadMemory(t.xml.data(), static_cast<int>(t.xml.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
      if (t.xml.find("<mensagem") != std::string::npos) {
        EXPECT_NE(doc, nullptr) << "arquivo " << arquivo;
        ++bemFormadas;
      }
      xmlFreeDoc(doc);
    } catch (const std::runtime_error& e) {
      EXPECT_GT(std::string_view(e.what()).size(), 20u) << "arquivo " << arquivo;
    }
  }
  EXPECT_GT(bemFormadas, 10);  // the generator does reach the translation
}

}  // namespace
