#include "app/Principal.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <optional>
#include <stdexcept>

#include "app/Estado.h"
#include "app/Falhas.h"
#include "app/Opcoes.h"
#include "app/Segredo.h"
#include "platform/Aplicacao.h"
#include "platform/Arquivos.h"
#include "platform/Relogio.h"
#include "platform/Texto.h"
#include "platform/Trava.h"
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
    "\n";
constexpr const char* kErroComunicacao = "Ocorreu um erro na Comunicação.";
constexpr const char* kArquivoRetorno = "retorno.txt";
// Runs in one working folder take turns through this file; it is never removed.
constexpr const char* kArquivoTrava = "tramaldo.lock";

std::string LinhaRegistro(const std::string& texto) {
  return plataforma::Utf8ParaCp1252(plataforma::DataHoraAgora() + ": " + texto) + "\r\n";
}

std::string RespostaDeFalha(const std::string& motivo) {
  return std::string(kErroComunicacao) + " Mensagem Erro: " + motivo;
}

[[noreturn]] void FalhaRetorno(const std::exception& e) {
  throw aplicacao::ERegistroExecucao("Tramaldo: o arquivo de retorno não pôde ser gravado. " +
                                     aplicacao::DescreveFalha(e));
}

// `sincroniza`: on the disk before the run reports its end, for the appended
// retorno.txt, which no rename makes whole.
void AnexaRegistro(const std::string& caminho, const std::string& linhas, bool sincroniza = false) {
  try {
    plataforma::AnexaTexto(
        caminho, linhas,
        sincroniza ? plataforma::TDurabilidade::Sincroniza : plataforma::TDurabilidade::Normal);
  } catch (const std::exception& e) {
    FalhaRetorno(e);
  }
}

// The files of one run, named from the second argument.
struct TArquivosDaExecucao {
  explicit TArquivosDaExecucao(std::string segundoArgumento)
      : segundo(std::move(segundoArgumento)),
        comSegundo(!segundo.empty()),
        final(comSegundo ? segundo : kArquivoRetorno),
        registro(comSegundo ? segundo + ".TMP" : kArquivoRetorno),
        estado(comSegundo ? segundo + ".json" : "retorno.json") {}
  std::string segundo;
  bool comSegundo;
  std::string final;     // the result file the caller reads
  std::string registro;  // where this run's lines go until the end: RESULT.TMP, or retorno.txt itself
  std::string estado;    // the status record
};

// Starts this run's own run log. A RESULT.TMP left by a run that did not finish
// is moved aside, never appended to: its lines, a receipt perhaps, would stand
// in this run's result.
void IniciaRegistro(const TArquivosDaExecucao& arquivos) {
  if (arquivos.comSegundo && plataforma::ArquivoExiste(arquivos.registro)) {
    try {
      plataforma::SubstituiArquivo(arquivos.registro, arquivos.registro + ".anterior");
    } catch (const std::exception& e) {
      FalhaRetorno(e);
    }
  }
  AnexaRegistro(arquivos.registro, LinhaRegistro("Transmissão Iniciada..."));
}

std::string ComPonto(std::string frase) {
  if (!frase.empty() && frase.back() != '.' && frase.back() != '!' && frase.back() != '?') frase += '.';
  return frase;
}

// Removes a file the run will replace at its end; the reason when it cannot.
std::optional<std::string> Libera(const std::string& caminho) {
  try {
    // A scanner or a viewer may hold it for a moment.
    plataforma::RemoveArquivo(caminho, plataforma::kEsperaPorArquivoRetido);
  } catch (const std::exception& e) {
    return ComPonto(aplicacao::DescreveFalha(e)) +
           " O resultado desta execução não poderia substituí-lo; nada foi enviado.";
  }
  return std::nullopt;
}

// The previous result and status files, cleared before anything is sent. (A
// result file that is the input file itself is read first and replaced at the end.)
std::optional<std::string> LiberaAnteriores(const TArquivosDaExecucao& arquivos, const std::string& entrada,
                                            bool comEstado) {
  if (arquivos.comSegundo && !plataforma::MesmoArquivo(arquivos.segundo, entrada))
    if (auto falha = Libera(arquivos.segundo)) return falha;
  if (comEstado) return Libera(arquivos.estado);
  return std::nullopt;
}

// The answer as the result file holds it, in UTF-8 again.
std::string ComoNoRetorno(const std::string& texto) {
  return plataforma::Cp1252ParaUtf8(plataforma::Utf8ParaCp1252(texto));
}

// Writes the status record whole; the reason when it could not be.
std::optional<std::string> GravaEstado(const std::string& caminho, aplicacao::TEstadoExecucao& estado,
                                       const std::string& resposta) {
  estado.fim = plataforma::DataHoraIso8601(std::time(nullptr));
  estado.resposta = ComoNoRetorno(resposta);
  try {
    plataforma::GravaArquivoInteiro(caminho, aplicacao::EstadoComoJson(estado));
  } catch (const std::exception& e) {
    return aplicacao::DescreveFalha(e);
  }
  return std::nullopt;
}

// Reported once the result file is in place: the record is optional.
[[noreturn]] void FalhaEstado(const TArquivosDaExecucao& arquivos, const std::string& motivo) {
  throw aplicacao::ERegistroExecucao("Tramaldo: o arquivo de status \"" + arquivos.estado +
                                     "\" não pôde ser gravado; o arquivo de retorno foi gravado. " + motivo);
}

// Messages written straight into the message document, so that a failure to
// write it is told apart from a failure to read the input.
class TDestinoVigiado final : public traducao::TDestinoMensagem {
 public:
  explicit TDestinoVigiado(traducao::TDestinoMensagem& destino) : destino_(destino) {}
  void Escreve(std::string_view bytes) override {
    try {
      destino_.Escreve(bytes);
    } catch (...) {
      falhou_ = true;
      throw;
    }
  }
  bool Falhou() const { return falhou_; }

 private:
  traducao::TDestinoMensagem& destino_;
  bool falhou_ = false;
};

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

}  // namespace

std::string VersaoExecutavel(const std::string& caminho) {
  return plataforma::VersaoArquivo(caminho);
}

TFrmPrincipal::TFrmPrincipal(std::vector<std::string> argumentos, std::string caminhoExecutavel,
                             aplicacao::TLeituraOpcoes opcoes)
    : argumentos_(std::move(argumentos)),
      caminhoExecutavel_(std::move(caminhoExecutavel)),
      opcoes_(std::move(opcoes)) {}

std::string TFrmPrincipal::Argumento(std::size_t i) const {
  return i < argumentos_.size() ? argumentos_[i] : std::string();
}

int TFrmPrincipal::FormCreate() {
  auto& aplicacao = plataforma::TAplicacao::Instancia();
  aplicacao.DefineTitulo("Tramaldo");
  versao_ = VersaoExecutavel(caminhoExecutavel_);
  // Only an exact first argument: any other is an input file's name.
  if (Argumento(0) == "--help" || Argumento(0) == "--version") {
    const std::string texto = Argumento(0) == "--help"
                                  ? kAjuda + aplicacao::AjudaOpcoes() + "\nManual: man tramaldo\n"
                                  : "tramaldo " + versao_ + "\n";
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
    // Never a box: an unattended caller would wait on it.
    aplicacao.RelataFalha(e.what());
    return 1;
  }
  return 0;
}

namespace {

// Translates, packages and transmits; returns the answer line's text. The
// status record hears how far the run got; `senha` gets the password read.
std::string Executa(const std::string& entrada, const TArquivosDaExecucao& arquivos,
                    const std::string& versao, const aplicacao::TLeituraOpcoes& opcoes,
                    aplicacao::TEstadoExecucao& estado, std::string& senha) {
  using aplicacao::TEtapa;
  submissao::TRelatoChamada relato;
  std::string resposta;
  try {
    if (opcoes.falha) {
      estado.etapa = TEtapa::Configuracao;
      throw std::runtime_error(*opcoes.falha);
    }
    estado.etapa = TEtapa::Pacote;
    submissao::LimpaTemporariosAntigos(arquivos.segundo);
    submissao::TEmpacotador empacotador(arquivos.segundo);
    // A failure to write the message is the package's, not the input's.
    TDestinoVigiado destino(empacotador);
    traducao::TMensagem mensagem(destino);
    DadosTransmissao dados;
    aplicacao::TColetaIgnoradas ignoradas(estado);
    estado.etapa = TEtapa::Entrada;
    try {
      traducao::Traduz(entrada, mensagem, dados, &ignoradas);
    } catch (const std::exception& e) {
      senha = dados.Senha;
      if (!dados.Ambiente.empty()) estado.ambiente = dados.Ambiente;
      // Only reading the input is the input's fault; the message's own files,
      // the ingredients' temporary one included, are the package's.
      const auto* arquivo = dynamic_cast<const plataforma::EArquivo*>(&e);
      if (destino.Falhou() || (arquivo && arquivo->Caminho() != entrada)) estado.etapa = TEtapa::Pacote;
      throw;
    }
    senha = dados.Senha;
    estado.ambiente = dados.Ambiente;
    estado.etapa = TEtapa::Pacote;
    const submissao::TPacote pacote = empacotador.Conclui(mensagem.DataReferencia());
    estado.hash = pacote.hash;
    // Until the transport says where it stopped, the request is taken as not gone out whole.
    estado.etapa = TEtapa::Envio;
    auto& aplicacao = plataforma::TAplicacao::Instancia();
    if (dados.Ambiente == "1")
      aplicacao.DefineTitulo("Comunicador Tramaldo Versão " + versao + " - HOMOLOGAÇÃO");
    else if (dados.Ambiente == "2")
      aplicacao.DefineTitulo("Comunicador Tramaldo Versão " + versao + " - PRODUÇÃO");
    try {
      resposta = submissao::Transmite(dados, pacote, opcoes.opcoes.envio, &relato);
    } catch (...) {
      if (const auto etapa = aplicacao::EtapaPorNome(relato.etapa)) estado.etapa = etapa;
      throw;
    }
    estado.etapa.reset();
  } catch (const std::exception& e) {
    resposta = RespostaDeFalha(aplicacao::DescreveFalha(e));
  }
  if (!relato.operacao.empty()) {
    estado.servico = !relato.servico.empty()                                    ? relato.servico
                     : opcoes.opcoes.envio.servico == submissao::TServico::Rest ? "rest"
                                                                                : "soap";
    estado.operacao = relato.operacao;
    if (!relato.chamada.empty()) estado.chamada = relato.chamada;
    estado.endereco = relato.endereco;
    estado.pedidoEnviado = relato.pedidoCompleto;
    if (relato.statusHttp != 0) estado.statusHttp = relato.statusHttp;
  }
  return resposta;
}

// Another run holds the folder: the run log may be that run's, so this run's
// lines go out in one piece, appended at once or written whole and moved into place.
void RelataTravaOcupada(const TArquivosDaExecucao& arquivos, aplicacao::TEstadoExecucao& estado,
                        bool comEstado, const std::string& motivo) {
  const std::string resposta = RespostaDeFalha(motivo);
  const std::string linhas = LinhaRegistro("Transmissão Iniciada...") + LinhaRegistro(resposta) +
                             LinhaRegistro("Transmissão Finalizada");
  estado.etapa = aplicacao::TEtapa::Trava;
  std::optional<std::string> falhaEstado;
  if (comEstado) falhaEstado = GravaEstado(arquivos.estado, estado, resposta);
  if (arquivos.comSegundo) {
    try {
      plataforma::GravaArquivoInteiro(arquivos.segundo, linhas);
    } catch (const std::exception& e) {
      FalhaRetorno(e);
    }
  } else {
    AnexaRegistro(kArquivoRetorno, linhas, true);
  }
  if (falhaEstado) FalhaEstado(arquivos, *falhaEstado);
}

}  // namespace

void TFrmPrincipal::ProcessaArquivo() {
  const std::string segundo = Argumento(1);
  const TArquivosDaExecucao arquivos(segundo);
  const bool comEstado = opcoes_.opcoes.status;

  aplicacao::TEstadoExecucao estado;
  estado.versao = versao_;
  estado.inicio = plataforma::DataHoraIso8601(std::time(nullptr));
  estado.arquivoEntrada = Argumento(0);
  estado.arquivoRetorno = arquivos.final;

  // The lock covers everything the run writes: the run log, the message and
  // the archive with their temporaries, the status record and the final move.
  const long espera = opcoes_.opcoes.esperaTrava;
  std::optional<plataforma::TTravaArquivo> trava;
  try {
    trava.emplace(kArquivoTrava, espera);
  } catch (const plataforma::ETrava& e) {
    RelataTravaOcupada(arquivos, estado, comEstado, MensagemTrava(e, espera));
    return;
  }

  IniciaRegistro(arquivos);
  // A caller that gives up on this run must not take the previous run's
  // outcome for this one's, and a result that could not replace it must not
  // follow a submission: both are cleared before anything is sent.
  if (const auto falha = LiberaAnteriores(arquivos, Argumento(0), comEstado)) {
    AnexaRegistro(arquivos.registro,
                  LinhaRegistro(RespostaDeFalha(*falha)) + LinhaRegistro("Transmissão Finalizada"));
    throw aplicacao::ERegistroExecucao("Tramaldo: " + *falha);
  }

  std::string senha;
  std::string resposta = Executa(Argumento(0), arquivos, versao_, opcoes_, estado, senha);
  // Whatever a service echoed, the password stays out of every file.
  resposta = aplicacao::SemSegredo(std::move(resposta), senha);

  AnexaRegistro(arquivos.registro, LinhaRegistro(resposta) + LinhaRegistro("Transmissão Finalizada"),
                !arquivos.comSegundo);
  // The record goes in place before the result file appears, so a caller that
  // waits for the result finds both; but it is optional: its failure never
  // keeps the result from appearing, and is reported once that is done.
  std::optional<std::string> falhaEstado;
  if (comEstado) falhaEstado = GravaEstado(arquivos.estado, estado, resposta);

  if (arquivos.comSegundo) {
    // One rename: the result file is there whole or not at all.
    try {
      plataforma::SubstituiArquivo(arquivos.registro, arquivos.final);
    } catch (const std::exception& e) {
      FalhaRetorno(e);
    }
  }
  if (falhaEstado) FalhaEstado(arquivos, *falhaEstado);
}

int aplicacao::ExecutaTramaldo(int argc, char** argv) {
  // Once, before anything else: the message destination is among them; a
  // failure among them becomes the run's answer.
  aplicacao::TLeituraOpcoes opcoes = aplicacao::LeOpcoes();
  // Where no one can click the box away (tests, a service account), the message goes to a file.
  plataforma::TAplicacao::Instancia().DefineDestinoMensagens(opcoes.opcoes.mensagemArquivo);
  TFrmPrincipal principal(plataforma::ArgumentosLinhaComando(argc, argv),
                          plataforma::CaminhoExecutavel(argc > 0 ? argv[0] : nullptr), std::move(opcoes));
  return principal.FormCreate();
}
