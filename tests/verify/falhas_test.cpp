/*
 * Checks the sentence the checker writes for each schema failure the platform reports. An open
 * failure keeps its system text after a colon, and a path that is not a file says so. A compile
 * failure lists each message on its own line, indented by two spaces, and adds nothing after the
 * sentence when there are no messages.
 */
#include <gtest/gtest.h>

#include "platform/ValidacaoXml.h"
#include "verify/Verificacao.h"

namespace {

using plataforma::EEsquema;

// The platform gives facts; the checker words them.
TEST(FrasesDeFalha, SchemaFailures) {
  const struct {
    EEsquema erro;
    const char* frase;
  } casos[] = {
      {{EEsquema::Motivo::Abertura, "xsd/a.xsd", 2, "No such file or directory"},
       "não foi possível abrir o schema xsd/a.xsd: No such file or directory"},
      {{EEsquema::Motivo::NaoArquivo, "xsd", 0, ""}, "não foi possível abrir o schema xsd: não é um arquivo"},
      {{EEsquema::Motivo::Compilacao, "a.xsd", 0, "", {"primeira.", "segunda."}},
       "não foi possível carregar o schema a.xsd\n  primeira.\n  segunda."},
      {{EEsquema::Motivo::Compilacao, "a.xsd", 0, ""}, "não foi possível carregar o schema a.xsd"},
  };
  for (const auto& c : casos) EXPECT_EQ(verificacao::DescreveEsquema(c.erro), c.frase);
}

}  // namespace
