// Files that are not what the pharmacy systems must write: saved as UTF-8 or UTF-16, or
// without the header that carries the credentials. They fail before anything
// is written, naming the line.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Apoio.h"
#include "translate/Mensagem.h"
#include "translate/Traducao.h"

namespace {

using apoio::Linha;

// One malformed file: a name for the trace, its raw bytes, and a fragment that the exception's
// message must contain, so a case can check as little as "(linha 1)".
struct Caso {
  std::string nome;
  std::string conteudo;
  std::string trecho;  // part of the failure's message
};

// The same text in UTF-16 (each byte of `texto` is one character), after `marca`.
std::string Utf16(const std::string& texto, const std::string& marca, bool grande) {
  // The mark goes first, as given; an empty mark yields UTF-16 without a byte order mark.
  std::string s = marca;
  for (const char c : texto) {
    // Big-endian puts the zero byte before each character and little-endian after it: "99" becomes
    // 9, 0, 9, 0 in little-endian.
    s += grande ? std::string(1, '\0') + c : std::string(1, c) + '\0';
  }
  return s;
}

// Every case must be rejected. The ignored-line case shows that UTF-8 is found even on a line of
// type "XX", which would otherwise be skipped.
std::vector<Caso> Casos() {
  const std::string cabecalho = apoio::Cabecalho("01");
  const std::string perdaUtf8 = Linha("08")
                                    .Em(3, "20240110")
                                    .Em(11,
                                        "Dipirona s\xC3\xB3"
                                        "dica");
  return {
      {"marca de ordem de bytes antes do cabeçalho", "\xEF\xBB\xBF" + apoio::Arquivo({cabecalho, "99"}),
       "O arquivo est\xC3\xA1 gravado em UTF-8, n\xC3\xA3o em Windows-1252 (ANSI): come\xC3\xA7"
       "a com a marca de "
       "ordem de bytes na linha 1. Salve o arquivo como Windows-1252"},
      {"acento em UTF-8 na terceira linha", apoio::Arquivo({cabecalho, "XX", perdaUtf8, "99"}),
       "caractere acentuado em UTF-8 na linha 3, posi\xC3\xA7\xC3\xA3o 21. Salve o arquivo como "
       "Windows-1252"},
      {"acento em UTF-8 numa linha ignorada", apoio::Arquivo({cabecalho, "XX \xC3\xA7", "99"}), "na linha 2"},
      // Notepad's "Unicode" and PowerShell's ">" write UTF-16, little-endian with its mark.
      {"UTF-16 LE com marca", Utf16(apoio::Arquivo({cabecalho, "99"}), "\xFF\xFE", false),
       "O arquivo est\xC3\xA1 gravado em UTF-16, n\xC3\xA3o em Windows-1252 (ANSI): come\xC3\xA7"
       "a com a marca de ordem de bytes na linha 1. Salve o arquivo como Windows-1252 e execute de "
       "novo; nada foi enviado."},
      {"UTF-16 BE com marca", Utf16(apoio::Arquivo({cabecalho, "99"}), "\xFE\xFF", true),
       "gravado em UTF-16, n\xC3\xA3o em Windows-1252 (ANSI): come\xC3\xA7"
       "a com a marca de ordem de bytes na linha 1."},
      {"UTF-16 LE sem marca", Utf16(apoio::Arquivo({cabecalho, "99"}), "", false),
       "O arquivo est\xC3\xA1 gravado em UTF-16, n\xC3\xA3o em Windows-1252 (ANSI): bytes nulos entre os "
       "caracteres na linha 1. Salve o arquivo como Windows-1252 e execute de novo; nada foi enviado."},
      {"UTF-16 BE sem marca", Utf16(apoio::Arquivo({cabecalho, "99"}), "", true),
       "gravado em UTF-16, n\xC3\xA3o em Windows-1252 (ANSI): bytes nulos entre os caracteres na linha 1."},
      {"só o fim, em UTF-16 LE sem marca", Utf16("99", "", false), "gravado em UTF-16"},
      {"sem cabeçalho antes do fim", apoio::Arquivo({Linha("6 ").Em(3, "1"), "99"}),
       "O arquivo n\xC3\xA3o tem registro de cabe\xC3\xA7"
       "alho (01, 31 ou 41) antes do registro final \"99\" "
       "(linha 2)"},
      {"fim logo na primeira linha", "99", "(linha 1)"},
  };
}

class Codificacao : public ::testing::Test {
 protected:
  apoio::DiretorioTemporario dir_;
};

// mensagem.xml holds "anterior" before any case runs. After every failure it must still hold it
// and no mensagem.tmp may remain, so a rejected file changes neither.
TEST_F(Codificacao, FailsAtTheLineFoundWithoutTouchingThePreviousMessage) {
  apoio::GravaArquivo("mensagem.xml", "anterior");
  for (const Caso& c : Casos()) {
    SCOPED_TRACE(c.nome);
    // A call that returns normally is itself a failure; only std::runtime_error is caught, so any
    // other exception ends the test.
    try {
      apoio::TraduzTexto(c.conteudo);
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
    }
    EXPECT_EQ(apoio::LeArquivo("mensagem.xml"), "anterior");
    EXPECT_FALSE(std::filesystem::exists("mensagem.tmp"));
  }
}

// The second file opens with a query record 41, which counts as the header that the "sem
// cabeçalho" case lacks, so it passes without an 01 or 31 line.
TEST_F(Codificacao, Windows1252WithAccentsAndAQueryWithoutAHeaderPass) {
  // "Ã" followed by a letter, "Â" followed by a blank: Windows-1252 text.
  const std::string perda = Linha("08").Em(3, "20240110").Em(11, apoio::Cp1252("JOÃO ÂNGELO São Paulo ação"));
  EXPECT_NO_THROW(apoio::TraduzTexto(apoio::Arquivo({apoio::Cabecalho("01"), perda, "99"})));
  EXPECT_NO_THROW(apoio::TraduzTexto(apoio::Arquivo(
      {Linha("41").Em(3, "11222333000181").Em(167, "0123456789ABCDEF0123456789ABCDEF"), "99"})));
}

}  // namespace
