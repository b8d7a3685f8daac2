// The settings' table: every value checked, every failure named with its
// source and told in one line, and the documents list what the table holds.
#include "app/Opcoes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Texto.h"
#include "support/Apoio.h"
#include "support/ServidorSoap.h"

namespace {

using aplicacao::TOpcoes;
using plataforma::TOrigemConfiguracao;

plataforma::TConfiguracaoLida Lida(const std::string& nome, const std::string& valor,
                                   std::size_t linhaIni = 0) {
  plataforma::TConfiguracaoLida lida;
  lida.valores[nome] = {valor, linhaIni ? TOrigemConfiguracao::ArquivoIni : TOrigemConfiguracao::Ambiente,
                        linhaIni};
  return lida;
}

// True for any byte below 0x20 or equal to 0x7F. Bytes from 0x80 up are not counted, so this only
// proves that a message stays on one line with no raw control bytes.
bool TemControle(const std::string& s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

TEST(Opcoes, EveryValueIsCheckedAndStored) {
  using Campo = std::function<std::string(const TOpcoes&)>;
  // Each Campo renders the field its setting fills as text, so settings of different types can
  // share one table.
  const Campo producao = [](const TOpcoes& o) { return o.envio.urlProducao; };
  const Campo conexao = [](const TOpcoes& o) { return std::to_string(o.envio.transporte.segundosConexao); };
  const Campo servico = [](const TOpcoes& o) {
    return std::string(o.envio.servico == submissao::TServico::Rest ? "rest" : "soap");
  };
  // corpo compares the enum's number: the cases fix xml as 2 and json-base64-zip as 1, so
  // reordering that enum breaks them.
  const Campo corpo = [](const TOpcoes& o) { return std::to_string(static_cast<int>(o.envio.corpoRest)); };
  const Campo status = [](const TOpcoes& o) { return std::string(o.status ? "sim" : "nao"); };
  struct Caso {
    std::string nome, valor;
    Campo campo;
    std::string esperado;  // the stored value, or "!" and the start of the problem after the source
  };
  const std::string url = "TRAMALDO_URL_PRODUCAO";
  // Timeouts accept whole seconds from 1 to 86400 only, so a sign, an exponent, a leading space or
  // a number too large for any integer is refused. Service and REST body names match in any case,
  // TRAMALDO_STATUS takes only 1 or 0, and a file path is kept as given unless it holds a control
  // character.
  const Caso casos[] = {
      {url, "https://sngpc.exemplo:8443/p?x=1", producao, "https://sngpc.exemplo:8443/p?x=1"},
      {url, "HTTP://127.0.0.1/p", producao, "HTTP://127.0.0.1/p"},
      {url, "http://[::1]:8080/p", producao, "http://[::1]:8080/p"},
      {url, "ftp://h/p", producao, "!tem o valor \"ftp://h/p\", que não é um endereço http:// ou https://"},
      {url, "sngpc.anvisa.gov.br/p", producao,
       "!tem o valor \"sngpc.anvisa.gov.br/p\", que não é um endereço"},
      {url, "http://", producao, "!tem o valor \"http://\", que não é um endereço"},
      {url, "http:///p", producao, "!tem o valor \"http:///p\", que não é um endereço"},
      {url, "http://h:/p", producao, "!tem o valor \"http://h:/p\", que não é um endereço"},
      {url, "http://h:0/p", producao, "!tem o valor \"http://h:0/p\", que não é um endereço"},
      {url, "http://h:65536/p", producao, "!tem o valor \"http://h:65536/p\", que não é um endereço"},
      {url, "http://h/a b", producao, "!tem o valor \"http://h/a b\", que não é um endereço"},
      {url, "http://h/p\r\n20/02/2020 14:05:09: Arquivo recebido com sucesso", producao,
       "!tem o valor \"http://h/p\\r\\n20/02/2020 14:05:09: Arquivo recebido com sucesso\", com caracteres "
       "de "
       "controle"},
      {url, "http://h/\x1B[2J", producao, "!tem o valor \"http://h/\\x1B[2J\", com caracteres de controle"},
      {url, "http://h/\xC2\x85", producao, "!tem o valor \"http://h/\\u0085\", com caracteres de controle"},
      {url, "http://h/\xFF", producao, "!tem o valor \"http://h/\\xFF\", com caracteres de controle"},
      {url, "http://usuario:senha-secreta@h/p", producao, "!traz usuário ou senha no endereço"},
      {url, "https://usuario@h", producao, "!traz usuário ou senha no endereço"},
      {url, "http://u:senha-secreta\r\n@h/p", producao, "!traz usuário ou senha no endereço"},
      {"TRAMALDO_TIMEOUT_CONEXAO", "7", conexao, "7"},
      {"TRAMALDO_TIMEOUT_CONEXAO", "1", conexao, "1"},
      {"TRAMALDO_TIMEOUT_CONEXAO", "86400", conexao, "86400"},
      {"TRAMALDO_TIMEOUT_CONEXAO", "0", conexao,
       "!tem o valor \"0\", que não é um número inteiro de segundos de 1 a 86400"},
      {"TRAMALDO_TIMEOUT_CONEXAO", "86401", conexao, "!tem o valor \"86401\""},
      {"TRAMALDO_TIMEOUT_CONEXAO", "-5", conexao, "!tem o valor \"-5\""},
      {"TRAMALDO_TIMEOUT_CONEXAO", "nada", conexao, "!tem o valor \"nada\""},
      {"TRAMALDO_TIMEOUT_CONEXAO", "1e3", conexao, "!tem o valor \"1e3\""},
      {"TRAMALDO_TIMEOUT_CONEXAO", " 5", conexao, "!tem o valor \" 5\""},
      {"TRAMALDO_TIMEOUT_CONEXAO", "99999999999999999999", conexao, "!tem o valor \"99999999999999999999\""},
      {"TRAMALDO_SERVICO", "REST", servico, "rest"},
      {"TRAMALDO_SERVICO", "soap", servico, "soap"},
      {"TRAMALDO_SERVICO", "grpc", servico, "!tem o valor \"grpc\", que não é soap nem rest"},
      {"TRAMALDO_REST_CORPO", "XML", corpo, "2"},
      {"TRAMALDO_REST_CORPO", "json-base64-zip", corpo, "1"},
      {"TRAMALDO_REST_CORPO", "zip", corpo,
       "!tem o valor \"zip\", que não é json-base64-xml, json-base64-zip nem xml"},
      {"TRAMALDO_STATUS", "1", status, "sim"},
      {"TRAMALDO_STATUS", "0", status, "nao"},
      {"TRAMALDO_STATUS", "sim", status, "!tem o valor \"sim\", que não é 1 nem 0"},
      {"TRAMALDO_MENSAGEM_ARQUIVO", "C:\\ERP\\mensagem.txt",
       [](const TOpcoes& o) { return o.mensagemArquivo; }, "C:\\ERP\\mensagem.txt"},
      {"TRAMALDO_MENSAGEM_ARQUIVO", "m.txt\nX", [](const TOpcoes& o) { return o.mensagemArquivo; },
       "!tem o valor \"m.txt\\nX\", com caracteres de controle"},
  };
  const TOpcoes padrao;
  for (const Caso& c : casos) {
    for (const std::size_t linha : {std::size_t{0}, std::size_t{7}}) {
      SCOPED_TRACE(c.nome + "=" + c.valor + " linha " + std::to_string(linha));
      // InterpretaOpcoes returns options even when it fails; falha holds the one-line reason only
      // when a value was refused.
      const aplicacao::TLeituraOpcoes l = aplicacao::InterpretaOpcoes(Lida(c.nome, c.valor, linha));
      if (!c.esperado.starts_with("!")) {
        EXPECT_FALSE(l.falha) << *l.falha;
        EXPECT_EQ(c.campo(l.opcoes), c.esperado);
        continue;
      }
      ASSERT_TRUE(l.falha);
      // For example, TRAMALDO_STATUS=sim from the environment must start: A configuração
      // TRAMALDO_STATUS (variável de ambiente) tem o valor "sim", que não é 1 nem 0.
      const std::string inicio = "A configuração " + c.nome + " (" +
                                 (linha ? "tramaldo.ini linha 7" : "variável de ambiente") + ") " +
                                 c.esperado.substr(1);
      // Only the start is compared, because several cases give just the beginning of the problem;
      // the ending is checked on its own below.
      EXPECT_EQ(l.falha->substr(0, inicio.size()), inicio) << *l.falha;
      EXPECT_TRUE(l.falha->ends_with(". Nada foi enviado.")) << *l.falha;
      EXPECT_FALSE(TemControle(*l.falha)) << "one line, nothing forged";
      // The credential cases carry this text, so a refused address must never be echoed in full.
      EXPECT_EQ(l.falha->find("senha-secreta"), std::string::npos) << *l.falha;
      EXPECT_EQ(c.campo(l.opcoes), c.campo(padrao)) << "a refused value leaves the default";
    }
  }
}

// An empty value counts as unset for every setting in the table, so none of them may fail on it.
TEST(Opcoes, EmptyMeansTheDefault) {
  for (const auto& d : aplicacao::TabelaOpcoes()) {
    SCOPED_TRACE(d.nome);
    EXPECT_FALSE(aplicacao::InterpretaOpcoes(Lida(std::string(d.nome), "")).falha);
  }
  // An empty reading yields the defaults a run starts from, among them 600 seconds for esperaTrava
  // and 1800 for the total deadline.
  const TOpcoes o = aplicacao::InterpretaOpcoes({}).opcoes;
  EXPECT_EQ(o.envio.urlRestHomologacao, "") << "no REST homologation address is published";
  EXPECT_FALSE(o.status);
  EXPECT_EQ(o.esperaTrava, 600);
  EXPECT_EQ(o.envio.transporte.segundosPrazoTotal, 1800);
}

// Each setting lands where it is used; a failure in one keeps what the others said.
TEST(Opcoes, EachSettingReachesItsField) {
  plataforma::TConfiguracaoLida lida;
  // poe stores only the value, which leaves the source and the line at the reading's defaults.
  const auto poe = [&](const std::string& nome, const std::string& valor) { lida.valores[nome] = {valor}; };
  poe("TRAMALDO_URL_HOMOLOGACAO", "http://h/1");
  poe("TRAMALDO_URL_PRODUCAO", "http://h/2");
  poe("TRAMALDO_URL_REST", "http://h/3");
  poe("TRAMALDO_URL_REST_HOMOLOGACAO", "http://h/4");
  poe("TRAMALDO_TIMEOUT_INATIVIDADE", "11");
  poe("TRAMALDO_PRAZO_TOTAL", "12");
  poe("TRAMALDO_ESPERA_TRAVA", "13");
  poe("TRAMALDO_XSD", "sngpc.xsd");
  poe("TRAMALDO_STATUS", "1");
  // This is the only bad value, and refusing it must not stop the settings around it from being
  // stored.
  poe("TRAMALDO_TIMEOUT_CONEXAO", "nunca");
  const aplicacao::TLeituraOpcoes l = aplicacao::InterpretaOpcoes(lida);
  ASSERT_TRUE(l.falha);
  EXPECT_NE(l.falha->find("TRAMALDO_TIMEOUT_CONEXAO"), std::string::npos);
  const TOpcoes& o = l.opcoes;
  EXPECT_EQ(o.envio.urlHomologacao + o.envio.urlProducao + o.envio.urlRest + o.envio.urlRestHomologacao,
            "http://h/1http://h/2http://h/3http://h/4");
  EXPECT_EQ(o.envio.transporte.segundosInatividade, 11);
  EXPECT_EQ(o.envio.transporte.segundosPrazoTotal, 12);
  EXPECT_EQ(o.esperaTrava, 13);
  EXPECT_TRUE(o.status);
  // The refused connection timeout keeps its default of 60 seconds.
  EXPECT_EQ(o.envio.transporte.segundosConexao, 60);
}

// Writes tramaldo.ini into the current directory and reads it back through LeOpcoes. That path
// also checks the file's own form and encoding, not just its values.
class OpcoesDoArquivo : public ::testing::Test {
 protected:
  aplicacao::TLeituraOpcoes Le(std::string_view ini) {
    apoio::GravaArquivo("tramaldo.ini", ini);
    return aplicacao::LeOpcoes("tramaldo.ini");
  }
  apoio::DiretorioTemporario dir_;
};

// Problems with the file's own form name the file and the line, while a refused value names the
// setting and its line. A name holding a control byte is escaped as values are, and a UTF-16 byte
// order mark followed by an odd number of bytes counts as no known encoding.
TEST_F(OpcoesDoArquivo, AFileProblemNamesTheFileAndTheLine) {
  const std::string arquivo = "O arquivo de configuração \"tramaldo.ini\"";
  const struct {
    std::string ini, falha;
  } casos[] = {
      {"[tramaldo]\nTRAMALDO_URL_HOMOLOGACA=http://h/\n",
       arquivo +
           " tem na linha 2 a configuração desconhecida \"TRAMALDO_URL_HOMOLOGACA\" (veja tramaldo --help). "
           "Nada foi enviado."},
      {"[tramaldo\n",
       arquivo + " tem na linha 1 uma seção sem o \"]\" final: \"[tramaldo\". Nada foi enviado."},
      {"; ok\nTRAMALDO_STATUS 1\n",
       arquivo +
           " tem na linha 2 um texto que não é comentário, [seção] nem NOME=valor: \"TRAMALDO_STATUS 1\". "
           "Nada foi enviado."},
      {"X\x1B[31m=1\n", arquivo + " tem na linha 1 a configuração desconhecida \"X\\x1B[31m\" (veja tramaldo "
                                  "--help). Nada foi enviado."},
      {std::string("\xFF\xFEX", 3),
       arquivo + " não está em UTF-8, Windows-1252 nem UTF-16 com marca de ordem de bytes (BOM). Nada foi "
                 "enviado."},
      {"TRAMALDO_ESPERA_TRAVA=0\n",
       "A configuração TRAMALDO_ESPERA_TRAVA (tramaldo.ini linha 1) tem o valor \"0\", que não é um número "
       "inteiro de segundos de 1 a 86400. Nada foi enviado."},
      {"tramaldo_servico = \"Rest\"\nTRAMALDO_XSD=x.xsd\n", ""},
  };
  // The last case shows that names match in any case, spaces around "=" are dropped and quotes
  // around a value are removed, so that file reads with no failure.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ini);
    const auto l = Le(c.ini);
    // value_or("") lets a read that does not fail match the empty expected text.
    EXPECT_EQ(l.falha.value_or(""), c.falha);
  }
}

TEST_F(OpcoesDoArquivo, WhatCouldBeReadStillDecidesTheRun) {
  const auto l = Le("TRAMALDO_STATUS=1\nTRAMALDO_ESPERA_TRAVA=dez\nlixo\nTRAMALDO_MENSAGEM_ARQUIVO=m.txt\n");
  ASSERT_TRUE(l.falha);
  EXPECT_NE(l.falha->find("linha 3"), std::string::npos) << "the file's own problem first: " << *l.falha;
  EXPECT_TRUE(l.opcoes.status);
  EXPECT_EQ(l.opcoes.esperaTrava, 600);
  EXPECT_EQ(l.opcoes.mensagemArquivo, "m.txt");
}

TEST_F(OpcoesDoArquivo, AnUnreadableFileIsAnOrderlyFailure) {
  // A directory named tramaldo.ini exists but cannot be read as a file.
  std::filesystem::create_directory("tramaldo.ini");
  const auto l = aplicacao::LeOpcoes("tramaldo.ini");
  ASSERT_TRUE(l.falha);
  // rfind at position 0 can only match at the start, so this is a starts-with check; the system's
  // reason follows the colon.
  EXPECT_EQ(l.falha->rfind("O arquivo de configuração \"tramaldo.ini\" existe mas não pôde ser lido: ", 0),
            0u)
      << *l.falha;
  EXPECT_TRUE(l.falha->ends_with("Nada foi enviado.")) << *l.falha;
}

// --help, the manual page and the README list exactly the table's settings.
TEST(Opcoes, TheDocumentsListEverySetting) {
  // The names in each document must equal the table's names as sets, so either a missing name or
  // an extra one fails the test.
  std::set<std::string> tabela;
  for (const auto& d : aplicacao::TabelaOpcoes()) tabela.emplace(d.nome);
  const std::string ajuda = aplicacao::AjudaOpcoes();
  // The project root is taken as the parent of TRAMALDO_EXAMPLES_DIR.
  const std::string raiz = std::string(TRAMALDO_EXAMPLES_DIR) + "/../";
  const std::string manual = apoio::LeArquivo(raiz + "man/tramaldo.1.in");
  const std::string leiaMe = apoio::LeArquivo(raiz + "README.md");
  // The manual's ENVIRONMENT section and the README's settings table.
  const auto secao = [](const std::string& texto, const std::string& de, const std::string& ate) {
    const auto i = texto.find(de);
    // The section runs from its heading to the next heading, or to the end of the text when no
    // heading follows. A missing heading gives an empty section, so every name then counts as
    // missing.
    return i == std::string::npos ? std::string() : texto.substr(i, texto.find(ate, i + de.size()) - i);
  };
  const auto nomes = [](const std::string& texto, const std::string& antes) {
    std::set<std::string> achados;
    // Each occurrence of the marker followed by TRAMALDO_ starts a name, which runs through
    // uppercase letters and underscores only, so a digit would end it.
    for (auto i = texto.find(antes + "TRAMALDO_"); i != std::string::npos;
         i = texto.find(antes + "TRAMALDO_", i + 1)) {
      const auto inicio = i + antes.size();
      auto fim = inicio;
      while (fim < texto.size() &&
             (std::isupper(static_cast<unsigned char>(texto[fim])) || texto[fim] == '_'))
        ++fim;
      achados.insert(texto.substr(inicio, fim - inicio));
    }
    return achados;
  };
  // In --help each name follows two spaces; the manual marks names with .B, and the README table
  // starts their cells with "| `".
  EXPECT_EQ(nomes(ajuda, "  "), tabela);
  EXPECT_EQ(nomes(secao(manual, ".SH ENVIRONMENT", "\n.SH "), ".B "), tabela);
  EXPECT_EQ(nomes(secao(leiaMe, "## Configuration", "\n## "), "| `"), tabela);
}

// The run: a settings failure is the answer, with the step, and nothing goes out.
class OpcoesNaExecucao : public ::testing::Test {
 protected:
  // The binary is copied into a folder of its own, because these tests put tramaldo.ini in
  // programa beside it and expect that file to be read.
  OpcoesNaExecucao() {
    std::filesystem::create_directory("programa");
    const std::filesystem::path copia =
        std::filesystem::path("programa") / std::filesystem::path(TRAMALDO_BIN).filename();
    std::filesystem::copy_file(TRAMALDO_BIN, copia);
    programa_ = std::filesystem::absolute(copia).string();
    // The input is a header followed by a closing line, and the server is primed to answer with a
    // receipt.
    apoio::GravaArquivo("ENTRADA.TXT", apoio::Arquivo({apoio::Cabecalho("01"), "99"}));
    servidor_.Responde({200, "text/xml", apoio::RespostaOperacao("EnviaArquivoSNGPC", "Arquivo recebido")});
  }
  apoio::DiretorioTemporario dir_;
  apoio::ServidorSoap servidor_;
  std::string programa_;
};

// Every case must end with exit status 0, a three-line result whose message starts with the
// expected text and ends with "Nada foi enviado.", a status record naming the configuration step,
// and no request at the server.
TEST_F(OpcoesNaExecucao, ABadSettingEndsTheRunInOrderWithNothingSent) {
  const std::string url = servidor_.Url("/sngpc.asmx");
  struct Caso {
    std::string ini;  // bytes of tramaldo.ini; "/" makes it a folder
    std::vector<std::string> ambiente;
    std::string inicio;  // of the failure's text
  };
  const Caso casos[] = {
      {"[tramaldo]\nTRAMALDO_URL_HOMOLOGACA=" + url + "\n", {}, "O arquivo de configuração \""},
      {"[tramaldo\nTRAMALDO_SERVICO=rest\n", {}, "O arquivo de configuração \""},
      {"TRAMALDO_SERVICO rest\n", {}, "O arquivo de configuração \""},
      {"/", {}, "O arquivo de configuração \""},
      {"TRAMALDO_TIMEOUT_CONEXAO=0\n", {}, "A configuração TRAMALDO_TIMEOUT_CONEXAO (tramaldo.ini linha 1)"},
      {"", {"TRAMALDO_SERVICO=grpc"}, "A configuração TRAMALDO_SERVICO (variável de ambiente)"},
      {"",
       {"TRAMALDO_URL_PRODUCAO=http://h/\r\n20/02/2020 14:05:09: Arquivo recebido com sucesso"},
       "A configuração TRAMALDO_URL_PRODUCAO (variável de ambiente) tem o valor \"http://h/\\r\\n20/02/2020"},
      {"", {"TRAMALDO_URL_PRODUCAO=http://usuario:segredo@h/"}, "A configuração TRAMALDO_URL_PRODUCAO"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ini + (c.ambiente.empty() ? "" : c.ambiente[0]));
    // Clears whatever the previous case left there, whether a file or a folder.
    std::filesystem::remove_all("programa/tramaldo.ini");
    if (c.ini == "/")
      std::filesystem::create_directory("programa/tramaldo.ini");
    else if (!c.ini.empty())
      apoio::GravaArquivo("programa/tramaldo.ini", c.ini);
    std::vector<std::string> ambiente = c.ambiente;
    // Each case also gets the local server's address and TRAMALDO_STATUS=1. A run that got past
    // the settings would therefore send there, and every run writes RETORNO.TXT.json.
    ambiente.insert(ambiente.end(), {"TRAMALDO_URL_HOMOLOGACAO=" + url, "TRAMALDO_STATUS=1"});
    const auto r = apoio::Executa(programa_, {"ENTRADA.TXT", "RETORNO.TXT"}, ambiente);
    // A settings failure is reported in the result file, not through the exit status.
    EXPECT_EQ(r.status, 0) << r.erros;
    const auto linhas = apoio::LinhasRetorno(apoio::LeArquivo("RETORNO.TXT"));
    ASSERT_EQ(linhas.size(), 3u) << apoio::LeArquivo("RETORNO.TXT");
    // The result file is compared in the encoding that Utf8ParaCp1252 produces, so this prefix and
    // the expected start are both in those bytes.
    const std::string prefixo = "Ocorreu um erro na Comunica\xE7\xE3o. Mensagem Erro: ";
    // Drops the time stamp up to the first ": ".
    const auto resposta = linhas[1].substr(linhas[1].find(": ") + 2);
    EXPECT_EQ(resposta.rfind(prefixo + plataforma::Utf8ParaCp1252(c.inicio), 0), 0u) << resposta;
    EXPECT_TRUE(resposta.ends_with("Nada foi enviado.")) << resposta;
    // The password from the address in the last case must not reach the result.
    EXPECT_EQ(resposta.find("segredo"), std::string::npos);
    const std::string estado = apoio::LeArquivo("RETORNO.TXT.json");
    EXPECT_NE(estado.find("\"etapaFalha\": \"configuracao\""), std::string::npos) << estado;
    EXPECT_TRUE(servidor_.Pedidos().empty()) << "nothing sent";
  }
}

// Notepad's "Unicode" is read like any other file.
TEST_F(OpcoesNaExecucao, AUtf16FileIsRead) {
  // A UTF-16 tramaldo.ini must be read in both byte orders and steer the run to the address it
  // names.
  const std::string url = servidor_.Url("/do-ini-utf16");
  // The URL is ASCII, so widening each byte gives its UTF-16 text.
  const std::u16string ini =
      u"[tramaldo]\r\nTRAMALDO_URL_HOMOLOGACAO=" + std::u16string(url.begin(), url.end()) + u"\r\n";
  for (const bool grande : {false, true}) {
    // The byte order mark comes first: FF FE means the low byte of each character is written
    // first, and FE FF means the high byte is.
    std::string bytes = grande ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : ini) {
      const char alto = static_cast<char>(c >> 8), baixo = static_cast<char>(c & 0xFF);
      bytes += grande ? alto : baixo;
      bytes += grande ? baixo : alto;
    }
    apoio::GravaArquivo("programa/tramaldo.ini", bytes);
    // No environment is passed, so the server's address can only come from the file.
    apoio::Executa(programa_, {"ENTRADA.TXT", "RETORNO.TXT"});
    const auto linhas = apoio::LinhasRetorno(apoio::LeArquivo("RETORNO.TXT"));
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_TRUE(linhas[1].ends_with("Arquivo recebido")) << linhas[1];
  }
  // Each run makes one request; the second, from the big-endian file, must reach the path that the
  // file named.
  ASSERT_EQ(servidor_.Pedidos().size(), 2u);
  EXPECT_EQ(servidor_.Pedidos()[1].caminho, "/do-ini-utf16");
}

}  // namespace
