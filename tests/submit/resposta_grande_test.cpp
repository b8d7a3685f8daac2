// Large answers under the transport's cap: read in bounded memory, long texts
// taken whole, echoes in failure messages cut.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/Http.h"
#include "submit/sngpc.h"
#include "support/ServidorSoap.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// True when AddressSanitizer is on, detected by GCC's macro or by Clang's __has_feature.
constexpr bool kComSanitizador = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kComSanitizador = true;
#else
constexpr bool kComSanitizador = false;
#endif
#else
constexpr bool kComSanitizador = false;
#endif

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::string Le(const std::string& corpo) {
  return submissao::LeRespostaSNGPC(200, "OK", "text/xml; charset=utf-8", corpo, "http://servico");
}

// An answer of `tamanho` bytes whose response element holds only empty
// elements before its result.
std::string RespostaDeElementosVazios(std::size_t tamanho) {
  const std::string inicio = apoio::EnvelopeSoap("<R xmlns=\"http://tempuri.org/\">");
  const std::string fim = "<Result>ok</Result></R></soap:Body></soap:Envelope>";
  // Keeps the envelope only up to where Body would close, leaving the response element open for
  // the filler.
  std::string corpo = inicio.substr(0, inicio.find("</soap:Body>"));
  // Four-byte <a/> elements are added while the closing part still fits, so the result never
  // exceeds tamanho.
  corpo.reserve(tamanho);
  while (corpo.size() + 4 + fim.size() <= tamanho) corpo += "<a/>";
  return corpo + fim;
}

TEST(RespostaGrande, EmptyElementsFitInFourTimesTheLimit) {
  if (kComSanitizador) GTEST_SKIP() << "the sanitizers' shadow memory makes RSS meaningless";
  // The transport's default cap on the size of an answer.
  const std::size_t limite = plataforma::TOpcoesHttp{}.limiteResposta;
  int canal[2];
  ASSERT_EQ(::pipe(canal), 0);
  // The read runs in a child process, so its address-space limit and its peak memory stay out of
  // the test runner.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A reader that held the whole tree would fail here instead of taking the machine.
    const rlim_t teto = 1536 * kMiB;
    // 1.5 GiB of address space as both the soft and the hard limit.
    const rlimit r{teto, teto};
    ::setrlimit(RLIMIT_AS, &r);
    long picoKiB = -1;
    // Exit statuses: 0 means the result was ok, 3 a wrong result, 4 an exception.
    int status = 2;
    try {
      // One MiB below the cap, so the answer is not refused for its size.
      const std::string corpo = RespostaDeElementosVazios(limite - kMiB);
      status = Le(corpo) == "ok" ? 0 : 3;
    } catch (...) {
      status = 4;
    }
    rusage uso{};
    ::getrusage(RUSAGE_SELF, &uso);
    // ru_maxrss is the peak resident size, in kibibytes on Linux. It is sent to the parent through
    // the pipe.
    picoKiB = uso.ru_maxrss;
    (void)!::write(canal[1], &picoKiB, sizeof picoKiB);
    ::_exit(status);
  }
  ::close(canal[1]);
  long picoKiB = -1;
  // Blocks until the child has written its peak, and only then reaps it.
  ASSERT_EQ(::read(canal[0], &picoKiB, sizeof picoKiB), static_cast<ssize_t>(sizeof picoKiB));
  ::close(canal[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: wrong result, 4: failure";
  // Four times the cap in bytes, converted to KiB to compare with ru_maxrss.
  const long tetoKiB = static_cast<long>(4 * limite / 1024);
  EXPECT_LE(picoKiB, tetoKiB) << "peak RSS " << picoKiB / 1024 << " MiB";
  std::printf("peak RSS reading a %zu MiB answer of empty elements: %ld MiB\n", (limite - kMiB) / kMiB,
              picoKiB / 1024);
}

TEST(RespostaGrande, ALongTextIsTakenWhole) {
  // libxml2 refuses a single text over 10 MB unless told otherwise.
  const std::string texto(20 * kMiB, 'x');
  // The Result-among-siblings path and the single-child path must both return the 20 MiB text
  // whole.
  EXPECT_EQ(Le(apoio::RespostaOperacao("EnviaArquivoSNGPC", texto)), texto);
  EXPECT_EQ(Le(apoio::EnvelopeSoap("<R><Antes>a</Antes><Result>" + texto + "</Result></R>")), texto);
  try {
    // A fault string of the same size must reach EFalhaSoap uncut as well.
    Le(apoio::EnvelopeSoap("<soap:Fault><faultstring>" + texto + "</faultstring></soap:Fault>"));
    FAIL() << "no failure";
  } catch (const submissao::EFalhaSoap& e) {
    EXPECT_EQ(e.what(), texto);
  }
}

TEST(RespostaGrande, TheEchoOfAnElementWithoutResultIsCut) {
  // Over 1 MiB of Item children with no Result or Return forces the not-found failure, which
  // echoes the element.
  std::string filhos;
  while (filhos.size() < kMiB) filhos += "<Item>1</Item>";
  try {
    Le(apoio::EnvelopeSoap("<Resp>" + filhos + "</Resp>"));
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    const std::string mensagem = e.what();
    // The echo is cut at 65536 bytes, so the message stays under 70 KiB.
    EXPECT_LT(mensagem.size(), 70 * 1024u);
    EXPECT_EQ(mensagem.rfind("SOAP Response Packet: element matching function return not found, received "
                             "\"<Resp><Item>1</Item>",
                             0),
              0u);
    // The cut marker ends the echo, just inside its closing quote.
    const std::string fim = "[... cortado em 65536 bytes]\"";
    ASSERT_GT(mensagem.size(), fim.size());
    EXPECT_EQ(mensagem.substr(mensagem.size() - fim.size()), fim);
  }
}

TEST(RespostaGrande, AnUncutEchoIsWrittenAsTheSerializerWrites) {
  // Empty elements, attributes, namespace declarations, CDATA and comments as
  // libxml2 writes a tree out.
  try {
    Le(
        apoio::EnvelopeSoap("<p:Resp xmlns:p=\"urn:p\" a=\"1 &amp; &quot;2&quot;\"><x></x><y/>"
                            "<z>t &lt; u<![CDATA[<v>]]><!--c--></z></p:Resp>"));
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    // <x></x> comes back as <x/>, showing the echo is written out again from the tree rather than
    // copied from the input.
    EXPECT_STREQ(e.what(),
                 "SOAP Response Packet: element matching function return not found, received "
                 "\"<p:Resp xmlns:p=\"urn:p\" a=\"1 &amp; &quot;2&quot;\"><x/><y/>"
                 "<z>t &lt; u<![CDATA[<v>]]><!--c--></z></p:Resp>\"");
  }
}

}  // namespace
