/*
 * Turns a caught exception into the Portuguese sentence of the result file. Compression and XML
 * failures are worded by the submission layer, and a digest failure gets a fixed sentence. A file
 * failure is built from its operation and its path, and any other exception gives its own what()
 * text.
 */
#include "app/Falhas.h"

#include "platform/Arquivos.h"
#include "platform/Resumo.h"
#include "platform/Xml.h"
#include "platform/ZipContinuo.h"
#include "submit/Falhas.h"

namespace aplicacao {

std::string DescreveFalha(const std::exception& e) {
  // The casts are tried in this order, so an exception that matches more than one of these types
  // gets the first wording.
  if (const auto* zip = dynamic_cast<const plataforma::ECompactacao*>(&e))
    return submissao::DescreveCompactacao(*zip);
  if (const auto* xml = dynamic_cast<const plataforma::EXml*>(&e)) return submissao::DescreveXml(*xml);
  if (dynamic_cast<const plataforma::EResumo*>(&e)) return "MD5 indisponível.";
  const auto* falha = dynamic_cast<const plataforma::EArquivo*>(&e);
  if (!falha) return e.what();
  // An empty path means there is no name to show, so the sentence speaks of a temporary file.
  const std::string arquivo =
      falha->Caminho().empty() ? "um arquivo temporário" : "o arquivo \"" + falha->Caminho() + "\"";
  std::string frase;
  switch (falha->Operacao()) {
    case plataforma::TOperacaoArquivo::Abrir:
      frase = "Não foi possível abrir " + arquivo + ".";
      break;
    case plataforma::TOperacaoArquivo::Ler:
      frase = "Erro ao ler " + arquivo + ".";
      break;
    case plataforma::TOperacaoArquivo::Gravar:
      frase = "Não foi possível gravar " + arquivo + ".";
      break;
    case plataforma::TOperacaoArquivo::Apagar:
      frase = "Não foi possível apagar " + arquivo + ".";
      break;
    case plataforma::TOperacaoArquivo::CriarTemporario:
      frase = "Não foi possível criar um arquivo temporário.";
      break;
    case plataforma::TOperacaoArquivo::Compactar:
      frase = "Não foi possível criar o arquivo compactado \"" + falha->Caminho() + "\".";
      break;
  }
  // The system's or library's text, when there is one, follows the sentence after a space.
  return falha->TextoSistema().empty() ? frase : frase + " " + falha->TextoSistema();
}

}  // namespace aplicacao
