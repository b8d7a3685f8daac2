// Files the run creates or appends to are never reached through a symbolic
// link left at their name: the link's target stays as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/Arquivos.h"
#include "platform/Trava.h"
#include "support/Apoio.h"

namespace {

namespace fs = std::filesystem;

// The code of the refused open, 0 when the call went through, -1 for a failure of another kind.
long CodigoDaRecusa(const std::function<void()>& abre) {
  try {
    abre();
  } catch (const plataforma::EArquivo& e) {
    return e.Operacao() == plataforma::TOperacaoArquivo::Abrir ? e.Codigo() : -1;
  } catch (const plataforma::ETrava& e) {
    return e.Qual() == plataforma::ETrava::Motivo::Abertura ? e.Codigo() : -1;
  }
  return 0;
}

TEST(Ligacoes, ALinkAtTheNameOfARunFileIsRefusedAndItsTargetUntouched) {
  const struct {
    const char* oque;
    std::string nome;
    std::function<void(const std::string&)> abre;
  } casos[] = {
      {"run log", "RESULT.TMP", [](const std::string& n) { plataforma::AnexaTexto(n, "linha\r\n"); }},
      {"lock", "tramaldo.lock", [](const std::string& n) { plataforma::TTravaArquivo trava(n, 0); }},
      {"temporary", "envio.xml.tmp-1-0123abcd",
       [](const std::string& n) {
         plataforma::TArquivoSaida saida(n);
         saida.Escreve("<x/>");
         saida.Fecha();
       }},
  };
  for (const auto& c : casos)
    for (const bool alvoExiste : {true, false}) {
      SCOPED_TRACE(std::string(c.oque) + (alvoExiste ? ", link to a file" : ", dangling link"));
      apoio::DiretorioTemporario dir;
      fs::create_directory("outra");
      if (alvoExiste) apoio::GravaArquivo("outra/alvo", "original");
      fs::create_symlink("outra/alvo", c.nome);

      EXPECT_EQ(CodigoDaRecusa([&] { c.abre(c.nome); }), ELOOP);

      EXPECT_TRUE(fs::is_symlink(c.nome));
      if (alvoExiste) {
        EXPECT_EQ(apoio::LeArquivo("outra/alvo"), "original");
      } else {
        EXPECT_FALSE(fs::exists("outra/alvo"));
      }
    }
}

}  // namespace
