#include "app/Falhas.h"

#include <gtest/gtest.h>

#include "platform/Arquivos.h"

namespace {

using plataforma::ErroArquivo;
using plataforma::OperacaoArquivo;

// The platform gives facts; the sentence is the same on every system.
TEST(Falhas, FileSentences) {
  const struct {
    ErroArquivo erro;
    const char* frase;
  } casos[] = {
      {{OperacaoArquivo::Abrir, "a.txt", 2, "Motivo."},
       "Não foi possível abrir o arquivo \"a.txt\". Motivo."},
      {{OperacaoArquivo::Ler, "a.txt", 5, "Motivo."}, "Erro ao ler o arquivo \"a.txt\". Motivo."},
      {{OperacaoArquivo::Gravar, "b.xml", 28, "Motivo."},
       "Não foi possível gravar o arquivo \"b.xml\". Motivo."},
      {{OperacaoArquivo::Apagar, "c.zip", 13, "Motivo."},
       "Não foi possível apagar o arquivo \"c.zip\". Motivo."},
      {{OperacaoArquivo::Gravar, "", 28, "Motivo."},
       "Não foi possível gravar um arquivo temporário. Motivo."},
      {{OperacaoArquivo::CriarTemporario, "", 13, "Motivo."},
       "Não foi possível criar um arquivo temporário. Motivo."},
      {{OperacaoArquivo::Compactar, "envio.zip", 0, "Motivo."},
       "Não foi possível criar o arquivo compactado \"envio.zip\". Motivo."},
      {{OperacaoArquivo::Ler, "a.txt", 0, ""},
       "Erro ao ler o arquivo \"a.txt\"."},  // no text from the system
  };
  for (const auto& c : casos) EXPECT_EQ(DescreveFalha(c.erro), c.frase);
}

TEST(Falhas, OtherFailuresBringTheirOwnSentence) {
  EXPECT_EQ(DescreveFalha(std::runtime_error("Arquivo incompleto.")), "Arquivo incompleto.");
}

}  // namespace
