// tramaldo-verifica as a program: what it prints, its exit status, and that it
// leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/Apoio.h"
#include "verify/Relatorio.h"
#include "verify/Verifica.h"

namespace {

using namespace teste_verifica;
namespace fs = std::filesystem;

// Splits on '\n' and keeps only text that a newline ends, so "a\nb\n" gives {"a", "b"}, "a\nb"
// gives {"a"}, and text with no newline gives an empty vector; a trailing newline adds no empty
// element.
std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> v;
  std::size_t inicio = 0;
  for (std::size_t p; (p = texto.find('\n', inicio)) != std::string::npos; inicio = p + 1)
    v.push_back(texto.substr(inicio, p - inicio));
  return v;
}

std::string ComCnpjErrado() {
  auto v = Movimentacao();
  v[1] = apoio::Linha("").Em(1, v[1]).Em(21, "60665981000119");
  return Junta(v);
}

// With TRAMALDO_XSD empty no schema is used. TMPDIR points at a folder inside the test directory,
// so any temporary file the checker leaves would show up there.
TEST(Programa, AValidFileExitsZeroAndLeavesNoFiles) {
  apoio::DiretorioTemporario dir;
  apoio::GravaArquivo("ENTRADA.TXT", Junta(Movimentacao()));
  // Its own temporary folder, to see that the message written there is gone.
  fs::create_directory("tmp");
  const auto r = apoio::Executa(VERIFICA_BIN, {"ENTRADA.TXT"},
                                {"TRAMALDO_XSD=", "TMPDIR=" + (dir.Caminho() / "tmp").string()});
  // Streaming both outputs into the failure message shows what the checker said when the status is
  // not zero.
  EXPECT_EQ(r.status, 0) << r.saida << r.erros;
  EXPECT_EQ(
      r.saida,
      "0 erro(s) e 0 aviso(s) em 20 linha(s); sem validação pelo schema (use --schema ou TRAMALDO_XSD).\n");
  // directory_iterator gives no fixed order, so the names are sorted before comparing; only the
  // input file and the tmp folder may remain.
  std::vector<std::string> arquivos;
  for (const auto& e : fs::directory_iterator(dir.Caminho()))
    arquivos.push_back(e.path().filename().string());
  std::sort(arquivos.begin(), arquivos.end());
  EXPECT_EQ(arquivos, (std::vector<std::string>{"ENTRADA.TXT", "tmp"}));
  // Relative paths here resolve inside the temporary directory, as the writes to "ENTRADA.TXT" and
  // the listing above already rely on.
  EXPECT_TRUE(fs::is_empty("tmp"));
}

TEST(Programa, ErrorsExitOneWithLineAndColumns) {
  apoio::DiretorioTemporario dir;
  apoio::GravaArquivo("ENTRADA.TXT", ComCnpjErrado() + "6 \r\n");
  const auto r = apoio::Executa(VERIFICA_BIN, {"ENTRADA.TXT"}, {"TRAMALDO_XSD="});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Linhas(r.saida),
            (std::vector<std::string>{
                "linha 2, colunas 21-34 (cnpjOrigem): erro: CNPJ \"60665981000119\" com dígitos "
                "verificadores errados",
                "linha 21, colunas 1-2: aviso: 1 linha(s) depois do registro final \"99\" (linha 20): "
                "o comunicador não as lê",
                "1 erro(s) e 1 aviso(s) em 21 linha(s); sem validação pelo schema (use --schema ou "
                "TRAMALDO_XSD).",
            }));
}

TEST(Programa, WarningsAloneExitZero) {
  apoio::DiretorioTemporario dir;
  // A trailing line after "99" yields only a warning, and warnings by themselves must not make the
  // status non-zero.
  apoio::GravaArquivo("ENTRADA.TXT", Junta(Movimentacao()) + "x\r\n");
  EXPECT_EQ(apoio::Executa(VERIFICA_BIN, {"ENTRADA.TXT"}, {"TRAMALDO_XSD="}).status, 0);
}

TEST(Programa, JsonOneObjectPerLine) {
  apoio::DiretorioTemporario dir;
  auto v = Movimentacao();
  // Inserts a line whose two-character record type is a quote and a backslash, so the JSON must
  // escape both inside the message.
  v.insert(v.begin() + 1, "\"\\");
  apoio::GravaArquivo("ENTRADA.TXT", Junta(v));
  const auto r = apoio::Executa(VERIFICA_BIN, {"ENTRADA.TXT", "--json"}, {"TRAMALDO_XSD="});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      Linhas(r.saida),
      std::vector<std::string>{
          R"({"linha":2,"coluna_inicio":1,"coluna_fim":2,"campo":"","elemento":"","gravidade":"aviso",)"
          R"("codigo":"linha-ignorada","mensagem":"tipo de registro \"\"\\\" desconhecido: o comunicador )"
          R"(ignora a linha"})"});
  // With --json, standard output holds only the findings, one object per line, and the summary
  // goes to standard error.
  EXPECT_NE(r.erros.find("0 erro(s) e 1 aviso(s)"), std::string::npos) << r.erros;
}

// One finding per line with no control character: DEL included.
TEST(Programa, JsonEscapesControlsAndKeepsUtf8) {
  const std::pair<std::string, std::string> casos[] = {
      {"a\"b\\c\x01\n\tçã", "\"a\\\"b\\\\c\\u0001\\n\\tçã\""},
      {"x\x7Fy", "\"x\\u007fy\""},
  };
  for (const auto& [mensagem, json] : casos) {
    // Fields in order: line, first column, last column, field, element, severity, code, message,
    // as the JSON keys below show.
    verificacao::TAchado a{1, 0, 0, "", "", verificacao::TGravidade::Aviso, "c", mensagem};
    EXPECT_EQ(verificacao::LinhaJson(a),
              R"({"linha":1,"coluna_inicio":0,"coluna_fim":0,"campo":"","elemento":"","gravidade":"aviso",)"
              R"("codigo":"c","mensagem":)" +
                  json + "}")
        << mensagem;
  }
}

TEST(Programa, FieldsInTheJsonOutput) {
  verificacao::TAchado a{7,      21,          34, "cnpjOrigem", "cnpjOrigem", verificacao::TGravidade::Erro,
                         "cnpj", "CNPJ \"1\""};
  EXPECT_EQ(verificacao::LinhaJson(a),
            R"({"linha":7,"coluna_inicio":21,"coluna_fim":34,"campo":"cnpjOrigem","elemento":"cnpjOrigem",)"
            R"("gravidade":"erro","codigo":"cnpj","mensagem":"CNPJ \"1\""})");
  // The text form leaves out the element and the code: "linha L, colunas A-B (campo): gravidade:
  // mensagem".
  EXPECT_EQ(verificacao::LinhaTexto(a), "linha 7, colunas 21-34 (cnpjOrigem): erro: CNPJ \"1\"");
}

// Status 2: the check itself could not run.
TEST(Programa, UnableToCheckExitsTwo) {
  apoio::DiretorioTemporario dir;
  apoio::GravaArquivo("ENTRADA.TXT", Junta(Movimentacao()));
  apoio::GravaArquivo("ruim.xsd", "isto não é um schema");
  struct Caso {
    std::vector<std::string> argumentos, ambiente;
  };
  for (const auto& c : {
           // Cases: no arguments, a missing input file, a missing schema, a file that is not a
           // schema, --schema with no value, an unknown option, a second input file, and
           // TRAMALDO_XSD naming a missing file.
           Caso{{}, {}},
           Caso{{"NAOEXISTE.TXT"}, {}},
           Caso{{"ENTRADA.TXT", "--schema", "nao-existe.xsd"}, {}},
           Caso{{"ENTRADA.TXT", "--schema", "ruim.xsd"}, {}},
           Caso{{"ENTRADA.TXT", "--schema"}, {}},
           Caso{{"ENTRADA.TXT", "--esquema"}, {}},
           Caso{{"ENTRADA.TXT", "OUTRO.TXT"}, {}},
           Caso{{"ENTRADA.TXT"}, {"TRAMALDO_XSD=nao-existe.xsd"}},
       }) {
    std::string args;
    // The arguments are joined only to say which case failed.
    for (const auto& a : c.argumentos) args += a + " ";
    const auto r = apoio::Executa(VERIFICA_BIN, c.argumentos, c.ambiente);
    EXPECT_EQ(r.status, 2) << args << r.saida << r.erros;
    // rfind with position 0 checks that standard error starts with the program's prefix.
    EXPECT_EQ(r.erros.rfind("tramaldo-verifica: ", 0), 0u) << args << r.erros;
    EXPECT_EQ(r.saida, "") << args;
  }
}

// tramaldo.ini beside the checker serves it too: TRAMALDO_XSD is its own, the
// other names are tramaldo's and are passed over; a broken file is reported.
TEST(Programa, TheSchemaSettingComesFromTramaldoIni) {
  apoio::DiretorioTemporario dir;
  apoio::GravaArquivo("ENTRADA.TXT", Junta(Movimentacao()));
  fs::create_directory("programa");
  const fs::path copia = fs::path("programa") / fs::path(VERIFICA_BIN).filename();
  // The copy keeps the binary's file name and sits in its own folder, so the tramaldo.ini written
  // there is the one beside the program.
  fs::copy_file(VERIFICA_BIN, copia);
  const std::string programa = fs::absolute(copia).string();
  struct Caso {
    std::string ini, erro;  // what standard error holds
  };
  for (const Caso& c :
       {Caso{"[tramaldo]\r\nTRAMALDO_SERVICO=rest\r\nTRAMALDO_XSD=nao-existe.xsd\r\n", "nao-existe.xsd"},
        Caso{"[tramaldo\r\nTRAMALDO_XSD=nao-existe.xsd\r\n", "tramaldo.ini\" tem um problema na linha 1"}}) {
    SCOPED_TRACE(c.ini);
    apoio::GravaArquivo("programa/tramaldo.ini", c.ini);
    // The empty TRAMALDO_XSD in the environment does not hide the value from the ini file: the
    // first case still fails on the missing schema.
    const auto r = apoio::Executa(programa, {"ENTRADA.TXT"}, {"TRAMALDO_XSD="});
    EXPECT_EQ(r.status, 2) << r.saida << r.erros;
    EXPECT_NE(r.erros.find(c.erro), std::string::npos) << r.erros;
  }
}

}  // namespace

namespace {

TEST(Programa, TheSchemaFromTheSettings) {
  if (!apoio::TemReferencia()) GTEST_SKIP() << "the agency's schema is not beside the project";
  apoio::DiretorioTemporario dir;
  auto v = Movimentacao();
  v[2] = apoio::Linha("").Em(1, v[2]).Em(3, "2005601230017");
  apoio::GravaArquivo("ENTRADA.TXT", Junta(v));
  const auto r = apoio::Executa(VERIFICA_BIN, {"ENTRADA.TXT"},
                                {"TRAMALDO_XSD=" + apoio::Referencia("sngpc.xsd").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.saida.rfind("linha 3, colunas 3-15 (registroMSMedicamento): erro: recusado pelo schema: ", 0),
            0u)
      << r.saida;
  // When a schema is used, the summary says the message was validated instead of suggesting
  // --schema.
  EXPECT_NE(r.saida.find("mensagem validada pelo schema."), std::string::npos) << r.saida;
}

}  // namespace
