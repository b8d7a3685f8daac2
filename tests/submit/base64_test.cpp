/*
 * Tests the submission's Base64 encoder against a decoder from the test support code. The output
 * must split into lines of 76 characters, each ended by CR LF, use the standard alphabet with '='
 * padding, and decode back to the same bytes. Decodifica checks and removes the line breaks before
 * decoding, so every round trip also checks the layout.
 */
#include "submit/Base64.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Referencia.h"

namespace {

std::string Bytes(std::size_t n) {
  std::string b(n, '\0');
  // The step 7 is odd, so each run of 256 bytes takes every byte value once, high bytes included:
  // i=0 gives 3, i=1 gives 10.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<char>((i * 7 + 3) % 256);
  return b;
}

// Undoes the line breaks, checking that they are where they belong, then decodes.
std::string Decodifica(const std::string& texto) {
  std::string junto;
  std::size_t inicio = 0;
  for (std::size_t fim; (fim = texto.find("\r\n", inicio)) != std::string::npos; inicio = fim + 2) {
    EXPECT_EQ(fim - inicio, 76u) << "every line but the last is full";
    junto += texto.substr(inicio, fim - inicio);
  }
  // After the loop, inicio points past the last CR LF. A full last line must therefore have been
  // followed by CR LF: 57 bytes give 76 characters, CR LF and an empty rest.
  EXPECT_LT(texto.size() - inicio, 76u) << "a full last line ends in CR LF";
  junto += texto.substr(inicio);
  EXPECT_EQ(junto.find_first_of("\r\n"), std::string::npos);
  const auto saida = apoio::DecodificaBase64(junto);
  EXPECT_TRUE(saida.has_value()) << junto;
  return saida.value_or("");
}

TEST(Base64, WritesLinesOfSeventySixEndedByCrLf) {
  struct Caso {
    std::size_t bytes;
    std::string forma;  // L = a full line of 76 characters, digits = a shorter last line
  };
  // Every 3 bytes become 4 characters, so 57 bytes fill one line exactly. 58 bytes put one padded
  // group of 4 after the break. 1 to 3 bytes give a single group.
  const Caso casos[] = {{0, ""},   {1, "4"},   {2, "4"},    {3, "4"},
                        {57, "L"}, {58, "L4"}, {114, "LL"}, {115, "LL4"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.bytes);
    const std::string texto = submissao::CodificaBase64(Bytes(c.bytes));
    std::string esperado;
    for (const char f : c.forma) esperado += f == 'L' ? std::string(76, '.') + "\r\n" : std::string(4, '.');
    // Every character except CR and LF becomes '.', so only the places of the breaks and the line
    // lengths are compared.
    std::string forma = texto;
    for (char& ch : forma)
      if (ch != '\r' && ch != '\n') ch = '.';
    EXPECT_EQ(forma, esperado);
    EXPECT_EQ(Decodifica(texto), Bytes(c.bytes));
  }
}

TEST(Base64, EncodesWithTheAlphabetAndPadding) {
  EXPECT_EQ(submissao::CodificaBase64("M"), "TQ==");
  EXPECT_EQ(submissao::CodificaBase64("Ma"), "TWE=");
  EXPECT_EQ(submissao::CodificaBase64("Man"), "TWFu");
  // These bytes split into the six-bit values 62, 63, 62, 63, the two symbols where Base64
  // alphabets differ.
  EXPECT_EQ(submissao::CodificaBase64(std::string("\xFB\xFF\xBF", 3)), "+/+/");
}

TEST(Base64, ALargeFileComesBackUnchanged) {
  // 1,000,003 leaves a remainder of 1 when divided by 3, so the end is padded and the text spans
  // many thousands of lines.
  const std::string dados = Bytes(1'000'003);
  const std::string texto = submissao::CodificaBase64(dados);
  EXPECT_EQ(Decodifica(texto), dados);
}

}  // namespace
