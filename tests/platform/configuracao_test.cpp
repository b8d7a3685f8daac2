// The settings' sources: tramaldo.ini's encodings and lines, and the environment over it.
#include "platform/Configuracao.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/AmbienteTemporario.h"
#include "support/Apoio.h"

namespace {

using Motivo = plataforma::EArquivoIni::Motivo;

// Names no environment sets.
const std::vector<std::string_view> kNomes = {"TESTE_INI_A", "TESTE_INI_B"};

struct Esperado {
  Esperado() = default;
  Esperado(std::optional<std::string> a_, std::size_t linha_, std::optional<Motivo> falha_ = std::nullopt,
           std::size_t linhaFalha_ = 0)
      : a(std::move(a_)), linha(linha_), falha(falha_), linhaFalha(linhaFalha_) {}
  std::optional<std::string> a;  // TESTE_INI_A's value, when read
  std::size_t linha = 0;         // the line it came from
  std::optional<Motivo> falha;
  std::size_t linhaFalha = 0;
};

std::string Utf16(std::u16string_view texto, bool grande) {
  std::string s = grande ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t c : texto) {
    const char alto = static_cast<char>(c >> 8), baixo = static_cast<char>(c & 0xFF);
    s += grande ? alto : baixo;
    s += grande ? baixo : alto;
  }
  return s;
}

class ArquivoIni : public ::testing::Test {
 protected:
  plataforma::TConfiguracaoLida Le(std::string_view bytes, bool desconhecidoFalha = true) {
    apoio::GravaArquivo("tramaldo.ini", bytes);
    return plataforma::LeConfiguracao(kNomes, desconhecidoFalha, "tramaldo.ini");
  }
  apoio::DiretorioTemporario dir_;
};

TEST_F(ArquivoIni, LinesSectionsAndEncodings) {
  const struct {
    std::string ini;
    Esperado esperado;
  } casos[] = {
      {"TESTE_INI_A=15\r\n", {"15", 1}},
      {"TESTE_INI_A=15", {"15", 1}},                            // no line end
      {"  teste_ini_a  =  15  \n", {"15", 1}},                  // case and blanks
      {"\xEF\xBB\xBFTESTE_INI_A=15\n", {"15", 1}},              // Notepad's BOM
      {"TESTE_INI_A=\"15\"\n", {"15", 1}},                      // quoted
      {"TESTE_INI_A=\n", {"", 1}},                              // empty: the caller's default
      {"TESTE_INI_A=http://h/a?b=c\n", {"http://h/a?b=c", 1}},  // '=' in the value
      {"[tramaldo]\nTESTE_INI_A=15\n", {"15", 2}},
      {"[ Tramaldo ]\r\nTESTE_INI_A=15\r\n", {"15", 2}},
      {"[outra]\nTESTE_INI_A=15\n", {}},  // another program's section
      {"[outra]\nqualquer coisa\nX=1\n[tramaldo]\nTESTE_INI_A=15\n", {"15", 5}},
      {"; TESTE_INI_A=15\n# TESTE_INI_A=16\n\n   \n", {}},              // comments and blank lines
      {"TESTE_INI_A=1\nTESTE_INI_A=2\n", {"2", 2}},                     // the last wins
      {"TESTE_INI_A=a\rb\n", {"a\rb", 1}},                              // a lone CR stays for the check above
      {"TESTE_INI_A=a\xE7\xE3o\n", {"a\xC3\xA7\xC3\xA3o", 1}},          // Windows-1252
      {"TESTE_INI_A=a\xC3\xA7\xC3\xA3o\n", {"a\xC3\xA7\xC3\xA3o", 1}},  // UTF-8 without BOM
      {Utf16(u"[tramaldo]\r\nTESTE_INI_A=a\u00E7\u00E3o\r\n", false), {"a\xC3\xA7\xC3\xA3o", 2}},
      {Utf16(u"TESTE_INI_A=\U0001F600\r\n", true), {"\xF0\x9F\x98\x80", 1}},  // a surrogate pair
      // What fails, and where.
      {"TESTE_INI_A\n", {{}, 0, Motivo::LinhaInvalida, 1}},
      {"TESTE_INI_A=1\n= 2\n", {"1", 1, Motivo::LinhaInvalida, 2}},
      {"TESTE_INI_A=1\nlixo\nTESTE_INI_A=3\n", {"3", 3, Motivo::LinhaInvalida, 2}},  // the rest is read
      {"[tramaldo\nTESTE_INI_A=15\n", {{}, 0, Motivo::SecaoAberta, 1}},
      {"[outra]\n[tramaldo\n", {{}, 0, Motivo::SecaoAberta, 2}},
      {"[\n", {{}, 0, Motivo::SecaoAberta, 1}},
      {"TESTE_INI_X=1\n", {{}, 0, Motivo::NomeDesconhecido, 1}},
      {"TESTE_INI_A_=1\nTESTE_INI=1\n", {{}, 0, Motivo::NomeDesconhecido, 1}},  // whole names only
      {"[tramaldo]\nTESTE_INI_A=1\nTESTE_INI_AA=1\n", {"1", 2, Motivo::NomeDesconhecido, 3}},
      {Utf16(u"TESTE_INI_A=1", false) + "x", {{}, 0, Motivo::Codificacao, 0}},           // cut in a character
      {Utf16(u"TESTE_INI_A=\xD800", false), {{}, 0, Motivo::Codificacao, 0}},            // a lone surrogate
      {std::string("T\0E\0S\0T\0E\0=\0\r\0\n\0", 16), {{}, 0, Motivo::Codificacao, 0}},  // UTF-16 without BOM
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ini);
    const plataforma::TConfiguracaoLida lida = Le(c.ini);
    const auto a = lida.valores.find("TESTE_INI_A");
    ASSERT_EQ(a != lida.valores.end(), c.esperado.a.has_value());
    if (c.esperado.a) {
      EXPECT_EQ(a->second.valor, *c.esperado.a);
      EXPECT_EQ(a->second.origem, plataforma::TOrigemConfiguracao::ArquivoIni);
      EXPECT_EQ(a->second.linha, c.esperado.linha);
    }
    ASSERT_EQ(lida.falha.has_value(), c.esperado.falha.has_value());
    if (c.esperado.falha) {
      EXPECT_EQ(lida.falha->Qual(), *c.esperado.falha);
      EXPECT_EQ(lida.falha->Linha(), c.esperado.linhaFalha);
      EXPECT_EQ(lida.falha->Caminho(), "tramaldo.ini");
    }
  }
}

TEST_F(ArquivoIni, TheOffendingTextTravelsWithTheFailure) {
  EXPECT_EQ(Le("[tramaldo]\nTRAMALDO_URL_HOMOLOGACA=x\n").falha->Trecho(), "TRAMALDO_URL_HOMOLOGACA");
  EXPECT_EQ(Le("isto nao e nada\n").falha->Trecho(), "isto nao e nada");
  EXPECT_EQ(Le("[tramaldo\n").falha->Trecho(), "[tramaldo");
}

// Another program's checker shares the file: it reads its one name and
// passes over the others.
TEST_F(ArquivoIni, UnknownNamesCanBePassedOver) {
  const auto lida = Le("TRAMALDO_URL_REST=x\nTESTE_INI_A=1\n", false);
  EXPECT_FALSE(lida.falha);
  EXPECT_EQ(lida.valores.at("TESTE_INI_A").valor, "1");
  EXPECT_TRUE(Le("[tramaldo\n", false).falha) << "a broken file is broken for every reader";
}

TEST_F(ArquivoIni, TheEnvironmentWinsWhenSetAndNotEmpty) {
  apoio::GravaArquivo("tramaldo.ini", "TESTE_INI_A=do-arquivo\nTESTE_INI_B=do-arquivo\n");
  const apoio::AmbienteTemporario a("TESTE_INI_A", "do-ambiente"), b("TESTE_INI_B", "");
  const auto lida = plataforma::LeConfiguracao(kNomes, true, "tramaldo.ini");
  EXPECT_EQ(lida.valores.at("TESTE_INI_A").valor, "do-ambiente");
  EXPECT_EQ(lida.valores.at("TESTE_INI_A").origem, plataforma::TOrigemConfiguracao::Ambiente);
  EXPECT_EQ(lida.valores.at("TESTE_INI_B").valor, "do-arquivo");
  // Without a file the environment alone answers.
  const auto semArquivo = plataforma::LeConfiguracao(kNomes, true, "nao-existe.ini");
  EXPECT_FALSE(semArquivo.falha);
  EXPECT_EQ(semArquivo.valores.at("TESTE_INI_A").valor, "do-ambiente");
  EXPECT_EQ(semArquivo.valores.count("TESTE_INI_B"), 0u);
}

// A folder of that name cannot be read: a failure, not a silent default and not a crash.
TEST_F(ArquivoIni, AFileThatCannotBeReadIsAFailure) {
  std::filesystem::create_directory("tramaldo.ini");
  const auto lida = plataforma::LeConfiguracao(kNomes, true, "tramaldo.ini");
  ASSERT_TRUE(lida.falha);
  EXPECT_EQ(lida.falha->Qual(), Motivo::Leitura);
  EXPECT_NE(lida.falha->Codigo(), 0);
}

TEST(CaminhoIni, SitsBesideTheExecutable) {
  const std::string ini = plataforma::CaminhoIni();
  EXPECT_TRUE(ini.ends_with("tramaldo.ini")) << ini;
  EXPECT_GT(ini.size(), std::string("tramaldo.ini").size()) << "a folder precedes the name";
}

}  // namespace
