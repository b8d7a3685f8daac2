/*
 * Checks the frame around the movements: a 01 or 31 header picks the root element and header
 * fields, query lines fill the transmission data with no root, the end record 99 stops all
 * reading, and lines nothing takes are skipped. Failures must name the line, position and element,
 * and values must be escaped for ISO-8859-1, which libxml2 re-parses. Lower down, TLeitor feeds
 * TMontagemMensagem, which writes into a TMensagem temporary file that only Salva keeps, and
 * Traduz reports skipped lines and each element's source line to a TObservador.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include "support/Apoio.h"
#include "translate/Leitor.h"
#include "translate/Mensagem.h"
#include "translate/Traducao.h"

namespace {

using apoio::Cp1252;
using apoio::Linha;

// Every output starts with this declaration and CRLF, even when no root element follows.
const std::string kDeclaracao = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";

// The password is given in Cp1252 so the conversion into dados.Senha can be seen; the environment
// varies to show which line's value wins.
Linha Cabecalho(std::string_view tipo, std::string ambiente = "1") {
  return apoio::Cabecalho(tipo, {.inicio = "20240101",
                                 .fim = "20240131",
                                 .senha = Cp1252("senha-ção"),
                                 .ambiente = std::move(ambiente)});
}

// A query line carries its own CNPJ, email, password, hash and environment, independent of any
// header.
std::string Consulta(std::string cnpj, std::string_view hash, std::string ambiente) {
  return apoio::Consulta(hash, {.cnpj = std::move(cnpj),
                                .email = "consulta@farmacia.example",
                                .senha = "segredo",
                                .ambiente = std::move(ambiente)});
}

class Moldura : public ::testing::Test {
 protected:
  apoio::DiretorioTemporario dir_;
};

TEST_F(Moldura, MovementHeader) {
  const auto t = apoio::TraduzTexto(apoio::Arquivo({Cabecalho("01"), "99"}));
  // Dates from the header are reformatted from eight digits into year-month-day, and both
  // containers are written even when empty.
  EXPECT_EQ(t.xml, kDeclaracao +
                       "<mensagemSNGPC xmlns=\"urn:sngpc-schema\"><cabecalho>"
                       "<cnpjEmissor>11222333000181</cnpjEmissor><cpfTransmissor>12345678909</cpfTransmissor>"
                       "<dataInicio>2024-01-01</dataInicio><dataFim>2024-01-31</dataFim></cabecalho>"
                       "<corpo><medicamentos></medicamentos><insumos></insumos></corpo></mensagemSNGPC>");
  EXPECT_EQ(t.dados.CNPJ, "11222333000181");
  EXPECT_EQ(t.dados.Email, "demo@farmacia.example");
  EXPECT_EQ(t.dados.Senha, "senha-ção");  // UTF-8 for the service
  EXPECT_EQ(t.dados.Ambiente, "1");
  // Only a header set the data here, so the query flag stays false.
  EXPECT_FALSE(t.dados.Consulta);
}

// Type 31 gives the inventory root with one date element, data, instead of a start and end pair.
TEST_F(Moldura, InventoryHeader) {
  const auto t = apoio::TraduzTexto(apoio::Arquivo({Cabecalho("31", "2"), "99"}));
  EXPECT_EQ(apoio::SemDeclaracao(t.xml),
            "<mensagemSNGPCInventario xmlns=\"urn:sngpc-schema\"><cabecalho>"
            "<cnpjEmissor>11222333000181</cnpjEmissor><cpfTransmissor>12345678909</cpfTransmissor>"
            "<data>2024-01-01</data></cabecalho>"
            "<corpo><medicamentos></medicamentos><insumos></insumos></corpo></mensagemSNGPCInventario>");
  EXPECT_EQ(t.dados.Ambiente, "2");
}

// Cutting the header at 253 keeps the email but loses the environment, at 43 loses the email too,
// and at 2 leaves only the type, where the start date still comes out as "--".
TEST_F(Moldura, AShortHeaderLeavesFieldsEmpty) {
  const struct {
    int tamanho;
    std::string email, ambiente;
  } casos[] = {{253, "demo@farmacia.example", ""}, {43, "", ""}, {2, "", ""}};
  for (const auto& c : casos) {
    const std::string linha = Cabecalho("01").Texto().substr(0, static_cast<std::size_t>(c.tamanho));
    const auto t = apoio::TraduzTexto(apoio::Arquivo({linha, "99"}));
    EXPECT_EQ(t.dados.Email, c.email) << c.tamanho;
    EXPECT_EQ(t.dados.Ambiente, c.ambiente) << c.tamanho;
    if (c.tamanho == 2) {
      EXPECT_NE(t.xml.find("<dataInicio>--</dataInicio>"), std::string::npos);
    }
  }
}

TEST_F(Moldura, AnEndOnTheFirstLineHasNoCredentials) {
  // Nothing would be sent but a message without credentials.
  EXPECT_THROW(apoio::TraduzTexto("99\r\n"), std::runtime_error);
  // The failure happens whether or not the end record is followed by CRLF.
  EXPECT_THROW(apoio::TraduzTexto("99"), std::runtime_error);
}

TEST_F(Moldura, LinesNoRecordTakesAreSkipped) {
  // Skipped here: an empty line, one- and two-letter unknown types, "9", " 99" with its leading
  // blank, a 03 item with no open entry group, and "1"; the item's registry must not appear.
  const auto t = apoio::TraduzTexto(apoio::Arquivo({"", "X", "XX qualquer coisa", "9", " 99", Cabecalho("01"),
                                                    Linha("03").Em(3, "1234567890123"), "1", "99"}));
  EXPECT_NE(t.xml.find("<medicamentos></medicamentos>"), std::string::npos);
  EXPECT_EQ(t.xml.find("1234567890123"), std::string::npos);
}

TEST_F(Moldura, NothingAfterTheEndIsRead) {
  const auto t =
      apoio::TraduzTexto(apoio::Arquivo({Cabecalho("01"), "99", Cabecalho("01"), "\x01\x02 lixo"}));
  // Reading stops at the first 99, so the second header raises no duplicate-header error, the
  // control bytes raise none, and the root name appears once.
  EXPECT_EQ(t.xml.find("<mensagemSNGPC"), t.xml.rfind("<mensagemSNGPC"));
}

TEST_F(Moldura, AQueryWithoutAHeader) {
  const auto t = apoio::TraduzTexto(
      apoio::Arquivo({Consulta("11222333000181", "0123456789ABCDEF0123456789ABCDEF", "2"), "99"}));
  // A query alone produces the declaration only, with all data taken from the query line.
  EXPECT_EQ(t.xml, kDeclaracao);  // no root: the declaration alone
  EXPECT_TRUE(t.dados.Consulta);
  EXPECT_EQ(t.dados.CNPJ, "11222333000181");
  EXPECT_EQ(t.dados.Email, "consulta@farmacia.example");
  EXPECT_EQ(t.dados.Senha, "segredo");
  EXPECT_EQ(t.dados.HashConsulta, "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(t.dados.Ambiente, "2");
}

// Each line that sets credentials overwrites the previous ones, including an empty environment,
// while the query flag, once set, is not cleared by the header; the root and its header fields
// still come from the header line.
TEST_F(Moldura, TheLastQueryCountsAndTheFlagStays) {
  const auto t = apoio::TraduzTexto(apoio::Arquivo({
      Consulta("11111111111111", "AAAA", "1"),
      Cabecalho("01", "2"),  // overwrites the credentials, not the query flag
      Consulta("22222222222222", "BBBB", ""),
      "99",
  }));
  EXPECT_TRUE(t.dados.Consulta);
  EXPECT_EQ(t.dados.CNPJ, "22222222222222");
  EXPECT_EQ(t.dados.HashConsulta, "BBBB");
  EXPECT_EQ(t.dados.Ambiente, "");
  EXPECT_NE(t.xml.find("<cnpjEmissor>11222333000181</cnpjEmissor>"), std::string::npos);
}

// Turns a thrown exception into its message, or a fixed marker when nothing is thrown, so cases
// compare plain text.
std::string Falha(const std::string& conteudo) {
  try {
    apoio::TraduzTexto(conteudo);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(sem falha)";
}

// The line count reported for an absent end record is the number of lines read; a second header is
// reported at its own line; a control byte is reported by line, position and element, and skipped
// lines such as "XX" still count toward the line number.
TEST_F(Moldura, FailuresSayWhereAndWhy) {
  const struct {
    std::string conteudo;
    std::string mensagem;
  } casos[] = {
      {"", "Arquivo incompleto: o registro final \"99\" não foi encontrado após 0 linhas."},
      {apoio::Arquivo({Cabecalho("01"), "02"}),
       "Arquivo incompleto: o registro final \"99\" não foi encontrado após 2 linhas."},
      {apoio::Arquivo({Cabecalho("01"), "XX", Cabecalho("31"), "99"}),
       "Registro \"31\" na linha 3: o arquivo já tem um registro de cabeçalho e a mensagem admite um só "
       "(elemento mensagemSNGPC)."},
      {apoio::Arquivo({Cabecalho("01").Em(20, "\x01"), "99"}),
       "Caractere de controle (código 1) na linha 1, posição 20, elemento cpfTransmissor: o XML não admite "
       "este caractere."},
      {apoio::Arquivo({"XX", Cabecalho("31").Em(31, "\x1b"), "99"}),
       "Caractere de controle (código 27) na linha 2, posição 31, elemento data: o XML não admite este "
       "caractere."},
  };
  for (const auto& c : casos) EXPECT_EQ(Falha(c.conteudo), c.mensagem);
}

TEST_F(Moldura, ValuesEscapedInIso88591) {
  const auto t = apoio::TraduzTexto(apoio::Arquivo(
      {Linha("01").Em(3, "A&B<C>D").Em(17, Cp1252("é€“x”\t")).Em(17 + 6, "\tz").Ate(40), "99"}));
  // Markup characters in a value are escaped as entities.
  EXPECT_NE(t.xml.find("<cnpjEmissor>A&amp;B&lt;C&gt;D</cnpjEmissor>"), std::string::npos);
  // Latin-1 as bytes, the rest of Windows-1252 as character references; tab inside a value stays.
  EXPECT_NE(t.xml.find("<cpfTransmissor>\xE9&#8364;&#8220;x&#8221;\t\tz</cpfTransmissor>"),
            std::string::npos);

  // Re-parsing with network access disabled shows the output is well formed and decodes back to
  // the original text.
  xmlDocPtr doc =
      xmlReadMemory(t.xml.data(), static_cast<int>(t.xml.size()), nullptr, nullptr, XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr);
  // The root's first child is cabecalho, whose second child is cpfTransmissor.
  xmlChar* cpf = xmlNodeGetContent(xmlDocGetRootElement(doc)->children->children->next);
  // libxml2 returns UTF-8, so the decoded value equals the literal before Cp1252 conversion, with
  // both tabs kept.
  EXPECT_STREQ(reinterpret_cast<const char*>(cpf), "é€“x”\t\tz");
  xmlFree(cpf);
  xmlFreeDoc(doc);
}

// The containers fill in the order of the file, interleaved; each keeps its own order.
TEST_F(Moldura, InterleavedContainers) {
  apoio::GravaArquivo("entrada.txt", apoio::Arquivo({Cabecalho("01"), "99"}));
  traducao::TLeitor leitor("entrada.txt");
  traducao::TMensagem mensagem("m.tmp");
  {
    traducao::TMontagemMensagem montagem(mensagem, leitor);
    // The reader must be advanced onto its first line before the assembly uses it.
    leitor.Avanca();
    // Neither container exists until CriaRaiz creates the root, so asking for one throws.
    EXPECT_THROW(montagem.Medicamentos(), std::runtime_error);
    EXPECT_THROW(montagem.Insumos(), std::runtime_error);
    // The cabecalho element comes out empty in this assembly.
    montagem.CriaRaiz("mensagemSNGPC", {}, {"dataFim", 36, 8, traducao::TRegra::Data});
    for (int i = 0; i < 3; ++i) {
      montagem.Medicamentos().Texto({"m", 1, 1}, 1, std::to_string(i));
      montagem.Insumos().Texto({"i", 1, 1}, 1, std::to_string(i));
    }
    // Conclui closes the open elements before the assembly goes out of scope.
    montagem.Conclui();
  }
  // Salva writes the finished message under its final name.
  mensagem.Salva("m.xml");
  EXPECT_EQ(apoio::SemDeclaracao(apoio::LeArquivo("m.xml")),
            "<mensagemSNGPC xmlns=\"urn:sngpc-schema\"><cabecalho></cabecalho><corpo><medicamentos>"
            "<m>0</m><m>1</m><m>2</m></medicamentos><insumos><i>0</i><i>1</i><i>2</i></insumos></corpo>"
            "</mensagemSNGPC>");
}

// Every record the dispatch takes into a container needs the header's root
// first, even when a header comes later; the failure names the line and type.
TEST_F(Moldura, AMovementBeforeTheHeaderFailsSayingItsLineAndType) {
  // Each movement type taken into a container, with 32 and 33 paired with the inventory header 31.
  const struct {
    const char* tipo;
    const char* cabecalho;  // the header that comes too late
  } casos[] = {
      {"02", "01"}, {"04", "01"}, {"06", "01"}, {"08", "01"}, {"09", "01"}, {"11", "01"}, {"13", "01"},
      {"15", "01"}, {"16", "01"}, {"17", "01"}, {"19", "01"}, {"21", "01"}, {"32", "31"}, {"33", "31"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tipo);
    try {
      apoio::TraduzTexto(apoio::Arquivo({"XX", Linha(c.tipo).Em(3, "1"), Cabecalho(c.cabecalho), "99"}));
      // Reached only when no runtime_error is thrown.
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "Registro \"" + std::string(c.tipo) +
                                           "\" na linha 2 antes do registro de cabeçalho (01 ou 31): o "
                                           "movimento não tem onde ser incluído.");
    }
  }
}

// TMensagem creates its temporary file on construction and removes it on destruction when Salva
// was never called.
TEST_F(Moldura, AnUnsavedDocumentLeavesNoFile) {
  {
    traducao::TMensagem mensagem("m.tmp");
    EXPECT_TRUE(std::filesystem::exists("m.tmp"));
  }
  EXPECT_FALSE(std::filesystem::exists("m.tmp"));
}

}  // namespace

namespace {

TEST_F(Moldura, TheQueryExample) {
  // Reads the query example that ships with the program and expects the same query-only output as
  // a hand-built query line.
  const auto t = apoio::TraduzTexto(apoio::LeArquivo(std::string(TRAMALDO_EXAMPLES_DIR) + "/consulta.txt"));
  EXPECT_EQ(t.xml, kDeclaracao);
  EXPECT_TRUE(t.dados.Consulta);
  EXPECT_EQ(t.dados.Email, "demo@farmacia.example");
  EXPECT_EQ(t.dados.Senha, "demo123");
  EXPECT_EQ(t.dados.CNPJ, "11222333000181");
  EXPECT_EQ(t.dados.HashConsulta, "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(t.dados.Ambiente, "1");
}

}  // namespace

// The status file and the checker rely on hearing of every line the loop passes over.
TEST_F(Moldura, TheObserverHearsEachSkippedLine) {
  // Only LinhaIgnorada is overridden, so every other notification is left to the base class.
  struct Ouvinte : traducao::TObservador {
    std::vector<std::pair<long, std::string>> puladas;
    void LinhaIgnorada(long linha, std::string_view tipo) override { puladas.emplace_back(linha, tipo); }
  } ouvinte;
  apoio::GravaArquivo("entrada.txt",
                      apoio::Arquivo({Cabecalho("01"), "6 grupo digitado errado", "07fora do grupo", "", "04",
                                      "05", "99", "xx depois do fim"}));
  traducao::TMensagem mensagem("mensagem.tmp");
  DadosTransmissao dados;
  traducao::Traduz("entrada.txt", mensagem, dados, &ouvinte);
  // The type reported is the line's first two characters, "6 " for the mistyped group; 07 outside
  // a group and the empty line are reported too, while 04 and 05 are taken and the line after 99
  // is never heard of.
  const std::vector<std::pair<long, std::string>> esperado = {{2, "6 "}, {3, "07"}, {4, ""}};
  EXPECT_EQ(ouvinte.puladas, esperado);
}

// A group's date is written after its items but comes from the group's own line.
TEST_F(Moldura, TheObserverHearsWhichLineEachElementComesFrom) {
  struct Ouvinte : traducao::TObservador {
    std::vector<std::pair<long, std::string>> elementos;
    void ElementoDeCampo(long linha, const traducao::TCampo& c) override {
      elementos.emplace_back(linha, c.elemento);
    }
  } ouvinte;
  apoio::GravaArquivo("entrada.txt",
                      apoio::Arquivo({Cabecalho("01"), Linha("02").Em(3, "123").Em(49, "20240105"),
                                      Linha("03").Em(3, "1234567890123"), "99"}));
  traducao::TMensagem mensagem("mensagem.tmp");
  DadosTransmissao dados;
  traducao::Traduz("entrada.txt", mensagem, dados, &ouvinte);
  // Four header elements, five invoice fields, five item fields counting the therapeutic class,
  // and one receipt date, fifteen in all.
  ASSERT_EQ(ouvinte.elementos.size(), 4u + 5u + 5u + 1u);
  EXPECT_EQ(ouvinte.elementos.front(), std::make_pair(1L, std::string("cnpjEmissor")));
  EXPECT_EQ(ouvinte.elementos[4], std::make_pair(2L, std::string("numeroNotaFiscal")));
  EXPECT_EQ(ouvinte.elementos[10], std::make_pair(3L, std::string("registroMSMedicamento")));
  EXPECT_EQ(ouvinte.elementos.back(), std::make_pair(2L, std::string("dataRecebimentoMedicamento")));
}
