#include <gtest/gtest.h>
#include <zip.h>

#include <cerrno>
#include <random>

#include "platform/Arquivos.h"
#include "platform/Resumo.h"
#include "platform/ZipContinuo.h"
#include "support/Apoio.h"
#include "support/Referencia.h"

namespace {

std::vector<apoio::EntradaZip> LeZip(const std::string& caminho) {
  auto entradas = apoio::LeZip(apoio::LeArquivo(caminho));
  EXPECT_TRUE(entradas) << caminho << " unreadable, or an entry's CRC is wrong";
  return entradas.value_or(std::vector<apoio::EntradaZip>{});
}

std::string Aleatorio(std::size_t n, unsigned alfabeto = 256) {
  std::mt19937 g(42);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>('A' + g() % alfabeto);
  return s;
}

// Writes `conteudo` as the entry, in pieces of `pedaco` bytes, with the source file beside it.
plataforma::TZipConcluido Compacta(const std::string& conteudo, std::size_t pedaco) {
  apoio::GravaArquivo("envio.xml", conteudo);
  plataforma::TZipContinuo zip("envio.zip", "envio.xml", 6);
  for (std::size_t i = 0; i < conteudo.size(); i += pedaco)
    zip.Escreve(std::string_view(conteudo).substr(i, pedaco));
  return zip.Conclui("envio.xml");
}

TEST(ZipContinuo, OneEntryDeflatedOrStored) {
  apoio::DiretorioTemporario dir;
  const struct {
    const char* nome;
    std::string conteudo;
    std::size_t pedaco;
    zip_uint16_t metodo;
  } casos[] = {
      {"repetitivo", std::string(10000, 'a') + "<fim/>", 4096, ZIP_CM_DEFLATE},
      {"varios blocos", Aleatorio(3 << 20, 20), 100000, ZIP_CM_DEFLATE},
      {"pedacos pequenos", Aleatorio(300000, 4), 7, ZIP_CM_DEFLATE},
      {"incompressivel", Aleatorio(5000), 1000, ZIP_CM_STORE},  // deflating would make it larger
      {"vazio", "", 1, ZIP_CM_STORE},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const plataforma::TZipConcluido r = Compacta(c.conteudo, c.pedaco);
    const auto entradas = LeZip("envio.zip");
    ASSERT_EQ(entradas.size(), 1u);
    EXPECT_EQ(entradas[0].nome, "envio.xml");
    EXPECT_EQ(entradas[0].metodo, c.metodo);
    EXPECT_EQ(entradas[0].conteudo, c.conteudo);
    EXPECT_EQ(r.armazenado, c.metodo == ZIP_CM_STORE);
    if (c.metodo == ZIP_CM_DEFLATE) {
      EXPECT_EQ(entradas[0].compactado, apoio::DeflateNivel6(c.conteudo)) << "level 6";
    }
    EXPECT_EQ(r.tamanho, std::filesystem::file_size("envio.zip"));
    EXPECT_EQ(r.md5, plataforma::Md5HexArquivo("envio.zip"));
    const auto teste = apoio::Executa("/usr/bin/unzip", {"-tq", "envio.zip"});
    EXPECT_EQ(teste.status, 0) << teste.saida << teste.erros;
  }
}

TEST(ZipContinuo, AWriteFailureReachesTheCaller) {
  apoio::DiretorioTemporario dir;
  const std::string conteudo = Aleatorio(4 << 20, 16);
  apoio::GravaArquivo("envio.xml", conteudo);
  try {
    plataforma::TZipContinuo zip("/dev/full", "envio.xml", 6);
    for (std::size_t i = 0; i < conteudo.size(); i += 65536) zip.Escreve(conteudo.substr(i, 65536));
    zip.Conclui("envio.xml");
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("\"/dev/full\""), std::string::npos) << e.what();
    // In the system's own words: a write on Windows reports ERROR_DISK_FULL, not errno's ENOSPC.
#ifdef _WIN32
    const std::string semEspaco = plataforma::MensagemSistema(112);  // ERROR_DISK_FULL
#else
    const std::string semEspaco = plataforma::MensagemSistema(ENOSPC);
#endif
    EXPECT_NE(std::string(e.what()).find(semEspaco), std::string::npos) << e.what();
  }
}

// A stored entry is read back from its file; a file that no longer holds what
// was compressed is named in the failure.
TEST(ZipContinuo, ASourceThatChangedIsNamed) {
  apoio::DiretorioTemporario dir;
  apoio::GravaArquivo("envio.xml", "abd");
  plataforma::TZipContinuo zip("envio.zip", "envio.xml", 6);
  zip.Escreve("abc");
  try {
    zip.Conclui("envio.xml");
    FAIL() << "no failure";
  } catch (const plataforma::ECompactacao& e) {
    EXPECT_EQ(e.Qual(), plataforma::ECompactacao::Motivo::OrigemMudou);
    EXPECT_EQ(e.Caminho(), "envio.xml");
  }
}

TEST(ZipContinuo, AbandonedUnfinishedItStopsTheCompressor) {
  apoio::DiretorioTemporario dir;
  {
    plataforma::TZipContinuo zip("envio.zip", "envio.xml", 6);
    zip.Escreve(Aleatorio(2 << 20, 30));
  }
  EXPECT_TRUE(std::filesystem::exists("envio.zip")) << "left for its owner to remove";
}

TEST(Resumo, Md5InUpperCaseHexadecimal) {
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
  plataforma::TMd5Continuo continuo;
  for (std::size_t i = 0; i < grande.size(); i += 777) continuo.Acrescenta(grande.substr(i, 777));
  EXPECT_EQ(continuo.Hex(), plataforma::Md5Hex(grande));
}

}  // namespace
