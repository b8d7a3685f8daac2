#include "submit/Pacote.h"

#include <stdexcept>

#include "platform/Arquivos.h"
#include "platform/Compactacao.h"
#include "platform/Resumo.h"

namespace submissao {
namespace {

constexpr const char* kArquivoXml = "envio.xml";
constexpr const char* kArquivoZip = "envio.zip";

}  // namespace

std::string CalculaHashArquivo(const std::string& caminho) {
  return plataforma::Md5HexArquivo(caminho);
}

TPacote EmpacotaMensagem(traducao::TMensagem& mensagem, const std::string& segundoArgumento) {
  mensagem.Salva(kArquivoXml);
  if (!segundoArgumento.empty()) plataforma::CopiaArquivo(kArquivoXml, segundoArgumento + ".XML");

  // An old archive left in place would be sent in place of the new message.
  const long erro = plataforma::ApagaArquivo(kArquivoZip) ? 0 : plataforma::UltimoErroSistema();
  if (plataforma::ArquivoExiste(kArquivoZip))
    throw std::runtime_error(std::string("Não foi possível apagar o arquivo \"") + kArquivoZip +
                             "\" da transmissão anterior. " + plataforma::MensagemSistema(erro));
  plataforma::CriaZipComArquivo(kArquivoZip, kArquivoXml, kArquivoXml);

  TPacote pacote;
  pacote.bytes = plataforma::LeArquivoInteiro(kArquivoZip);
  pacote.hash = CalculaHashArquivo(kArquivoZip);
  return pacote;
}

}  // namespace submissao
