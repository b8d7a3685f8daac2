#include "app/Principal.h"

#include <exception>

#include "app/Falhas.h"
#include "platform/Aplicacao.h"
#include "platform/Arquivos.h"
#include "platform/Relogio.h"
#include "platform/Texto.h"
#include "platform/Versao.h"
#include "submit/Configuracao.h"
#include "submit/Pacote.h"
#include "submit/Transmissao.h"
#include "translate/Traducao.h"

namespace {

constexpr const char* kUso =
    "É necessário passar um arquivo como parametro. Ex: Tramaldo.exe ENVIO.TXT. Em caso de "
    "dúvidas, veja no manual as instruções para a criação deste arquivo!";
constexpr const char* kErroComunicacao = "Ocorreu um erro na Comunicação.";
constexpr const char* kArquivoRetorno = "retorno.txt";
constexpr const char* kMensagemTemporaria = "envio.xml.tmp";

std::string LinhaRegistro(const std::string& texto) {
  return plataforma::Utf8ParaCp1252(plataforma::DataHoraAgora() + ": " + texto) + "\r\n";
}

void AnexaRegistro(const std::string& caminho, const std::string& linhas) {
  try {
    plataforma::AnexaTexto(caminho, linhas);
  } catch (const std::exception& e) {
    throw ERegistroExecucao(DescreveFalha(e));
  }
}

}  // namespace

std::string VersaoExecutavel(const std::string& caminho) {
  return plataforma::VersaoArquivo(caminho);
}

TFrmPrincipal::TFrmPrincipal(std::vector<std::string> argumentos, std::string caminhoExecutavel)
    : argumentos_(std::move(argumentos)), caminhoExecutavel_(std::move(caminhoExecutavel)) {}

std::string TFrmPrincipal::Argumento(std::size_t i) const {
  return i < argumentos_.size() ? argumentos_[i] : std::string();
}

int TFrmPrincipal::FormCreate() {
  auto& aplicacao = plataforma::Aplicacao::Instancia();
  aplicacao.DefineTitulo("Tramaldo");
  versao_ = VersaoExecutavel(caminhoExecutavel_);
  if (Argumento(0).empty()) {
    aplicacao.MostraMensagem(kUso);
    return 0;
  }
  try {
    ProcessaArquivo();
  } catch (const ERegistroExecucao& e) {
    aplicacao.MostraMensagem(std::string("Tramaldo: o arquivo de retorno não pôde ser gravado. ") + e.what());
    return 1;
  }
  return 0;
}

void TFrmPrincipal::ProcessaArquivo() {
  const std::string segundo = Argumento(1);
  const std::string registro = segundo.empty() ? kArquivoRetorno : segundo + ".TMP";

  // Without the start line there is nowhere to report anything else.
  AnexaRegistro(registro, LinhaRegistro("Transmissão Iniciada..."));

  std::string resposta;
  try {
    traducao::TMensagem mensagem(kMensagemTemporaria);
    DadosTransmissao dados;
    traducao::Traduz(Argumento(0), mensagem, dados);
    const submissao::TPacote pacote = submissao::EmpacotaMensagem(mensagem, segundo);
    resposta = submissao::Transmite(dados, pacote, versao_);
  } catch (const std::exception& e) {
    resposta = std::string(kErroComunicacao) + " Mensagem Erro: " + DescreveFalha(e);
  }

  AnexaRegistro(registro, LinhaRegistro(resposta) + LinhaRegistro("Transmissão Finalizada"));

  if (!segundo.empty()) {
    plataforma::ApagaArquivo(segundo);
    plataforma::MoveArquivo(registro, segundo);
  }
}

int ExecutaTramaldo(int argc, char** argv) {
  // Where no one can click the box away (tests, a service account), the message goes to a file.
  try {
    plataforma::Aplicacao::Instancia().DefineDestinoMensagens(
        submissao::Configuracao("TRAMALDO_MENSAGEM_ARQUIVO"));
  } catch (const std::exception&) {
    // An unreadable tramaldo.ini leaves the box; the transmission reports the file.
  }
  TFrmPrincipal principal(plataforma::ArgumentosLinhaComando(argc, argv),
                          plataforma::CaminhoExecutavel(argc > 0 ? argv[0] : nullptr));
  return principal.FormCreate();
}
