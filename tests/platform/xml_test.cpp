#include <gtest/gtest.h>

#include <string>

#include "platform/Xml.h"

namespace {

// Both readers of outside XML refuse a DOCTYPE in any form, before anything it
// declares is used; without one the same document reads.
const std::string kDoctypes[] = {
    "<!DOCTYPE a><a/>",
    "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
    "<!DOCTYPE a SYSTEM \"http://127.0.0.1:9/a.dtd\"><a/>",
    "<?xml version=\"1.0\"?>\n<!DOCTYPE a PUBLIC \"-//x//y\" \"a.dtd\"><a/>",
    // Entities nested ten deep: a billion copies if they were ever expanded.
    "<!DOCTYPE a [<!ENTITY e0 \"lol\"><!ENTITY e1 \"&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;&e0;\">"
    "<!ENTITY e2 \"&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;&e1;\"><!ENTITY e3 "
    "\"&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;&e2;\">"
    "<!ENTITY e4 \"&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;&e3;\"><!ENTITY e5 "
    "\"&e4;&e4;&e4;&e4;&e4;&e4;&e4;&e4;&e4;&e4;\">"
    "<!ENTITY e6 \"&e5;&e5;&e5;&e5;&e5;&e5;&e5;&e5;&e5;&e5;\"><!ENTITY e7 "
    "\"&e6;&e6;&e6;&e6;&e6;&e6;&e6;&e6;&e6;&e6;\">"
    "<!ENTITY e8 \"&e7;&e7;&e7;&e7;&e7;&e7;&e7;&e7;&e7;&e7;\"><!ENTITY e9 "
    "\"&e8;&e8;&e8;&e8;&e8;&e8;&e8;&e8;&e8;&e8;\">"
    "]><a>&e9;</a>",
    // Refused even where the rest is not well-formed.
    "<!DOCTYPE a><a>",
};

TEST(PoliticaXml, TheDocumentRefusesADoctype) {
  for (const std::string& xml : kDoctypes) {
    SCOPED_TRACE(xml);
    try {
      plataforma::TDocumentoXml doc(xml);
      FAIL() << "aceito";
    } catch (const plataforma::EXml& e) {
      EXPECT_EQ(e.Qual(), plataforma::EXml::Motivo::Doctype);
    }
  }
  const plataforma::TDocumentoXml doc("<?xml version=\"1.0\"?>\n<a>&amp;</a>");
  ASSERT_TRUE(doc.Raiz());
  EXPECT_EQ(doc.Raiz()->Texto(), "&");
}

TEST(PoliticaXml, TheReaderRefusesADoctype) {
  for (const std::string& xml : kDoctypes) {
    SCOPED_TRACE(xml);
    plataforma::TLeitorXml leitor(xml);
    EXPECT_THROW(
        {
          try {
            while (leitor.Avanca()) {
            }
          } catch (const plataforma::EXml& e) {
            EXPECT_EQ(e.Qual(), plataforma::EXml::Motivo::Doctype);
            throw;
          }
        },
        plataforma::EXml);
  }
  plataforma::TLeitorXml leitor("<a>&amp;</a>");
  ASSERT_TRUE(leitor.Avanca());
  ASSERT_TRUE(leitor.Avanca());
  EXPECT_EQ(leitor.Valor(), "&");
}

// A malformed document gives the parser's own message, trimmed of its line
// break, through both readers.
TEST(PoliticaXml, TheParsersMessageIsTrimmed) {
  const struct {
    const char* xml;
    const char* mensagem;  // empty: any the parser gives
  } casos[] = {
      {"<a>", ""},
      {"<a><b></a>", ""},
      {"", "Document is empty"},
      {"<x:a/>", "Namespace prefix x on a is not defined"},
  };
  const auto confere = [](const plataforma::EXml& e, const std::string& esperada) {
    EXPECT_EQ(e.Qual(), plataforma::EXml::Motivo::MalFormado);
    const std::string& mensagem = e.TextoParser();
    ASSERT_FALSE(mensagem.empty());
    EXPECT_NE(mensagem.back(), '\n');
    EXPECT_NE(mensagem.front(), ' ');
    if (!esperada.empty()) {
      EXPECT_EQ(mensagem, esperada);
    }
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.xml);
    try {
      plataforma::TDocumentoXml doc(c.xml);
      ADD_FAILURE() << "TDocumentoXml accepted it";
    } catch (const plataforma::EXml& e) {
      confere(e, c.mensagem);
    }
    try {
      plataforma::TLeitorXml leitor(c.xml);
      while (leitor.Avanca()) {
      }
      ADD_FAILURE() << "LeitorXml aceitou";
    } catch (const plataforma::EXml& e) {
      confere(e, c.mensagem);
    }
  }
}

}  // namespace
