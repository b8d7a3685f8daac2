/*
 * Tests the functions that turn the platform's failure objects into the sentences the program
 * shows, most of them in Portuguese. Each transport, XML or compression error carries a kind and a
 * code, and may carry the library's own text. DescreveTransporte, DescreveXml and
 * DescreveCompactacao use the kind to either pass that text through or replace it with a fixed
 * sentence. EtapaDaFalha maps the HTTP phase of a failure to a stage name.
 */
#include "submit/Falhas.h"

#include <gtest/gtest.h>

#include "platform/Http.h"
#include "platform/Xml.h"
#include "platform/ZipContinuo.h"

namespace {

using plataforma::ECompactacao;
using plataforma::ETransporte;
using plataforma::EXml;

// The platform gives facts; the sentence is the program's, the same on every system.
TEST(FrasesDeFalha, TransportFailures) {
  // A plain failure passes the library's text through. An oversized answer gets a fixed sentence
  // whatever its code (63 or 0) or text.
  const struct {
    ETransporte erro;
    const char* frase;
  } casos[] = {
      {{ETransporte::Tipo::Falha, 7, "Couldn't connect to server"}, "Couldn't connect to server"},
      {{ETransporte::Tipo::RespostaGrandeDemais, 63, "Maximum file size exceeded",
        plataforma::TFaseHttp::Resposta, true},
       "A resposta do servidor excede o limite de 64 MiB."},
      {{ETransporte::Tipo::RespostaGrandeDemais, 0, "answer over 67108864 bytes"},
       "A resposta do servidor excede o limite de 64 MiB."},
      {{ETransporte::Tipo::CorpoIncompleto, 0, "request body ended early"},
       "O corpo do pedido terminou antes do tamanho anunciado."},
  };
  // 64 << 20 is 67,108,864 bytes, shown as 64 MiB.
  for (const auto& c : casos)
    EXPECT_EQ(submissao::DescreveTransporte(c.erro, std::size_t{64} << 20), c.frase);
  // With 3u << 20 the sentence says 3 MiB, so the figure comes from the limit argument and not
  // from the error.
  EXPECT_EQ(submissao::DescreveTransporte({ETransporte::Tipo::RespostaGrandeDemais, 0, ""}, 3u << 20),
            "A resposta do servidor excede o limite de 3 MiB.");
}

// The deadline wraps whatever stopped the call; the stage follows the phase.
TEST(FrasesDeFalha, ADeadlineWrapsTheCauseAndThePhaseNamesTheStage) {
  // Only this error, built with the two extra flags, gets the deadline sentence. The 1800 passed
  // as the third argument appears as the seconds, and the library's text follows in parentheses.
  // The refused connection below has default flags, so its text passes through unchanged.
  const ETransporte esgotado(ETransporte::Tipo::Falha, 28, "Operation timed out",
                             plataforma::TFaseHttp::Resposta, true, true);
  EXPECT_EQ(submissao::DescreveTransporte(esgotado, 1u << 20, 1800),
            "O prazo total de 1800 segundos para a chamada ao serviço se esgotou (Operation timed out)");
  const ETransporte recusado(ETransporte::Tipo::Falha, 7, "Couldn't connect to server");
  EXPECT_EQ(submissao::DescreveTransporte(recusado, 1u << 20, 1800), "Couldn't connect to server");
  const struct {
    plataforma::TFaseHttp fase;
    const char* etapa;
  } fases[] = {{plataforma::TFaseHttp::Conexao, "conexao"},
               {plataforma::TFaseHttp::Envio, "envio"},
               {plataforma::TFaseHttp::Resposta, "resposta"}};
  // Each of the three phases maps to its own lower-case stage name.
  for (const auto& f : fases)
    EXPECT_EQ(submissao::EtapaDaFalha(ETransporte(ETransporte::Tipo::Falha, 1, "x", f.fase)), f.etapa);
}

TEST(FrasesDeFalha, XmlFailures) {
  const struct {
    EXml erro;
    const char* frase;
  } casos[] = {
      {{EXml::Motivo::GrandeDemais, ""}, "Documento XML grande demais."},
      {{EXml::Motivo::Doctype, ""}, "Documento XML com declaração DOCTYPE não é aceito."},
      {{EXml::Motivo::MalFormado, "Document is empty"}, "Document is empty"},
      {{EXml::Motivo::MalFormado, "Namespace prefix x on a is not defined"},
       "Namespace prefix x on a is not defined"},
      {{EXml::Motivo::MalFormado, ""}, "Documento XML inválido."},
      {{EXml::Motivo::SemLeitor, ""}, "Document is empty"},
  };
  // A malformed document keeps the library's text when there is one and falls back to a fixed
  // sentence when it is empty. Size and DOCTYPE always get fixed sentences. A missing reader reads
  // like an empty document.
  for (const auto& c : casos) EXPECT_EQ(submissao::DescreveXml(c.erro), c.frase);
}

TEST(FrasesDeFalha, CompressionFailures) {
  const struct {
    ECompactacao erro;
    const char* frase;
  } casos[] = {
      {{ECompactacao::Motivo::Inicio, "envio.zip", -2, "stream error"},
       "Não foi possível iniciar o compactador (zlib)."},
      {{ECompactacao::Motivo::Compressor, "envio.zip", -2, "stream error"}, "Falha do compactador (zlib)."},
      {{ECompactacao::Motivo::LimiteZip32, "pasta/envio.zip", 0, ""},
       "Não foi possível criar o arquivo compactado \"pasta/envio.zip\": o conteúdo passa de 4 GiB, o limite "
       "do "
       "formato ZIP sem a extensão ZIP64."},
      {{ECompactacao::Motivo::OrigemMudou, "envio.xml", 0, ""},
       "O arquivo \"envio.xml\" mudou enquanto era compactado."},
      {{ECompactacao::Motivo::Linha, "envio.zip.tmp-77-0123abcd", 11, "Resource temporarily unavailable"},
       "Não foi possível iniciar a compactação: o sistema não criou a linha de execução do compactador. "
       "Resource temporarily unavailable"},
  };
  // Failures to start and compressor failures drop zlib's code and text. The size limit and a
  // changed source quote the file's name. A thread failure appends the system's text.
  for (const auto& c : casos) EXPECT_EQ(submissao::DescreveCompactacao(c.erro), c.frase);
}

}  // namespace
