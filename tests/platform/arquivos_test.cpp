/*
 * Exercises the platform file layer through its public calls: line reading and its line-end rules,
 * output files with positioned writes, replacing and moving, temporary files read back in blocks,
 * appends with optional sync, removal that says why it failed, directory listing with UTF-8 names,
 * and date-time formatting. Tests that touch named files first create an
 * apoio::DiretorioTemporario and then use relative names, some reusing one name across cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "platform/Arquivos.h"
#include "platform/Relogio.h"
#include "support/Apoio.h"

namespace {

// Writes the text to entrada.txt in the current folder and collects lines until LeLinha returns
// false; the caller must already be inside a temporary folder.
std::vector<std::string> LeLinhas(const std::string& conteudo) {
  apoio::GravaArquivo("entrada.txt", conteudo);
  plataforma::TLeitorArquivo leitor("entrada.txt");
  std::vector<std::string> linhas;
  std::string linha;
  while (leitor.LeLinha(linha)) linhas.push_back(linha);
  return linhas;
}

TEST(LeitorArquivo, LineEnds) {
  apoio::DiretorioTemporario dir;
  const struct {
    std::string conteudo;
    std::vector<std::string> linhas;
  } casos[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},      // last line without a line end
      {"a\rb\r\nc", {"ab", "c"}},  // a lone CR is dropped
      {"\n\r\n\n", {"", "", ""}},  // empty lines are lines
      {"x\r", {"x"}},
  };
  // An empty file yields no line at all, and a CR at the very end, as in "x\r", is dropped like
  // one in the middle.
  for (const auto& c : casos) EXPECT_EQ(LeLinhas(c.conteudo), c.linhas) << c.conteudo;
}

TEST(LeitorArquivo, LinesLongerThanTheBuffer) {
  apoio::DiretorioTemporario dir;
  const std::string longa(1'000'003, 'x');
  const std::string curta = "99";
  // The short line between two long ones checks that reading resumes right after a line spanning
  // several buffer fills, and the last long line has no line end.
  EXPECT_EQ(LeLinhas(longa + "\r\n" + curta + "\n" + longa), (std::vector<std::string>{longa, curta, longa}));
}

TEST(LeitorArquivo, AMissingFileTellsItsNameAndTheReason) {
  apoio::DiretorioTemporario dir;
  try {
    plataforma::TLeitorArquivo leitor("nao-existe.txt");
    FAIL();
  } catch (const plataforma::EArquivo& e) {
    EXPECT_EQ(e.Operacao(), plataforma::TOperacaoArquivo::Abrir);
    EXPECT_EQ(e.Caminho(), "nao-existe.txt");
    EXPECT_NE(e.Codigo(), 0);
    // The wording is the system's own; it differs between systems.
    EXPECT_FALSE(e.TextoSistema().empty());
    // The text comes from the error code through MensagemSistema, so it is compared with that call
    // rather than with fixed words.
    EXPECT_EQ(e.TextoSistema(), plataforma::MensagemSistema(e.Codigo()));
  }
}

TEST(ArquivoSaida, ReplacesAnExistingTarget) {
  apoio::DiretorioTemporario dir;
  apoio::GravaArquivo("novo", "N");
  apoio::GravaArquivo("velho", "V");
  // Afterwards the target holds the source's content and the source name no longer exists.
  plataforma::SubstituiArquivo("novo", "velho");
  EXPECT_EQ(apoio::LeArquivo("velho"), "N");
  EXPECT_FALSE(plataforma::ArquivoExiste("novo"));
  // A second run in the same folder replaces again.
  apoio::GravaArquivo("novo", "M");
  plataforma::SubstituiArquivo("novo", "velho");
  EXPECT_EQ(apoio::LeArquivo("velho"), "M");
}

TEST(ArquivoSaida, NamesWithAccents) {
  apoio::DiretorioTemporario dir;
  const std::string nome = "movimentação-março.txt";  // UTF-8, as the command line gives it
  {
    plataforma::TArquivoSaida saida(nome);
    saida.Escreve("ç");
    saida.Fecha();
  }
  EXPECT_TRUE(plataforma::ArquivoExiste(nome));
  EXPECT_EQ(plataforma::LeArquivoInteiro(nome), "ç");
  EXPECT_TRUE(plataforma::MoveArquivo(nome, "ã.txt"));
  EXPECT_TRUE(plataforma::ApagaArquivo("ã.txt"));
  EXPECT_FALSE(plataforma::ArquivoExiste("ã.txt"));
}

TEST(ArquivoSaida, ATemporaryReadsBackWhatItReceived) {
  apoio::DiretorioTemporario dir;
  auto temporario = plataforma::TArquivoSaida::Temporario();
  const std::string grande(200000, 'x');
  temporario.Escreve("<insumos>");
  temporario.Escreve(grande);
  std::string relido;
  // Rele hands the content to the callback in pieces, so appending each piece rebuilds all 200009
  // bytes in order.
  temporario.Rele([&](std::string_view bloco) { relido.append(bloco); });
  EXPECT_EQ(relido, "<insumos>" + grande);
}

TEST(ArquivoTemporario, ReadsBackEveryByteInOrderWhateverTheSizesOfWritesAndReads) {
  // Writes and reads below, across and above the internal block (64 KiB), and a
  // second round after reading back.
  const struct {
    const char* nome;
    std::vector<std::size_t> escritas;
    std::size_t leitura;
  } casos[] = {
      {"small writes, small reads", std::vector<std::size_t>(10000, 16), 16},
      {"writes crossing the block", {65000, 1000, 70000, 3}, 4096},
      {"one write over the block, one read for it all", {200000}, 200000},
      {"nothing written", {}, 16},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    plataforma::TArquivoTemporario temporario;
    std::string escrito;
    for (const std::size_t n : c.escritas) {
      std::string parte(n, '\0');
      // Each byte is 'a' plus its overall offset mod 23, so a lost, repeated or swapped chunk
      // changes the text; 23 doesn't divide 65536, so block edges fall at shifting points of the
      // cycle. Byte 25, for instance, is 'c'.
      for (std::size_t i = 0; i < n; ++i) parte[i] = static_cast<char>('a' + (escrito.size() + i) % 23);
      temporario.Escreve(parte);
      escrito += parte;
    }
    for (int rodada = 0; rodada < 2; ++rodada) {
      // Rewinding before each round shows that reading back consumes nothing: the second round
      // must see the same bytes.
      temporario.VoltaAoInicio();
      std::string lido, bloco(c.leitura, '\0');
      for (std::size_t n; (n = temporario.Le(bloco.data(), bloco.size())) > 0;) {
        lido.append(bloco, 0, n);
        // A short read must mean the end, so the next Le returns 0. With 136003 bytes in 4096-byte
        // reads, the 34th read returns 835 and the next one 0.
        if (n < bloco.size()) {
          EXPECT_EQ(temporario.Le(bloco.data(), bloco.size()), 0u);
        }
      }
      EXPECT_EQ(lido.size(), escrito.size());
      EXPECT_TRUE(lido == escrito);
    }
  }
}

TEST(ArquivoEntrada, ReadsInBlocksOfTheAskedSize) {
  apoio::DiretorioTemporario dir;
  apoio::GravaArquivo("dados", "0123456789");
  plataforma::TArquivoEntrada arquivo("dados");
  char bloco[4];
  std::string lido;
  // Ten bytes in blocks of four come back as 4, 4 and 2 bytes, then 0.
  for (std::size_t n; (n = arquivo.Le(bloco, sizeof bloco)) > 0;) lido.append(bloco, n);
  EXPECT_EQ(lido, "0123456789");
  EXPECT_EQ(arquivo.Le(bloco, sizeof bloco), 0u);
  // Opening a missing file throws, as a std::runtime_error or a type derived from it.
  EXPECT_THROW(plataforma::TArquivoEntrada("nao-existe"), std::runtime_error);
}

TEST(ArquivoSaida, MoveDoesNotReplaceAnExistingTarget) {
  apoio::DiretorioTemporario dir;
  apoio::GravaArquivo("a", "A");
  apoio::GravaArquivo("b", "B");
  // Unlike SubstituiArquivo, MoveArquivo refuses an existing target, returning false and leaving
  // its content; once the target is deleted the same move succeeds.
  EXPECT_FALSE(plataforma::MoveArquivo("a", "b"));
  EXPECT_EQ(apoio::LeArquivo("b"), "B");
  EXPECT_TRUE(plataforma::ApagaArquivo("b"));
  EXPECT_TRUE(plataforma::MoveArquivo("a", "b"));
  EXPECT_EQ(apoio::LeArquivo("b"), "A");
}

TEST(ArquivoSaida, WritesAtAPositionThenGoesOnAtTheEnd) {
  apoio::DiretorioTemporario dir;
  const std::string longo(300000, 'a');  // longer than the output's own buffer
  const struct {
    std::string antes;
    std::uint64_t posicao;
    std::string depois;
  } casos[] = {
      {"0123456789", 2, "01xy456789Z"},
      {"0123456789", 0, "xy23456789Z"},
      {longo, 100000, longo.substr(0, 100000) + "xy" + longo.substr(100002) + "Z"},
  };
  for (const auto& c : casos) {
    {
      plataforma::TArquivoSaida saida("saida.bin");
      saida.Escreve(c.antes);  // still in the buffer when short: it must reach the file first
      // GravaEm overwrites in place without moving the end. With "0123456789" and position 2, "xy"
      // replaces "23" and the following "Z" still goes after "9", giving "01xy456789Z".
      saida.GravaEm(c.posicao, "xy");
      saida.Escreve("Z");
      saida.Fecha();
    }
    EXPECT_EQ(apoio::LeArquivo("saida.bin"), c.depois) << c.posicao;
  }
}

TEST(ArquivoSaida, ANewFileRefusesAnExistingName) {
  apoio::DiretorioTemporario dir;
  apoio::GravaArquivo("ocupado", "do usuário");
  try {
    // TCriacao::Nova fails on an existing name with an Abrir failure and leaves the file's content
    // untouched.
    plataforma::TArquivoSaida saida("ocupado", plataforma::TCriacao::Nova);
    FAIL();
  } catch (const plataforma::EArquivo& e) {
    EXPECT_EQ(e.Operacao(), plataforma::TOperacaoArquivo::Abrir);
    EXPECT_NE(e.Codigo(), 0);
  }
  EXPECT_EQ(apoio::LeArquivo("ocupado"), "do usuário");
}

// The run log grows by appends; the last one may ask for the disk (Windows: an append-only handle).
TEST(AnexaTexto, AppendsAndFlushesWhenAsked) {
  apoio::DiretorioTemporario dir;
  // Both durabilities must give the same appended text; the file is removed after each one, so the
  // next starts empty.
  for (const auto durabilidade : {plataforma::TDurabilidade::Normal, plataforma::TDurabilidade::Sincroniza}) {
    plataforma::AnexaTexto("retorno.txt", "linha\r\n", durabilidade);
    plataforma::AnexaTexto("retorno.txt", "fim\r\n", durabilidade);
    EXPECT_EQ(apoio::LeArquivo("retorno.txt"), "linha\r\nfim\r\n");
    std::filesystem::remove("retorno.txt");
  }
  apoio::GravaArquivo("RESULT", "x");
  EXPECT_NO_THROW(plataforma::SincronizaArquivo("RESULT"));
  EXPECT_THROW(plataforma::SincronizaArquivo("nao-existe"), plataforma::EArquivo);
}

// A file that must be gone before the run goes on: gone, already absent, or a fact with the reason.
TEST(RemoveArquivo, RemovesOrSaysWhyNot) {
  apoio::DiretorioTemporario dir;
  apoio::GravaArquivo("RESULT", "anterior");
  std::filesystem::create_directory("pasta");
  const struct {
    std::string nome;
    bool falha;
  } casos[] = {
      {"RESULT", false},
      {"nunca-existiu", false},
      {"pasta", true},  // not a file: it stays, and the caller is told
  };
  for (const auto& c : casos) {
    try {
      // Called with a zero wait; a file that never existed counts as removed, while a folder
      // throws an Apagar failure naming it.
      plataforma::RemoveArquivo(c.nome, std::chrono::milliseconds(0));
      EXPECT_FALSE(c.falha) << c.nome;
      EXPECT_FALSE(std::filesystem::exists(c.nome)) << c.nome;
    } catch (const plataforma::EArquivo& e) {
      EXPECT_TRUE(c.falha) << c.nome;
      EXPECT_EQ(e.Operacao(), plataforma::TOperacaoArquivo::Apagar);
      EXPECT_EQ(e.Caminho(), c.nome);
      EXPECT_NE(e.Codigo(), 0);
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory("pasta"));
  EXPECT_FALSE(plataforma::ApagaArquivo("pasta"));  // nor does the quiet form take a folder
  EXPECT_TRUE(std::filesystem::is_directory("pasta"));
}

TEST(EntradasDoDiretorio, TellTheKindOfEachEntry) {
  apoio::DiretorioTemporario dir;
  // UTF-8 paths for std::filesystem too, which would read a plain string in Windows' code page.
  const std::filesystem::path saida(u8"saída");
  std::filesystem::create_directory(saida);
  apoio::GravaArquivo(saida / "envio.xml", "x");
  std::filesystem::create_directory(saida / u8"março");
  // The folder name goes in as a plain UTF-8 string; the entries are sorted by name, so the
  // listing's own order doesn't matter.
  auto entradas = plataforma::EntradasDoDiretorio("saída");
  std::sort(entradas.begin(), entradas.end(), [](const auto& a, const auto& b) { return a.nome < b.nome; });
  ASSERT_EQ(entradas.size(), 2u);
  EXPECT_EQ(entradas[0].nome, "envio.xml");
  EXPECT_EQ(entradas[0].tipo, plataforma::TTipoEntrada::Arquivo);
  EXPECT_EQ(entradas[1].nome, "março");
  EXPECT_EQ(entradas[1].tipo, plataforma::TTipoEntrada::Diretorio);
  // A folder that doesn't exist gives an empty list rather than a throw.
  EXPECT_TRUE(plataforma::EntradasDoDiretorio("não-existe").empty());
}

std::time_t Local(int ano, int mes, int dia, int h, int m, int s) {
  std::tm t{};
  t.tm_year = ano - 1900;
  t.tm_mon = mes - 1;
  t.tm_mday = dia;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  // tm_isdst = -1 lets mktime decide whether summer time applies, so the result is the given local
  // wall-clock time on any date.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(Relogio, ShortDateAndLongTime) {
  // Day and month take two digits and the hour runs from 00 to 23, e.g. 14:05:09; one second past
  // midnight still shows the time.
  EXPECT_EQ(plataforma::FormataDataHora(Local(2020, 2, 20, 14, 5, 9)), "20/02/2020 14:05:09");
  EXPECT_EQ(plataforma::FormataDataHora(Local(2024, 12, 31, 23, 59, 59)), "31/12/2024 23:59:59");
  EXPECT_EQ(plataforma::FormataDataHora(Local(2024, 1, 2, 0, 0, 1)), "02/01/2024 00:00:01");
  // At midnight exactly the time is left out.
  EXPECT_EQ(plataforma::FormataDataHora(Local(2024, 1, 2, 0, 0, 0)), "02/01/2024");
}

}  // namespace
