#include "app/Falhas.h"

#include "platform/Arquivos.h"
#include "platform/Resumo.h"
#include "platform/Xml.h"
#include "platform/ZipContinuo.h"
#include "submit/Falhas.h"

std::string DescreveFalha(const std::exception& e) {
  if (const auto* zip = dynamic_cast<const plataforma::ErroCompactacao*>(&e))
    return submissao::DescreveCompactacao(*zip);
  if (const auto* xml = dynamic_cast<const plataforma::ErroXml*>(&e)) return submissao::DescreveXml(*xml);
  if (dynamic_cast<const plataforma::ErroResumo*>(&e)) return "MD5 indisponível.";
  const auto* falha = dynamic_cast<const plataforma::ErroArquivo*>(&e);
  if (!falha) return e.what();
  const std::string arquivo =
      falha->Caminho().empty() ? "um arquivo temporário" : "o arquivo \"" + falha->Caminho() + "\"";
  std::string frase;
  switch (falha->Operacao()) {
    case plataforma::OperacaoArquivo::Abrir:
      frase = "Não foi possível abrir " + arquivo + ".";
      break;
    case plataforma::OperacaoArquivo::Ler:
      frase = "Erro ao ler " + arquivo + ".";
      break;
    case plataforma::OperacaoArquivo::Gravar:
      frase = "Não foi possível gravar " + arquivo + ".";
      break;
    case plataforma::OperacaoArquivo::Apagar:
      frase = "Não foi possível apagar " + arquivo + ".";
      break;
    case plataforma::OperacaoArquivo::CriarTemporario:
      frase = "Não foi possível criar um arquivo temporário.";
      break;
    case plataforma::OperacaoArquivo::Compactar:
      frase = "Não foi possível criar o arquivo compactado \"" + falha->Caminho() + "\".";
      break;
  }
  return falha->TextoSistema().empty() ? frase : frase + " " + falha->TextoSistema();
}
