// Whatever the bytes, the checker ends with a list of findings in input order,
// never a crash, a hang or an exception.
#include <gtest/gtest.h>

#include <random>

#include "verify/Relatorio.h"
#include "verify/Verifica.h"

namespace {

// With the fixed seed, every run builds the same 200 files, so a failure can be reproduced.
// Without the reference schema the check runs with no schema.
TEST(RobustezDoVerificador, ArbitraryInputsEndInFindings) {
  apoio::DiretorioTemporario dir;
  const std::string xsd = apoio::TemReferencia() ? apoio::Referencia("sngpc.xsd").string() : std::string();
  std::mt19937 g(20261213);
  using namespace std::string_view_literals;
  const std::string_view tipos[] = {"01", "31", "02", "03", "04",         "05",          "06", "07",
                                    "08", "09", "10", "11", "12",         "13",          "14", "15",
                                    "16", "17", "18", "19", "20",         "21",          "32", "33",
                                    "41", "99", "",   "6 ", "\x00\x01"sv, "\xEF\xBB\xBF"};
  const char* fins[] = {"\r\n", "\n", "\r", ""};
  for (int arquivo = 0; arquivo < 200; ++arquivo) {
    std::string conteudo;
    // Zero to 29 lines; zero gives an empty file.
    const int linhas = static_cast<int>(g() % 30);
    for (int l = 0; l < linhas; ++l) {
      // Three files in four start with "01"; other lines take any listed record type, including
      // empty and malformed ones.
      conteudo += (l == 0 && g() % 4) ? "01"sv : tipos[g() % std::size(tipos)];
      const int tamanho = static_cast<int>(g() % 480);
      for (int i = 0; i < tamanho; ++i) {
        const auto sorteio = g() % 100;
        // About 70% digits, 29% printable ASCII and 1% any byte value.
        conteudo += sorteio < 70   ? static_cast<char>('0' + g() % 10)
                    : sorteio < 99 ? static_cast<char>(' ' + g() % 95)
                                   : static_cast<char>(g() % 256);
      }
      conteudo += fins[g() % std::size(fins)];
    }
    // Three files in four end with the final "99" record, so inputs with and without it are both
    // checked.
    if (g() % 4) conteudo += "99\r\n";
    SCOPED_TRACE("arquivo " + std::to_string(arquivo));
    verificacao::TResultado r;
    ASSERT_NO_THROW(r = teste_verifica::Verifica(conteudo, xsd));
    // Findings must be in non-decreasing line order.
    for (std::size_t i = 1; i < r.achados.size(); ++i) EXPECT_LE(r.achados[i - 1].linha, r.achados[i].linha);
    for (const auto& a : r.achados) {
      EXPECT_FALSE(a.mensagem.empty());
      // Each finding needs a message and must stay a single JSON line.
      EXPECT_EQ(verificacao::LinhaJson(a).find('\n'), std::string::npos);
    }
  }
}

}  // namespace
