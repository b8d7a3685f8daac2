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

TEST(PoliticaXml, DocumentoRecusaDoctype) {
  for (const std::string& xml : kDoctypes) {
    SCOPED_TRACE(xml);
    try {
      plataforma::DocumentoXml doc(xml);
      FAIL() << "aceito";
    } catch (const plataforma::ErroXml& e) {
      EXPECT_STREQ(e.what(), "Documento XML com declaração DOCTYPE não é aceito.");
    }
  }
  const plataforma::DocumentoXml doc("<?xml version=\"1.0\"?>\n<a>&amp;</a>");
  ASSERT_TRUE(doc.Raiz());
  EXPECT_EQ(doc.Raiz()->Texto(), "&");
}

TEST(PoliticaXml, LeitorRecusaDoctype) {
  for (const std::string& xml : kDoctypes) {
    SCOPED_TRACE(xml);
    plataforma::LeitorXml leitor(xml);
    EXPECT_THROW(
        {
          while (leitor.Avanca()) {
          }
        },
        plataforma::ErroXml);
  }
  plataforma::LeitorXml leitor("<a>&amp;</a>");
  ASSERT_TRUE(leitor.Avanca());
  ASSERT_TRUE(leitor.Avanca());
  EXPECT_EQ(leitor.Valor(), "&");
}

// A malformed document gives the parser's own message, trimmed of its line break.
TEST(PoliticaXml, MensagemDoParserAparada) {
  try {
    plataforma::DocumentoXml doc("<a>");
    FAIL() << "aceito";
  } catch (const plataforma::ErroXml& e) {
    const std::string mensagem = e.what();
    ASSERT_FALSE(mensagem.empty());
    EXPECT_NE(mensagem.back(), '\n');
    EXPECT_NE(mensagem.front(), ' ');
  }
}

}  // namespace
