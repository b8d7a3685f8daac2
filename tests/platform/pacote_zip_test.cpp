/*
 * Tests the streaming zip writer and the MD5 helpers. Each case works in its own temporary
 * directory, so relative names such as "envio.zip" land there. Compacta writes the source file,
 * feeds its content to TZipContinuo in pieces and calls Conclui with a day. The archive is then
 * checked against the helpers' own reader, a reference level-6 deflate, a reference MD5 and the
 * system's unzip. On Linux this program supplies its own pthread_create, and the two counters
 * below let a test refuse thread creation.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <random>

#include "platform/Arquivos.h"
#include "platform/Resumo.h"
#include "platform/ZipContinuo.h"
#include "support/AmbienteTemporario.h"
#include "support/Apoio.h"
#include "support/Referencia.h"

#ifdef __linux__
#include <dlfcn.h>
#include <pthread.h>

// Thread creation made to fail on demand: the next `threadsRecusadas` calls
// return `erroThread` instead of starting a thread.
namespace {
// While this is above zero, each call that reaches the pthread_create below is refused and the
// count drops by one; tests set it back to 0 so that later threads start.
std::atomic<int> threadsRecusadas{0};
std::atomic<int> erroThread{0};
}  // namespace

// Defined in the test program itself, so calls resolve here first; the library's version is found
// through RTLD_NEXT, the next definition in lookup order.
extern "C" int pthread_create(pthread_t* __restrict linha, const pthread_attr_t* __restrict atributos,
                              void* (*rotina)(void*), void* __restrict argumento) noexcept {
  if (threadsRecusadas.load() > 0) {
    --threadsRecusadas;
    return erroThread.load();
  }
  using TCria = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  // A local static, so the lookup is done once, on first use, with thread-safe initialisation.
  static const auto real = reinterpret_cast<TCria>(dlsym(RTLD_NEXT, "pthread_create"));
  return real(linha, atributos, rotina, argumento);
}
#endif

namespace {

using namespace std::chrono_literals;
// A fixed day, so the archive's bytes do not depend on the clock; the DOS date field holds the
// year as 2024 - 1980 = 44.
constexpr std::chrono::year_month_day kDia = 2024y / 3 / 31;

// A failed read is recorded here but gives an empty list, so the caller's ASSERT on the entry
// count ends that case.
std::vector<apoio::EntradaZip> LeZip(const std::string& caminho) {
  auto entradas = apoio::LeZip(apoio::LeArquivo(caminho));
  EXPECT_TRUE(entradas) << caminho << " unreadable, or an entry's CRC is wrong";
  return entradas.value_or(std::vector<apoio::EntradaZip>{});
}

// Seed 42 gives the same string for the same arguments on every call and run. Characters run from
// 'A' upward: alfabeto 20 gives 'A'..'T', which compresses well, while 256 wraps through every
// byte value.
std::string Aleatorio(std::size_t n, unsigned alfabeto = 256) {
  std::mt19937 g(42);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>('A' + g() % alfabeto);
  return s;
}

// Writes `conteudo` as the entry, in pieces of `pedaco` bytes, with the source file beside it.
plataforma::TZipConcluido Compacta(const std::string& conteudo, std::size_t pedaco,
                                   std::optional<std::chrono::year_month_day> dia = kDia) {
  // The source goes on disk first, because Conclui reads it back for a stored entry.
  apoio::GravaArquivo("envio.xml", conteudo);
  plataforma::TZipContinuo zip("envio.zip", "envio.xml", 6);
  // substr clamps the last piece to what remains; empty content means Escreve is never called.
  for (std::size_t i = 0; i < conteudo.size(); i += pedaco)
    zip.Escreve(std::string_view(conteudo).substr(i, pedaco));
  return zip.Conclui("envio.xml", dia);
}

// What a reader that trusts the local header needs: the CRC and sizes there,
// and no data descriptor after the data.
void EsperaFormaClassica(const std::string& caminho) {
  const auto z = apoio::LeZipDeUmaEntrada(apoio::LeArquivo(caminho));
  ASSERT_TRUE(z) << caminho;
  // Bit 3 of the general-purpose flags.
  EXPECT_EQ(z->local.marcas & 0x0008, 0) << "bit 3: CRC and sizes only after the data";
  EXPECT_EQ(z->local, z->central) << "local header: CRC " << z->local.crc << ", sizes " << z->local.compactado
                                  << "/" << z->local.tamanho;
  // A data descriptor would sit between the end of the data and the central directory.
  EXPECT_EQ(z->fimDados, z->inicioDiretorio) << "nothing between the data and the central directory";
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
    // armazenado reports that the writer fell back to storing.
    EXPECT_EQ(r.armazenado, c.metodo == ZIP_CM_STORE);
    if (c.metodo == ZIP_CM_DEFLATE) {
      // Matches a reference deflate at level 6, the level given to the constructor.
      EXPECT_EQ(entradas[0].compactado, apoio::DeflateNivel6(c.conteudo)) << "level 6";
    }
    // The size and MD5 reported by Conclui must describe the finished file on disk.
    EXPECT_EQ(r.tamanho, std::filesystem::file_size("envio.zip"));
    EXPECT_EQ(r.md5, apoio::Md5Referencia(apoio::LeArquivo("envio.zip")));
    EsperaFormaClassica("envio.zip");
    // unzip -tq checks every entry's CRC; status 0 means all passed.
    const auto teste = apoio::Executa("/usr/bin/unzip", {"-tq", "envio.zip"});
    EXPECT_EQ(teste.status, 0) << teste.saida << teste.erros;
  }
}

// The entry's date and time are the day given, at 00:00, not the clock's:
// the same content on that day makes the same archive wherever and whenever.
TEST(ZipContinuo, TheSameContentAndDayMakeTheSameArchive) {
  apoio::DiretorioTemporario dir;
  const struct {
    const char* nome;
    std::string conteudo;
  } casos[] = {{"deflated", Aleatorio(1 << 20, 20)}, {"stored", Aleatorio(3000)}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    std::string anterior;
    // Clocks a few hours apart: the archive must not show it.
    for (const char* zona : {"UTC0", "<-03>3", "<+0930>-9:30"}) {
      // Sets TZ for this scope only.
      apoio::ZonaTemporaria z(zona);
      const plataforma::TZipConcluido r = Compacta(c.conteudo, 65536);
      const std::string bytes = apoio::LeArquivo("envio.zip");
      EXPECT_EQ(r.md5, apoio::Md5Referencia(bytes));
      const auto campos = apoio::LeZipDeUmaEntrada(bytes);
      ASSERT_TRUE(campos);
      EXPECT_EQ(campos->local.hora, 0) << zona;
      // 2024-03-31: (44 << 9) | (3 << 5) | 31.
      EXPECT_EQ(campos->local.data, (44 << 9) | (3 << 5) | 31) << zona;
      if (!anterior.empty()) {
        // Compared with == inside EXPECT_TRUE, so a failure does not print the archive's bytes.
        EXPECT_TRUE(bytes == anterior) << zona;
      }
      anterior = bytes;
    }
  }
}

// The format's dates run from 1980 to 2107; any other day, or none, is its first.
TEST(ZipContinuo, ADayTheFormatCannotHoldIsItsFirst) {
  apoio::DiretorioTemporario dir;
  using namespace std::chrono;
  // 1980-01-01: year offset 0, month 1, day 1, which is 33.
  constexpr int kPrimeiro = (0 << 9) | (1 << 5) | 1;
  const struct {
    std::optional<year_month_day> dia;
    int data;
  } casos[] = {
      {1980y / 1 / 1, kPrimeiro},   {2107y / 12 / 31, (127 << 9) | (12 << 5) | 31},
      {1979y / 12 / 31, kPrimeiro}, {2108y / 1 / 1, kPrimeiro},
      {2023y / 2 / 29, kPrimeiro},  // no such day
      {std::nullopt, kPrimeiro},
  };
  for (const auto& c : casos) {
    // The trace shows the year, or 0 when no day is given.
    SCOPED_TRACE(c.dia ? static_cast<int>(c.dia->year()) : 0);
    Compacta("<a/>", 10, c.dia);
    const auto z = apoio::LeZipDeUmaEntrada(apoio::LeArquivo("envio.zip"));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->local.data, c.data);
    EXPECT_EQ(z->local.hora, 0);
    // The central directory carries the same date as the local header.
    EXPECT_EQ(z->central.data, c.data);
  }
}

#ifdef __linux__
// The compressor's thread: a passing refusal is retried, a lasting one is a
// fact of its own, never an unknown exception.
TEST(ZipContinuo, ThreadCreationIsRetriedThenReported) {
  apoio::DiretorioTemporario dir;
  const struct {
    int erro;
    int recusas;
    bool falha;
  } casos[] = {{EAGAIN, 1, false}, {EINTR, 2, false}, {EAGAIN, 1000, true}, {EPERM, 1, true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.erro) + " x" + std::to_string(c.recusas));
    // Set before the constructor, which these cases expect to start the compressor thread. One
    // EAGAIN and two EINTR refusals are retried and succeed; 1000 EAGAINs or a single EPERM must
    // fail.
    erroThread = c.erro;
    threadsRecusadas = c.recusas;
    try {
      plataforma::TZipContinuo zip("envio.zip", "envio.xml", 6);
      // Reset on every path, here and in both handlers, so the next case and the rest of the run
      // create threads normally.
      threadsRecusadas = 0;
      EXPECT_FALSE(c.falha);
      apoio::GravaArquivo("envio.xml", "<a>texto texto texto texto</a>");
      zip.Escreve("<a>texto texto texto texto</a>");
      zip.Conclui("envio.xml", kDia);
      EXPECT_EQ(apoio::LeZip(apoio::LeArquivo("envio.zip")).value().at(0).conteudo,
                "<a>texto texto texto texto</a>");
    } catch (const plataforma::ECompactacao& e) {
      threadsRecusadas = 0;
      EXPECT_TRUE(c.falha) << e.what();
      // A thread failure is its own reason, and it carries the errno that pthread_create returned.
      EXPECT_EQ(e.Qual(), plataforma::ECompactacao::Motivo::Linha);
      EXPECT_EQ(e.Codigo(), c.erro);
      EXPECT_EQ(e.Caminho(), "envio.zip");
    } catch (const std::exception& e) {
      threadsRecusadas = 0;
      ADD_FAILURE() << "untyped: " << e.what();
    }
  }
}
#endif

TEST(ZipContinuo, AWriteFailureReachesTheCaller) {
  apoio::DiretorioTemporario dir;
  const std::string conteudo = Aleatorio(4 << 20, 16);
  apoio::GravaArquivo("envio.xml", conteudo);
  try {
    // /dev/full opens, but every write to it fails with ENOSPC; 4 MiB of input gives enough output
    // to reach a write.
    plataforma::TZipContinuo zip("/dev/full", "envio.xml", 6);
    for (std::size_t i = 0; i < conteudo.size(); i += 65536) zip.Escreve(conteudo.substr(i, 65536));
    zip.Conclui("envio.xml", kDia);
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    // The message names the destination in quotes.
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
  // The file differs from the written content in one byte at the same length, so only a comparison
  // of content can notice.
  apoio::GravaArquivo("envio.xml", "abd");
  plataforma::TZipContinuo zip("envio.zip", "envio.xml", 6);
  zip.Escreve("abc");
  try {
    zip.Conclui("envio.xml", kDia);
    FAIL() << "no failure";
  } catch (const plataforma::ECompactacao& e) {
    EXPECT_EQ(e.Qual(), plataforma::ECompactacao::Motivo::OrigemMudou);
    EXPECT_EQ(e.Caminho(), "envio.xml");
  }
}

// The writer is destroyed without Conclui while its compressor may still be busy; the test passes
// only if destruction returns.
TEST(ZipContinuo, AbandonedUnfinishedItStopsTheCompressor) {
  apoio::DiretorioTemporario dir;
  {
    plataforma::TZipContinuo zip("envio.zip", "envio.xml", 6);
    // 2 MiB keeps the compressor working when the scope ends.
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
  // The file digest must equal the in-memory one.
  EXPECT_EQ(plataforma::Md5HexArquivo("dados"), plataforma::Md5Hex(grande));
  plataforma::TMd5Continuo continuo;
  // 777-byte pieces do not line up with MD5's 64-byte blocks, so pieces straddle block boundaries,
  // and the last piece is shorter.
  for (std::size_t i = 0; i < grande.size(); i += 777) continuo.Acrescenta(grande.substr(i, 777));
  EXPECT_EQ(continuo.Hex(), plataforma::Md5Hex(grande));
}

}  // namespace
