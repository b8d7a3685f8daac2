// A file held open by another program (a viewer or scanner on Windows) is
// waited for, for as long as the caller allows, and then named in the fact.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Arquivos.h"
#include "support/Apoio.h"

namespace {

// Opens the file as a viewer would that lets others read it, but neither
// write nor delete it.
HANDLE Retem(const wchar_t* nome) {
  return CreateFileW(nome, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

TEST(ArquivoRetido, RemoveAndReplaceWaitForTheHolderThenGiveUpWithTheReason) {
  const struct {
    const char* oque;
    std::function<void(std::chrono::milliseconds)> faz;
    plataforma::TOperacaoArquivo operacao;
  } casos[] = {
      {"remove", [](std::chrono::milliseconds espera) { plataforma::RemoveArquivo("RESULT", espera); },
       plataforma::TOperacaoArquivo::Apagar},
      {"replace",
       [](std::chrono::milliseconds espera) {
         apoio::GravaArquivo("RESULT.TMP", "novo");
         plataforma::SubstituiArquivo("RESULT.TMP", "RESULT", espera);
       },
       plataforma::TOperacaoArquivo::Gravar},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.oque);
    apoio::DiretorioTemporario dir;
    apoio::GravaArquivo("RESULT", "anterior");
    HANDLE h = Retem(L"RESULT");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);

    // Held for the whole wait: the fact says so, and the file is as it was.
    try {
      c.faz(std::chrono::milliseconds(0));
      ADD_FAILURE() << "went through a held file";
    } catch (const plataforma::EArquivo& e) {
      EXPECT_EQ(e.Operacao(), c.operacao);
      EXPECT_EQ(e.Caminho(), "RESULT");
      EXPECT_TRUE(e.Codigo() == ERROR_SHARING_VIOLATION || e.Codigo() == ERROR_ACCESS_DENIED) << e.Codigo();
    }
    EXPECT_EQ(apoio::LeArquivo("RESULT"), "anterior");

    // Let go during the wait: the call goes through. The wait is far longer than the hold.
    std::thread solta([h] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      CloseHandle(h);
    });
    EXPECT_NO_THROW(c.faz(std::chrono::seconds(60)));
    solta.join();
    if (c.operacao == plataforma::TOperacaoArquivo::Apagar) {
      EXPECT_FALSE(plataforma::ArquivoExiste("RESULT"));
    } else {
      EXPECT_EQ(apoio::LeArquivo("RESULT"), "novo");
    }
  }
}

// The calls that report by their result wait for the holder too.
TEST(ArquivoRetido, DeleteAndMoveWaitForTheHolder) {
  const struct {
    const char* oque;
    std::function<bool()> faz;
    const char* resta;  // the name that must exist afterwards, if any
  } casos[] = {
      {"delete", [] { return plataforma::ApagaArquivo("HELD"); }, nullptr},
      {"move", [] { return plataforma::MoveArquivo("HELD", "MOVED"); }, "MOVED"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.oque);
    apoio::DiretorioTemporario dir;
    apoio::GravaArquivo("HELD", "x");
    HANDLE h = Retem(L"HELD");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::thread solta([h] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      CloseHandle(h);
    });
    EXPECT_TRUE(c.faz());
    solta.join();
    EXPECT_FALSE(plataforma::ArquivoExiste("HELD"));
    if (c.resta) {
      EXPECT_TRUE(plataforma::ArquivoExiste(c.resta));
    }
  }
}

}  // namespace
