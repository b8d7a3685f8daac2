// envio.xml, envio.zip and the message's copy appear whole or not at all, and
// the next run clears what a killed one left.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "support/Apoio.h"

namespace {

// Loopback port 1, where nothing listens, so each transmission fails at once and the run ends
// right after packaging.
const std::vector<std::string> kSemServico = {
    "TRAMALDO_URL_HOMOLOGACAO=http://127.0.0.1:1/sngpc/webservice/sngpc.asmx",
    "TRAMALDO_URL_PRODUCAO=http://127.0.0.1:1/webservice/sngpc.asmx"};

// Smallest valid input: a header carrying the given CNPJ and the closing "99" record, so a later
// run's envio.xml can be told apart by that number.
std::string Pequeno(std::string cnpj) {
  return apoio::Arquivo({apoio::Cabecalho("01", {.cnpj = std::move(cnpj)}), "99"});
}

// True once any of the named files holds at least one byte.
bool ComTamanho(const std::vector<std::string>& nomes) {
  for (const auto& n : nomes)
    if (std::error_code e; std::filesystem::file_size(n, e) > 0) return true;
  return false;
}

class ArquivosInteiros : public ::testing::Test {
 protected:
  // Every test starts from old versions of the three outputs, so the checks can tell files left
  // untouched from files replaced.
  ArquivosInteiros() {
    apoio::GravaArquivo("envio.xml", "xml antigo");
    apoio::GravaArquivo("envio.zip", "zip antigo");
    apoio::GravaArquivo("RET.TXT.XML", "copia antiga");
  }

  void EsperaAnterioresIntactos() {
    EXPECT_EQ(apoio::LeArquivo("envio.xml"), "xml antigo");
    EXPECT_EQ(apoio::LeArquivo("envio.zip"), "zip antigo");
    EXPECT_EQ(apoio::LeArquivo("RET.TXT.XML"), "copia antiga");
  }

  apoio::DiretorioTemporario dir_;
};

TEST_F(ArquivosInteiros, KilledWhilePackagingLeavesNoHalfWrittenFile) {
  // A large input makes packaging last long enough to be caught midway.
  apoio::GravaArquivo("entrada.txt", apoio::MovimentoRepetido(400000));
  apoio::Processo execucao(TRAMALDO_BIN, {"entrada.txt", "RET.TXT"}, kSemServico);
  // Killed once both temporaries hold bytes: mid-way through the message.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polls every 2 ms, for up to 60 seconds, until both the xml and the zip temporaries have bytes
  // in them.
  while (!(ComTamanho(apoio::ArquivosCom("envio.xml.tmp-")) &&
           ComTamanho(apoio::ArquivosCom("envio.zip.tmp-"))) &&
         std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  execucao.Mata();
  // 128 plus the signal number is the status of a killed process; any other status means the run
  // finished first.
  ASSERT_EQ(execucao.Espera().status, 128 + SIGKILL) << "the run ended before it could be killed";
  EsperaAnterioresIntactos();
  // The killed run leaves its two temporaries behind; the next run must clear them.
  EXPECT_EQ(apoio::ArquivosCom(".tmp-").size(), 2u) << "envio.xml and envio.zip under their temporary names";

  // A second, small run must remove those leftovers and publish its own pair and its own copy.
  apoio::GravaArquivo("entrada.txt", Pequeno("99888777000166"));
  apoio::Executa(TRAMALDO_BIN, {"entrada.txt", "RET.TXT"}, kSemServico);
  EXPECT_TRUE(apoio::ArquivosCom(".tmp-").empty());
  EXPECT_NE(apoio::LeArquivo("envio.xml").find("99888777000166"), std::string::npos);
  EXPECT_EQ(apoio::LeArquivo("RET.TXT.XML"), apoio::LeArquivo("envio.xml"));
}

// Files may grow no further than the limit: every write past it fails, as on a full disk.
TEST_F(ArquivosInteiros, AFullDiskLeavesNoPartialFile) {
  apoio::GravaArquivo("entrada.txt", apoio::MovimentoRepetido(100000));
  std::vector<std::string> ambiente = kSemServico;
  ambiente.push_back("TRAMALDO_STATUS=1");
  // ulimit -f caps the size of any file the run writes, and trap '' XFSZ ignores the signal, so an
  // oversized write fails with "File too large" instead of killing the process; exec then runs the
  // program as $0 with the remaining arguments.
  const auto r = apoio::Executa(
      "/bin/sh",
      {"-c", "ulimit -f 2048 && trap '' XFSZ && exec \"$0\" \"$@\"", TRAMALDO_BIN, "entrada.txt", "RET.TXT"},
      ambiente);
  // The run still ends with 0; the failure is reported in RET.TXT and in the status record.
  EXPECT_EQ(r.status, 0) << r.erros;
  EsperaAnterioresIntactos();
  EXPECT_TRUE(apoio::ArquivosCom(".tmp-").empty());
  const auto linhas = apoio::LinhasRetorno(apoio::LeArquivo("RET.TXT"));
  // The start line, the answer line carrying the error, and the end line.
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_NE(linhas[1].find("N\xE3o foi poss\xEDvel gravar o arquivo \"envio.xml.tmp-"), std::string::npos)
      << linhas[1];
  EXPECT_NE(linhas[1].find("File too large"), std::string::npos) << linhas[1];
  // The disk's fault, not the input's.
  EXPECT_NE(apoio::LeArquivo("RET.TXT.json").find("\"etapaFalha\": \"pacote\""), std::string::npos);
}

// Temporaries are named "envio.xml.tmp-" plus a suffix, so an input named plain "envio.xml.tmp"
// must survive the run and be read as usual.
TEST_F(ArquivosInteiros, AnInputNamedEnvioXmlTmpIsNotTouched) {
  const std::string entrada = Pequeno("11222333000181");
  apoio::GravaArquivo("envio.xml.tmp", entrada);
  apoio::Executa(TRAMALDO_BIN, {"envio.xml.tmp", "RET.TXT"}, kSemServico);
  EXPECT_EQ(apoio::LeArquivo("envio.xml.tmp"), entrada);
  EXPECT_NE(apoio::LeArquivo("envio.xml").find("11222333000181"), std::string::npos);
}

}  // namespace
