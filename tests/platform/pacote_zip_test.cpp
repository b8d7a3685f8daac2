#include <gtest/gtest.h>
#include <zip.h>

#include <random>

#include "platform/Compactacao.h"
#include "platform/Resumo.h"
#include "support/Apoio.h"

namespace {

struct Entrada {
  std::string nome;
  zip_uint16_t metodo;
  std::string conteudo;
};

std::vector<Entrada> LeZip(const std::string& caminho) {
  int erro = 0;
  zip_t* z = zip_open(caminho.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &erro);
  EXPECT_NE(z, nullptr) << erro;
  std::vector<Entrada> entradas;
  if (!z) return entradas;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    std::string conteudo(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    if (st.size) zip_fread(f, conteudo.data(), st.size);
    zip_fclose(f);
    entradas.push_back({st.name, st.comp_method, conteudo});
  }
  zip_discard(z);
  return entradas;
}

std::string Aleatorio(std::size_t n) {
  std::mt19937 g(42);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(g());
  return s;
}

TEST(Compactacao, UmaEntradaDeflateOuArmazenada) {
  apoio::DiretorioTemporario dir;
  const struct {
    std::string conteudo;
    zip_uint16_t metodo;
  } casos[] = {
      {std::string(10000, 'a') + "<fim/>", ZIP_CM_DEFLATE},
      {Aleatorio(5000), ZIP_CM_STORE},  // deflating would make it larger
      {"", ZIP_CM_STORE},
  };
  for (const auto& c : casos) {
    apoio::GravaArquivo("envio.xml", c.conteudo);
    std::filesystem::remove("envio.zip");
    plataforma::CriaZipComArquivo("envio.zip", "envio.xml", "envio.xml");
    const auto entradas = LeZip("envio.zip");
    ASSERT_EQ(entradas.size(), 1u);
    EXPECT_EQ(entradas[0].nome, "envio.xml");
    EXPECT_EQ(entradas[0].metodo, c.metodo) << c.conteudo.size();
    EXPECT_EQ(entradas[0].conteudo, c.conteudo);
  }
}

TEST(Compactacao, ArquivoDeOrigemAusenteFalha) {
  apoio::DiretorioTemporario dir;
  EXPECT_THROW(plataforma::CriaZipComArquivo("envio.zip", "nao-existe.xml", "envio.xml"), std::runtime_error);
}

TEST(Resumo, Md5EmHexadecimalMaiusculo) {
  // RFC 1321 test suite.
  EXPECT_EQ(plataforma::Md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(plataforma::Md5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(
      plataforma::Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
      "57EDF4A22BE3C955AC49DA2E2107B67A");
  apoio::DiretorioTemporario dir;
  const std::string grande = Aleatorio(200000);
  apoio::GravaArquivo("dados", grande);
  EXPECT_EQ(plataforma::Md5HexArquivo("dados"), plataforma::Md5Hex(grande));
}

}  // namespace
