#include "app/Principal.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <optional>

#include "app/Estado.h"
#include "app/Falhas.h"
#include "platform/Aplicacao.h"
#include "platform/Arquivos.h"
#include "platform/Relogio.h"
#include "platform/Texto.h"
#include "platform/Trava.h"
#include "platform/Versao.h"
#include "submit/Configuracao.h"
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
    "TRAMALDO_TIMEOUT_CONEXAO, TRAMALDO_TIMEOUT_INATIVIDADE; TRAMALDO_SERVICO=rest\n"
    "envia pela API REST (TRAMALDO_URL_REST, TRAMALDO_REST_CORPO).\n"
    "Manual: man tramaldo\n";
constexpr const char* kErroComunicacao = "Ocorreu um erro na Comunicação.";
constexpr const char* kArquivoRetorno = "retorno.txt";
// Runs in one working folder take turns through this file; it is never removed.
constexpr const char* kArquivoTrava = "tramaldo.lock";
constexpr long kEsperaTravaPadrao = 600;

std::string LinhaRegistro(const std::string& texto) {
  return plataforma::Utf8ParaCp1252(plataforma::DataHoraAgora() + ": " + texto) + "\r\n";
}

void AnexaRegistro(const std::string& caminho, const std::string& linhas) {
  try {
    plataforma::AnexaTexto(caminho, linhas);
  } catch (const std::exception& e) {
    throw aplicacao::ERegistroExecucao(aplicacao::DescreveFalha(e));
  }
}

std::string MensagemTrava(const plataforma::ETrava& e, long segundos) {
  using Motivo = plataforma::ETrava::Motivo;
  const std::string arquivo = "\"" + e.Caminho() + "\"";
  if (e.Qual() == Motivo::Espera)
    return "Outra execução do Tramaldo está usando esta pasta (arquivo de trava " + arquivo +
           ") e não terminou em " + std::to_string(segundos) +
           " segundos. Nada foi enviado; execute de novo quando ela terminar.";
  return std::string(e.Qual() == Motivo::Abertura ? "Não foi possível abrir o arquivo de trava "
                                                  : "Não foi possível travar o arquivo ") +
         arquivo + " da pasta de trabalho. " + e.TextoSistema() + " (código " + std::to_string(e.Codigo()) +
         "). Nada foi enviado.";
}

// The answer as the result file holds it, in UTF-8 again.
std::string ComoNoRetorno(const std::string& texto) {
  return plataforma::Cp1252ParaUtf8(plataforma::Utf8ParaCp1252(texto));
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
  auto& aplicacao = plataforma::TAplicacao::Instancia();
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
  } catch (const aplicacao::ERegistroExecucao& e) {
    aplicacao.MostraMensagem(std::string("Tramaldo: o arquivo de retorno não pôde ser gravado. ") + e.what());
    return 1;
  }
  return 0;
}

void TFrmPrincipal::ProcessaArquivo() {
  const std::string segundo = Argumento(1);
  const std::string final = segundo.empty() ? kArquivoRetorno : segundo;
  const std::string registro = segundo.empty() ? kArquivoRetorno : segundo + ".TMP";
  const bool comEstado = submissao::Configuracao("TRAMALDO_STATUS") == "1";
  const std::string arquivoEstado = segundo.empty() ? "retorno.json" : segundo + ".json";

  aplicacao::TEstadoExecucao estado;
  estado.versao = versao_;
  estado.inicio = plataforma::DataHoraIso8601(std::time(nullptr));
  estado.arquivoEntrada = Argumento(0);
  estado.arquivoRetorno = final;
  const auto gravaEstado = [&](const std::string& resposta) {
    if (!comEstado) return;
    estado.fim = plataforma::DataHoraIso8601(std::time(nullptr));
    estado.resposta = ComoNoRetorno(resposta);
    try {
      plataforma::GravaArquivoInteiro(arquivoEstado, aplicacao::EstadoComoJson(estado));
    } catch (const std::exception& e) {
      throw aplicacao::ERegistroExecucao(aplicacao::DescreveFalha(e));
    }
  };

  // The lock covers everything the run writes: the run log, the message and
  // the archive with their temporaries, the status record and the final move.
  const long espera = submissao::ConfiguracaoSegundos("TRAMALDO_ESPERA_TRAVA", kEsperaTravaPadrao);
  std::optional<plataforma::TTravaArquivo> trava;
  try {
    trava.emplace(kArquivoTrava, espera);
  } catch (const plataforma::ETrava& e) {
    // The run log may be the other run's: this run's lines go out in one piece,
    // appended at once or written whole and moved into place.
    const std::string resposta =
        std::string(kErroComunicacao) + " Mensagem Erro: " + MensagemTrava(e, espera);
    const std::string linhas = LinhaRegistro("Transmissão Iniciada...") + LinhaRegistro(resposta) +
                               LinhaRegistro("Transmissão Finalizada");
    estado.etapa = "trava";
    gravaEstado(resposta);
    if (segundo.empty()) {
      AnexaRegistro(kArquivoRetorno, linhas);
    } else {
      try {
        plataforma::GravaArquivoInteiro(segundo, linhas);
      } catch (const std::exception& falha) {
        throw aplicacao::ERegistroExecucao(aplicacao::DescreveFalha(falha));
      }
    }
    return;
  }

  // Without the start line there is nowhere to report anything else.
  AnexaRegistro(registro, LinhaRegistro("Transmissão Iniciada..."));
  // A caller that gives up on this run and reads the result must not take the
  // previous run's outcome for this one's. (A result file that is the input
  // file itself is read first and replaced at the end.)
  if (!segundo.empty() && !plataforma::MesmoArquivo(segundo, Argumento(0))) plataforma::ApagaArquivo(segundo);
  if (comEstado) plataforma::ApagaArquivo(arquivoEstado);

  std::string resposta;
  submissao::TRelatoChamada relato;
  try {
    submissao::LimpaTemporariosAntigos(segundo);
    submissao::TEmpacotador empacotador(segundo);
    traducao::TMensagem mensagem(empacotador);
    DadosTransmissao dados;
    aplicacao::TColetaIgnoradas ignoradas(estado);
    estado.etapa = "entrada";
    try {
      traducao::Traduz(Argumento(0), mensagem, dados, &ignoradas);
    } catch (...) {
      if (!dados.Ambiente.empty()) estado.ambiente = dados.Ambiente;
      throw;
    }
    estado.ambiente = dados.Ambiente;
    estado.etapa = "pacote";
    const submissao::TPacote pacote = empacotador.Conclui(mensagem.DataReferencia());
    estado.hash = pacote.hash;
    estado.etapa = "envio";
    try {
      resposta = submissao::Transmite(dados, pacote, versao_, &relato);
    } catch (...) {
      if (!relato.etapa.empty()) estado.etapa = relato.etapa;
      throw;
    }
    estado.etapa.reset();
  } catch (const std::exception& e) {
    resposta = std::string(kErroComunicacao) + " Mensagem Erro: " + aplicacao::DescreveFalha(e);
  }
  if (!relato.operacao.empty()) {
    estado.operacao = relato.operacao;
    estado.endereco = relato.endereco;
    estado.pedidoEnviado = relato.pedidoCompleto;
    if (relato.statusHttp != 0) estado.statusHttp = relato.statusHttp;
  }

  AnexaRegistro(registro, LinhaRegistro(resposta) + LinhaRegistro("Transmissão Finalizada"));
  // The record is in place before the result file appears: a caller that
  // waits for the result finds both.
  gravaEstado(resposta);

  if (!segundo.empty()) {
    // One rename: the result file is there whole or not at all, never removed
    // first and left missing.
    try {
      plataforma::SubstituiArquivo(registro, segundo);
    } catch (const std::exception& e) {
      throw aplicacao::ERegistroExecucao(aplicacao::DescreveFalha(e));
    }
  }
}

int aplicacao::ExecutaTramaldo(int argc, char** argv) {
  // Where no one can click the box away (tests, a service account), the message goes to a file.
  try {
    plataforma::TAplicacao::Instancia().DefineDestinoMensagens(
        submissao::Configuracao("TRAMALDO_MENSAGEM_ARQUIVO"));
  } catch (const std::exception&) {
    // An unreadable tramaldo.ini leaves the box; the transmission reports the file.
  }
  TFrmPrincipal principal(plataforma::ArgumentosLinhaComando(argc, argv),
                          plataforma::CaminhoExecutavel(argc > 0 ? argv[0] : nullptr));
  return principal.FormCreate();
}
