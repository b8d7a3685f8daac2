// Streamed schema validation: which element each error is about, includes kept
// to the schema's folder, and files that are not what they should be.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ValidacaoXml.h"
#include "support/Apoio.h"

namespace {

namespace fs = std::filesystem;

// An included schema whose digitos type allows exactly three digits, so a value such as "12x"
// breaks its pattern facet.
constexpr const char* kTipos = R"(<?xml version="1.0"?>
<schema xmlns="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:t" xmlns:t="urn:t" elementFormDefault="qualified">
  <simpleType name="digitos"><restriction base="string"><pattern value="\d{3}"/></restriction></simpleType>
</schema>)";

// `inclusao` goes verbatim into schemaLocation, so tests can point the include anywhere. The root
// allows one or more grupo elements, each needing an a and then a b.
std::string Principal(const std::string& inclusao) {
  return R"(<?xml version="1.0"?>
<schema xmlns="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:t" xmlns:t="urn:t" elementFormDefault="qualified">
  <include schemaLocation=")" +
         inclusao + R"("/>
  <element name="raiz"><complexType><sequence>
    <element name="grupo" maxOccurs="unbounded"><complexType><sequence>
      <element name="a" type="t:digitos"/><element name="b" type="t:digitos"/>
    </sequence></complexType></element>
  </sequence></complexType></element>
</schema>)";
}

// One report from the validator; `documento` is empty for schema errors and holds the fault for
// problems with the document itself.
struct Queixa {
  long ordinal;
  std::string nome, mensagem;
  std::optional<plataforma::TReceptorValidacao::Falha> documento;  // not a schema error
};

// Records every callback; the open and close counts let tests check that element events keep
// streaming past errors.
struct Coleta : plataforma::TReceptorValidacao {
  std::vector<Queixa> erros;
  long abertos = 0, fechados = 0;
  void Abre(long, std::string_view) override { ++abertos; }
  void Fecha(long) override { ++fechados; }
  void Erro(long ordinal, std::string_view nome, std::string_view mensagem) override {
    erros.push_back({ordinal, std::string(nome), std::string(mensagem), std::nullopt});
  }
  void Documento(Falha falha, long ordinal, std::string_view nome, std::string_view mensagem) override {
    erros.push_back({ordinal, std::string(nome), std::string(mensagem), falha});
  }
};

class Validacao : public ::testing::Test {
 protected:
  // principal.xsd names tipos.xsd without a folder, so the include resolves next to it.
  void SetUp() override {
    fs::create_directory("xsd");
    apoio::GravaArquivo("xsd/tipos.xsd", kTipos);
    apoio::GravaArquivo("xsd/principal.xsd", Principal("tipos.xsd"));
  }
  // The schema is compiled again for each call, and the result is checked against `esperado`
  // before the collector is returned for inspection.
  Coleta Valida(const std::string& xml, bool esperado) {
    apoio::GravaArquivo("doc.xml", xml);
    plataforma::TEsquemaXml esquema("xsd/principal.xsd");
    Coleta c;
    EXPECT_EQ(esquema.Valida("doc.xml", c), esperado);
    return c;
  }
  apoio::DiretorioTemporario dir_;
};

TEST_F(Validacao, ErrorsSayWhichElementTheyBelongTo) {
  // Elements in document order: raiz 1, grupo 2, a 3, b 4, grupo 5, a 6, b 7.
  const auto c = Valida(
      "<raiz xmlns=\"urn:t\"><grupo><a>123</a><b>12x</b></grupo><grupo><a>456</a></grupo></raiz>", false);
  // Two problems: the first b breaks the pattern, and the second grupo has no b.
  ASSERT_EQ(c.erros.size(), 2u);
  EXPECT_EQ(c.erros[0].ordinal, 4);
  EXPECT_EQ(c.erros[0].nome, "b");
  EXPECT_NE(c.erros[0].mensagem.find("pattern"), std::string::npos) << c.erros[0].mensagem;
  // A missing child is found at the end of its parent.
  EXPECT_EQ(c.erros[1].ordinal, 5);
  EXPECT_EQ(c.erros[1].nome, "grupo");
  // The document has six elements, since the second grupo has no b; each is opened and closed once
  // even though validation fails.
  EXPECT_EQ(c.abertos, 6);
  EXPECT_EQ(c.fechados, 6);
}

TEST_F(Validacao, AValidDocument) {
  const auto c = Valida("<raiz xmlns=\"urn:t\"><grupo><a>123</a><b>456</b></grupo></raiz>", true);
  EXPECT_TRUE(c.erros.empty());
}

// The document's own faults are told apart from the schema's, for the caller to word.
TEST_F(Validacao, MalformedOrWithADtd) {
  using Falha = plataforma::TReceptorValidacao::Falha;
  // A truncated document, an empty one, and a DTD whose entity would expand to valid content,
  // which is still refused as Doctype.
  const struct {
    std::string xml;
    Falha falha;
  } casos[] = {
      {"<raiz xmlns=\"urn:t\"><grupo><a>123</a>", Falha::MalFormado},
      {"", Falha::MalFormado},
      {"<!DOCTYPE raiz [<!ENTITY e \"123\">]><raiz xmlns=\"urn:t\"><grupo><a>&e;</a><b>456</b>"
       "</grupo></raiz>",
       Falha::Doctype},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.xml);
    const auto c = Valida(caso.xml, false);
    // The document fault is expected as the last report, whatever schema errors came before it.
    ASSERT_FALSE(c.erros.empty());
    EXPECT_EQ(c.erros.back().documento, caso.falha);
    // Only a malformed document must carry the parser's text.
    if (caso.falha == Falha::MalFormado) {
      EXPECT_FALSE(c.erros.back().mensagem.empty());
    }
  }
}

// Includes come from the schema's own folder only; nothing from elsewhere or
// from the network.
TEST_F(Validacao, IncludesOnlyFromTheSchemasFolder) {
  fs::create_directory("fora");
  apoio::GravaArquivo("fora/tipos.xsd", kTipos);
  // A parent-folder escape, a network URL and an absolute path; each must make compilation throw
  // EEsquema. fora/tipos.xsd is a real valid copy, so a refusal of the first path is not caused by
  // a missing file.
  for (const char* inclusao : {"../fora/tipos.xsd", "http://127.0.0.1:1/tipos.xsd", "/etc/passwd"}) {
    SCOPED_TRACE(inclusao);
    apoio::GravaArquivo("xsd/outro.xsd", Principal(inclusao));
    EXPECT_THROW(plataforma::TEsquemaXml("xsd/outro.xsd"), plataforma::EEsquema);
  }
  // The unchanged schema still compiles, so the failures above come from the include location
  // alone.
  EXPECT_NO_THROW(plataforma::TEsquemaXml("xsd/principal.xsd"));
}

TEST_F(Validacao, IncludesFromAFolderWithAccentsBlanksOrPercentSigns) {
  // The library names an include by an escaped URL; the file is found by its name.
  for (const char* pasta : {"Farm\xC3\xA1\x63ia S\xC3\xA3o Jo\xC3\xA3o", "esquema 100%", "a%20b"}) {
    SCOPED_TRACE(pasta);
    const std::string utf8 = pasta;
    // Building from a u8string makes the path UTF-8 on every platform, not the narrow code page
    // Windows would assume.
    const fs::path caminho(std::u8string(utf8.begin(), utf8.end()));
    fs::create_directory(caminho);
    apoio::GravaArquivo(caminho / "tipos.xsd", kTipos);
    apoio::GravaArquivo(caminho / "principal.xsd", Principal("tipos.xsd"));
    try {
      plataforma::TEsquemaXml esquema(utf8 + "/principal.xsd");
      apoio::GravaArquivo("doc.xml", R"(<raiz xmlns="urn:t"><grupo><a>123</a><b>456</b></grupo></raiz>)");
      Coleta c;
      EXPECT_TRUE(esquema.Valida("doc.xml", c));
    } catch (const plataforma::EEsquema& e) {
      // Reporting the failure with the first library message instead of letting it escape keeps
      // the remaining folders running.
      ADD_FAILURE() << e.what() << (e.Mensagens().empty() ? "" : ": " + e.Mensagens().front());
    }
  }
}

// What the caller needs to word the failure: which case, the path as given,
// and the system's or the library's own words.
TEST_F(Validacao, ASchemaThatCannotBeReadCarriesTheFacts) {
  using Motivo = plataforma::EEsquema::Motivo;
  // An element with no name makes this schema fail to compile.
  apoio::GravaArquivo("xsd/quebrado.xsd",
                      "<schema xmlns=\"http://www.w3.org/2001/XMLSchema\"><element/></schema>");
  const struct {
    const char* caminho;
    Motivo motivo;
  } casos[] = {
      {"xsd/nao-existe.xsd", Motivo::Abertura},
      {"xsd", Motivo::NaoArquivo},
      {"xsd/quebrado.xsd", Motivo::Compilacao},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caminho);
    try {
      plataforma::TEsquemaXml esquema(c.caminho);
      ADD_FAILURE() << "compiled";
    } catch (const plataforma::EEsquema& e) {
      EXPECT_EQ(e.Qual(), c.motivo);
      EXPECT_EQ(e.Caminho(), c.caminho);
      // An open failure must carry the system's error code and text.
      if (c.motivo == Motivo::Abertura) {
        EXPECT_NE(e.Codigo(), 0);
        EXPECT_FALSE(e.TextoSistema().empty());
      }
      if (c.motivo == Motivo::Compilacao) {
        ASSERT_FALSE(e.Mensagens().empty());
        for (const std::string& m : e.Mensagens()) {
          EXPECT_FALSE(m.empty());
          // Each library message must come without its trailing line break.
          EXPECT_NE(m.back(), '\n');
        }
      } else {
        EXPECT_TRUE(e.Mensagens().empty());
      }
    }
  }
}

TEST_F(Validacao, AFileThatDoesNotExist) {
  plataforma::TEsquemaXml esquema("xsd/principal.xsd");
  Coleta c;
  // A missing document throws std::runtime_error instead of being reported through Documento.
  EXPECT_THROW(esquema.Valida("nao-existe.xml", c), std::runtime_error);
}

}  // namespace
