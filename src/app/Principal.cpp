#include "app/Principal.h"

#include <cstdio>
#include <exception>

#include "platform/Aplicacao.h"
#include "platform/Arquivos.h"
#include "platform/Relogio.h"
#include "platform/Texto.h"
#include "platform/Versao.h"
#include "submit/Pacote.h"
#include "submit/Transmissao.h"
#include "translate/Traducao.h"

namespace {

constexpr const char* kUso =
    "É necessário passar um arquivo como parametro. Ex: Tramaldo.exe ENVIO.TXT. Em caso de "
    "dúvidas, veja no manual as instruções para a criação deste arquivo!";
constexpr const char* kAjuda =
    "Uso: tramaldo ENTRADA [RETORNO]\n"
    "     tramaldo --help | --version\n"
    "\n"
    "Traduz o arquivo ENTRADA (registros de largura fixa do SNGPC) na mensagem XML\n"
    "da ANVISA, salva-a em envio.xml, compacta-a em envio.zip e a envia ao web\n"
    "service do SNGPC, ou consulta um arquivo já enviado (registro 41). A resposta\n"
    "do serviço, ou a falha que interrompeu a execução, é anexada ao arquivo\n"
    "RETORNO (retorno.txt no diretório de trabalho, quando omitido).\n"
    "\n"
    "O status de saída é 0 sempre que o arquivo de retorno foi gravado: leia-o.\n"
    "\n"
    "Variáveis de ambiente: TRAMALDO_URL_HOMOLOGACAO, TRAMALDO_URL_PRODUCAO,\n"
    "TRAMALDO_TIMEOUT_CONEXAO, TRAMALDO_TIMEOUT_INATIVIDADE.\n"
    "Manual: man tramaldo\n";
constexpr const char* kErroComunicacao = "Ocorreu um erro na Comunicação.";
constexpr const char* kArquivoRetorno = "retorno.txt";

std::string LinhaRegistro(const std::string& texto) {
  return plataforma::Utf8ParaCp1252(plataforma::DataHoraAgora() + ": " + texto) + "\r\n";
}

void AnexaRegistro(const std::string& caminho, const std::string& linhas) {
  try {
    plataforma::AnexaTexto(caminho, linhas);
  } catch (const std::exception& e) {
    throw ERegistroExecucao(e.what());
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
  // Only an exact first argument: any other is an input file's name.
  if (Argumento(0) == "--help" || Argumento(0) == "--version") {
    const std::string texto = Argumento(0) == "--help" ? kAjuda : "tramaldo " + versao_ + "\n";
    // An answer that could not be written (a closed or full output) is no success.
    return std::fputs(texto.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
  }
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
    submissao::LimpaTemporariosAntigos(segundo);
    submissao::TEmpacotador empacotador(segundo);
    traducao::TMensagem mensagem(empacotador);
    DadosTransmissao dados;
    traducao::Traduz(Argumento(0), mensagem, dados);
    const submissao::TPacote pacote = empacotador.Conclui();
    resposta = submissao::Transmite(dados, pacote, versao_);
  } catch (const std::exception& e) {
    resposta = std::string(kErroComunicacao) + " Mensagem Erro: " + e.what();
  }

  AnexaRegistro(registro, LinhaRegistro(resposta) + LinhaRegistro("Transmissão Finalizada"));

  if (!segundo.empty()) {
    plataforma::ApagaArquivo(segundo);
    plataforma::MoveArquivo(registro, segundo);
  }
}

int ExecutaTramaldo(int argc, char** argv) {
  std::vector<std::string> argumentos(argv + (argc > 0 ? 1 : 0), argv + argc);
  TFrmPrincipal principal(std::move(argumentos), plataforma::CaminhoExecutavel(argc > 0 ? argv[0] : nullptr));
  return principal.FormCreate();
}
