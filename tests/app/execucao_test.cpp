#include <gtest/gtest.h>

#include <string_view>

#include "VersaoProjeto.h"
#include "support/Apoio.h"

namespace {

using apoio::Linha;

const std::string kUso =
    "É necessário passar um arquivo como parametro. Ex: Tramaldo.exe ENVIO.TXT. Em caso de dúvidas, veja no "
    "manual as instruções para a criação deste arquivo!";
// Nothing listens there, so every transmission fails at once. Messages for the
// user go to a file instead of a box no one would close.
const std::vector<std::string> kSemServico = {
    "TRAMALDO_URL_HOMOLOGACAO=http://127.0.0.1:1/sngpc/webservice/sngpc.asmx",
    "TRAMALDO_URL_PRODUCAO=http://127.0.0.1:1/webservice/sngpc.asmx",
    "TRAMALDO_MENSAGEM_ARQUIVO=mensagem.txt"};

std::string Movimento() {
  return apoio::Arquivo({apoio::Cabecalho("01"), "99"});
}

apoio::ResultadoProcesso Tramaldo(const std::vector<std::string>& argumentos) {
  return apoio::Executa(TRAMALDO_BIN, argumentos, kSemServico);
}

// Text of a result line after its time stamp, a date with or without the time; checks the stamp's form.
std::string TextoDaLinha(const std::string& linha) {
  for (const std::string_view carimbo : {"##/##/#### ##:##:##: ", "##/##/####: "})
    if (apoio::Molde(std::string_view(linha).substr(0, carimbo.size()), carimbo))
      return linha.substr(carimbo.size());
  ADD_FAILURE() << linha;
  return "";
}

std::vector<std::string> Textos(const std::string& arquivo) {
  std::vector<std::string> textos;
  for (const auto& l : apoio::LinhasRetorno(apoio::LeArquivo(arquivo))) textos.push_back(TextoDaLinha(l));
  return textos;
}

class Execucao : public ::testing::Test {
 protected:
  apoio::DiretorioTemporario dir_;
};

TEST_F(Execucao, WithoutAnArgumentItShowsTheUsageAndCreatesNoFile) {
  for (const auto& argumentos : {std::vector<std::string>{}, std::vector<std::string>{""}}) {
    const auto r = Tramaldo(argumentos);
    EXPECT_EQ(r.status, 0);
    // The title is the caption; the text is UTF-8 in the message file.
    EXPECT_EQ(apoio::LeArquivo("mensagem.txt"), "Tramaldo\n" + kUso + "\n");
    std::filesystem::remove("mensagem.txt");
    EXPECT_TRUE(std::filesystem::is_empty(dir_.Caminho()));
  }
}

#ifndef _WIN32
TEST_F(Execucao, WithoutATargetTheMessageGoesToStandardError) {
  // Unset, or naming a file that cannot be written: the message is not lost.
  for (const auto& ambiente :
       {std::vector<std::string>{},
        std::vector<std::string>{"TRAMALDO_MENSAGEM_ARQUIVO=pasta-inexistente/m.txt"}}) {
    const auto r = apoio::Executa(TRAMALDO_BIN, {}, ambiente);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.erros, kUso + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir_.Caminho()));
  }
}
#endif

// Where the ERP starts the program, tramaldo.ini beside it holds the settings;
// the environment still wins.
TEST_F(Execucao, SettingsComeFromTheIniFileBesideTheExecutable) {
  std::filesystem::create_directory("programa");
  const std::filesystem::path copia =
      std::filesystem::path("programa") / std::filesystem::path(TRAMALDO_BIN).filename();
  std::filesystem::copy_file(TRAMALDO_BIN, copia);
  apoio::GravaArquivo("programa/tramaldo.ini",
                      "; written by the pharmacy's technician\r\n"
                      "[tramaldo]\r\n"
                      "TRAMALDO_URL_HOMOLOGACAO = http://127.0.0.1:1/do-ini/sngpc.asmx\r\n"
                      "TRAMALDO_MENSAGEM_ARQUIVO=mensagem-ini.txt\r\n"
                      "[outra]\r\n"
                      "TRAMALDO_URL_PRODUCAO=http://127.0.0.1:1/de-outra-secao\r\n");
  const std::string programa = std::filesystem::absolute(copia).string();

  apoio::Executa(programa, {});
  EXPECT_EQ(apoio::LeArquivo("mensagem-ini.txt"), "Tramaldo\n" + kUso + "\n");

  apoio::GravaArquivo("entrada.txt", Movimento());
  apoio::Executa(programa, {"entrada.txt"});
  EXPECT_NE(Textos("retorno.txt").at(1).find("URL:http://127.0.0.1:1/do-ini/sngpc.asmx"), std::string::npos)
      << Textos("retorno.txt").at(1);

  apoio::Executa(programa, {"entrada.txt", "AMBIENTE.TXT"},
                 {"TRAMALDO_URL_HOMOLOGACAO=http://127.0.0.1:1/do-ambiente/sngpc.asmx"});
  EXPECT_NE(Textos("AMBIENTE.TXT").at(1).find("URL:http://127.0.0.1:1/do-ambiente/sngpc.asmx"),
            std::string::npos)
      << Textos("AMBIENTE.TXT").at(1);
}

TEST_F(Execucao, HelpAndVersionGoToStandardOutputWritingNoFile) {
  struct Caso {
    std::string argumento;
    std::string inicio;  // what standard output starts with
  };
  for (const Caso& c : {Caso{"--version", "tramaldo " TRAMALDO_VERSAO_TEXTO "\n"},
                        Caso{"--help", "Uso: tramaldo ENTRADA [RETORNO]\n"}}) {
    SCOPED_TRACE(c.argumento);
    // Whatever follows does not matter.
    for (const auto& argumentos :
         {std::vector<std::string>{c.argumento}, std::vector<std::string>{c.argumento, "RETORNO.TXT"}}) {
      auto r = Tramaldo(argumentos);
      // Standard output is text: Windows ends its lines with CR LF.
      std::erase(r.saida, '\r');
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.saida.rfind(c.inicio, 0), 0u) << r.saida;
      EXPECT_EQ(r.erros, "");
      EXPECT_TRUE(std::filesystem::is_empty(dir_.Caminho()));
    }
  }
  std::string versao = Tramaldo({"--version"}).saida;
  std::erase(versao, '\r');
  EXPECT_EQ(versao, "tramaldo " TRAMALDO_VERSAO_TEXTO "\n");
}

// Only the exact first argument is an option; anything else names the input file.
TEST_F(Execucao, ANearOptionIsAFileName) {
  for (const std::string nome : {"--versao", "--HELP", "-h", "--version ", "-v"}) {
    SCOPED_TRACE(nome);
    const auto r = Tramaldo({nome});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.saida, "");
    const auto textos = Textos("retorno.txt");
    ASSERT_EQ(textos.size(), 3u);
    EXPECT_NE(textos[1].find("\"" + nome + "\""), std::string::npos) << textos[1];
    std::filesystem::remove("retorno.txt");
  }
  // As the second argument, it names the result file.
  EXPECT_EQ(Tramaldo({"nao-existe.txt", "--version"}).saida, "");
  EXPECT_EQ(Textos("--version").size(), 3u);
}

TEST_F(Execucao, AMissingInputFile) {
  const auto r = Tramaldo({"nao-existe.txt"});
  EXPECT_EQ(r.status, 0);
  const std::string conteudo = apoio::LeArquivo("retorno.txt");
  // Windows-1252 with CR LF line ends.
  EXPECT_NE(conteudo.find("Transmiss\xE3o Iniciada...\r\n"), std::string::npos);
  const auto textos = Textos("retorno.txt");
  ASSERT_EQ(textos.size(), 3u);
  EXPECT_EQ(textos[0], "Transmiss\xE3o Iniciada...");
  // The sentence is the program's; the reason after it is the system's own wording.
  const std::string frase =
      "Ocorreu um erro na Comunica\xE7\xE3o. Mensagem Erro: N\xE3o foi poss\xEDvel abrir o arquivo "
      "\"nao-existe.txt\". ";
  EXPECT_EQ(textos[1].rfind(frase, 0), 0u) << textos[1];
  EXPECT_GT(textos[1].size(), frase.size() + 3) << textos[1];
  EXPECT_EQ(textos[2], "Transmiss\xE3o Finalizada");
}

TEST_F(Execucao, RetornoTxtGathersRuns) {
  apoio::GravaArquivo("entrada.txt", Movimento());
  Tramaldo({"entrada.txt"});
  Tramaldo({"nao-existe.txt"});
  const auto textos = Textos("retorno.txt");
  ASSERT_EQ(textos.size(), 6u);
  EXPECT_EQ(textos[0], "Transmiss\xE3o Iniciada...");
  EXPECT_EQ(textos[2], "Transmiss\xE3o Finalizada");
  EXPECT_NE(textos[4].find("nao-existe.txt"), std::string::npos);
}

TEST_F(Execucao, TheSecondArgumentGetsTheResultAndTheMessagesCopy) {
  std::filesystem::create_directory("ret");
  apoio::GravaArquivo("ret/RET.TXT", "resultado antigo\r\n");
  apoio::GravaArquivo("entrada.txt", Movimento());
  const auto r = Tramaldo({"entrada.txt", "ret/RET.TXT"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Textos("ret/RET.TXT").size(), 3u);  // the old file was replaced
  EXPECT_FALSE(std::filesystem::exists("ret/RET.TXT.TMP"));
  EXPECT_FALSE(std::filesystem::exists("retorno.txt"));
  EXPECT_EQ(apoio::LeArquivo("ret/RET.TXT.XML"), apoio::LeArquivo("envio.xml"));
  // The transmission failed, but this run's message and archive stay.
  EXPECT_NE(apoio::LeArquivo("envio.xml").find("11222333000181"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("envio.zip"));
}

TEST_F(Execucao, AResultThatCannotBeCreatedEndsWithStatus1) {
  apoio::GravaArquivo("entrada.txt", Movimento());
  const auto r = Tramaldo({"entrada.txt", "pasta-inexistente/RET.TXT"});
  EXPECT_EQ(r.status, 1);
  const std::string mensagem = apoio::LeArquivo("mensagem.txt");
  EXPECT_NE(mensagem.find("o arquivo de retorno não pôde ser gravado. Não foi possível abrir o arquivo "
                          "\"pasta-inexistente/RET.TXT.TMP\". "),
            std::string::npos)
      << mensagem;
  EXPECT_FALSE(std::filesystem::exists("envio.xml"));
}

TEST_F(Execucao, AFailedTranslationLeavesThePreviousTransmissionAlone) {
  apoio::GravaArquivo("entrada.txt", Movimento());
  Tramaldo({"entrada.txt"});
  const std::string xml = apoio::LeArquivo("envio.xml");
  const std::string zip = apoio::LeArquivo("envio.zip");

  apoio::GravaArquivo("incompleto.txt", Linha("01").Em(3, "99888777000166").Texto() + "\r\n");
  Tramaldo({"incompleto.txt"});
  EXPECT_EQ(apoio::LeArquivo("envio.xml"), xml);
  EXPECT_EQ(apoio::LeArquivo("envio.zip"), zip);
  EXPECT_TRUE(apoio::ArquivosCom(".tmp-").empty());
  const auto textos = Textos("retorno.txt");
  ASSERT_EQ(textos.size(), 6u);
  EXPECT_EQ(textos[4],
            "Ocorreu um erro na Comunica\xE7\xE3o. Mensagem Erro: Arquivo incompleto: o registro final "
            "\"99\" n\xE3o "
            "foi encontrado ap\xF3s 1 linhas.");
}

}  // namespace
