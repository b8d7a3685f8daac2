/*
 * Checks that aplicacao::DescreveFalha turns each kind of failure the platform raises into one
 * fixed Portuguese sentence, and passes any other exception's text through unchanged. The file
 * failures sit in a table and each is compared with its whole sentence, so wording, quoting and
 * punctuation all count.
 */
#include "app/Falhas.h"

#include <gtest/gtest.h>

#include "platform/Arquivos.h"
#include "platform/Resumo.h"
#include "platform/Xml.h"
#include "platform/ZipContinuo.h"

namespace {

using plataforma::EArquivo;
using plataforma::TOperacaoArquivo;

// The platform gives facts; the sentence is the same on every system.
TEST(Falhas, FileSentences) {
  // Each case pairs an EArquivo, built from operation, file name, a numeric code and the system's
  // text, with its exact sentence. The code never shows in the sentence, an empty name becomes "um
  // arquivo temporário", and an empty system text ends the sentence right after the quoted name.
  const struct {
    EArquivo erro;
    const char* frase;
  } casos[] = {
      {{TOperacaoArquivo::Abrir, "a.txt", 2, "Motivo."},
       "Não foi possível abrir o arquivo \"a.txt\". Motivo."},
      {{TOperacaoArquivo::Ler, "a.txt", 5, "Motivo."}, "Erro ao ler o arquivo \"a.txt\". Motivo."},
      {{TOperacaoArquivo::Gravar, "b.xml", 28, "Motivo."},
       "Não foi possível gravar o arquivo \"b.xml\". Motivo."},
      {{TOperacaoArquivo::Apagar, "c.zip", 13, "Motivo."},
       "Não foi possível apagar o arquivo \"c.zip\". Motivo."},
      {{TOperacaoArquivo::Gravar, "", 28, "Motivo."},
       "Não foi possível gravar um arquivo temporário. Motivo."},
      {{TOperacaoArquivo::CriarTemporario, "", 13, "Motivo."},
       "Não foi possível criar um arquivo temporário. Motivo."},
      {{TOperacaoArquivo::Compactar, "envio.zip", 0, "Motivo."},
       "Não foi possível criar o arquivo compactado \"envio.zip\". Motivo."},
      {{TOperacaoArquivo::Ler, "a.txt", 0, ""},
       "Erro ao ler o arquivo \"a.txt\"."},  // no text from the system
  };
  for (const auto& c : casos) EXPECT_EQ(aplicacao::DescreveFalha(c.erro), c.frase);
}

// The other facts the platform raises while a run packs and sends its message.
TEST(Falhas, TheOtherPlatformFactsGetTheirSentence) {
  using plataforma::ECompactacao;
  EXPECT_EQ(aplicacao::DescreveFalha(ECompactacao(ECompactacao::Motivo::OrigemMudou, "envio.xml", 0, "")),
            "O arquivo \"envio.xml\" mudou enquanto era compactado.");
  // The compressor's sentence names neither the file nor the code -2.
  EXPECT_EQ(aplicacao::DescreveFalha(ECompactacao(ECompactacao::Motivo::Compressor, "envio.zip", -2, "")),
            "Falha do compactador (zlib).");
  // The function name given to EResumo does not reach the sentence.
  EXPECT_EQ(aplicacao::DescreveFalha(plataforma::EResumo(0, "EVP_MD_CTX_new")), "MD5 indisponível.");
  EXPECT_EQ(aplicacao::DescreveFalha(plataforma::EXml(plataforma::EXml::Motivo::Doctype, "")),
            "Documento XML com declaração DOCTYPE não é aceito.");
}

TEST(Falhas, OtherFailuresBringTheirOwnSentence) {
  EXPECT_EQ(aplicacao::DescreveFalha(std::runtime_error("Arquivo incompleto.")), "Arquivo incompleto.");
}

}  // namespace
