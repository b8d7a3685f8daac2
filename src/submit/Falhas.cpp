/*
 * Turns the platform's transport, XML and compression failures into the Portuguese sentences the
 * program reports, and maps the phase of a transport failure to the stage name of the status
 * record. Each function switches on the failure's reason and falls back to the failure's own text
 * for the reasons it does not reword.
 */
#include "submit/Falhas.h"

#include "platform/Http.h"
#include "platform/Xml.h"
#include "platform/ZipContinuo.h"

namespace submissao {

std::string DescreveTransporte(const plataforma::ETransporte& e, std::size_t limiteResposta) {
  switch (e.Motivo()) {
    case plataforma::ETransporte::Tipo::RespostaGrandeDemais:
      // Bytes to whole MiB, rounded down: 10485760 gives 10, and a cap under 1 MiB shows 0.
      return "A resposta do servidor excede o limite de " + std::to_string(limiteResposta >> 20) + " MiB.";
    case plataforma::ETransporte::Tipo::CorpoIncompleto:
      return "O corpo do pedido terminou antes do tamanho anunciado.";
    case plataforma::ETransporte::Tipo::Falha:
      break;
  }
  // A plain failure keeps the transport's own words.
  return e.what();
}

std::string DescreveTransporte(const plataforma::ETransporte& e, std::size_t limiteResposta,
                               long prazoSegundos) {
  const std::string causa = DescreveTransporte(e, limiteResposta);
  // Without an expired deadline this is the same as the two-argument form.
  if (!e.PrazoEsgotado()) return causa;
  return "O prazo total de " + std::to_string(prazoSegundos) +
         " segundos para a chamada ao serviço se esgotou (" + causa + ")";
}

std::string EtapaDaFalha(const plataforma::ETransporte& e) {
  switch (e.Fase()) {
    case plataforma::TFaseHttp::Conexao:
      return "conexao";
    case plataforma::TFaseHttp::Envio:
      return "envio";
    case plataforma::TFaseHttp::Resposta:
      break;
  }
  // Resposta, and any phase not listed, is reported as "resposta".
  return "resposta";
}

std::string DescreveXml(const plataforma::EXml& e) {
  using Motivo = plataforma::EXml::Motivo;
  switch (e.Qual()) {
    case Motivo::GrandeDemais:
      return "Documento XML grande demais.";
    case Motivo::Doctype:
      return "Documento XML com declaração DOCTYPE não é aceito.";
    case Motivo::MalFormado:
      break;
    case Motivo::SemLeitor:
      // libxml2's own words for bytes it cannot start on.
      return "Document is empty";
  }
  // For malformed input the parser's own text is used; a generic sentence replaces it only when it
  // is empty.
  return e.TextoParser().empty() ? "Documento XML inválido." : e.TextoParser();
}

std::string DescreveCompactacao(const plataforma::ECompactacao& e) {
  using Motivo = plataforma::ECompactacao::Motivo;
  switch (e.Qual()) {
    case Motivo::Inicio:
      return "Não foi possível iniciar o compactador (zlib).";
    case Motivo::Compressor:
      return "Falha do compactador (zlib).";
    case Motivo::LimiteZip32:
      return "Não foi possível criar o arquivo compactado \"" + e.Caminho() +
             "\": o conteúdo passa de 4 GiB, o limite do formato ZIP sem a extensão ZIP64.";
    case Motivo::OrigemMudou:
      return "O arquivo \"" + e.Caminho() + "\" mudou enquanto era compactado.";
    case Motivo::Linha:
      // The archive's name is still a temporary one: the system's reason says more.
      return std::string(
                 "Não foi possível iniciar a compactação: o sistema não criou a linha de execução "
                 "do compactador.") +
             (e.TextoBiblioteca().empty() ? "" : " " + e.TextoBiblioteca());
  }
  // Reached for any reason not listed above, which keeps the exception's own text.
  return e.what();
}

}  // namespace submissao
