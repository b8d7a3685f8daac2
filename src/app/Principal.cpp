#include "app/Principal.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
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
// Runs in one working folder take turns through this file to publish
// "envio.xml" and "envio.zip"; it is never removed.
constexpr const char* kArquivoTrava = "tramaldo.lock";
// Beside a result file, the lock of the runs that write it.
constexpr const char* kSufixoTrava = ".lock";
constexpr const char* kTituloInicial = "Tramaldo";

std::string LinhaRegistro(const std::string& texto) {
  return plataforma::Utf8ParaCp1252(plataforma::DataHoraAgora() + ": " + texto) + "\r\n";
}

std::string RespostaDeFalha(const std::string& motivo) {
  return std::string(kErroComunicacao) + " Mensagem Erro: " + motivo;
}

std::string ComPonto(std::string frase) {
  if (!frase.empty() && frase.back() != '.' && frase.back() != '!' && frase.back() != '?') frase += '.';
  return frase;
}

constexpr const char* kNadaEnviado = "Nada foi enviado.";

// `envio` says whether anything reached the service.
[[noreturn]] void FalhaRetorno(const std::exception& e, const std::string& envio = kNadaEnviado) {
  throw aplicacao::ERegistroExecucao("Tramaldo: o arquivo de retorno não pôde ser gravado. " +
                                     ComPonto(aplicacao::DescreveFalha(e)) + " " + envio);
}

// `sincroniza`: on the disk before the run reports its end, for the appended
// retorno.txt, which no rename makes whole.
void AnexaRegistro(const std::string& caminho, const std::string& linhas, bool sincroniza = false,
                   const std::string& envio = kNadaEnviado) {
  try {
    plataforma::AnexaTexto(
        caminho, linhas,
        sincroniza ? plataforma::TDurabilidade::Sincroniza : plataforma::TDurabilidade::Normal);
  } catch (const std::exception& e) {
    FalhaRetorno(e, envio);
  }
}

// The files of one run, named from the second argument.
struct TArquivosDaExecucao {
  explicit TArquivosDaExecucao(std::string segundoArgumento)
      : segundo(std::move(segundoArgumento)),
        comSegundo(!segundo.empty()),
        final(comSegundo ? segundo : kArquivoRetorno),
        // retorno.txt named with its folder, so that a failure tells where it is.
        registro(comSegundo ? segundo + ".TMP" : plataforma::CaminhoCompleto(kArquivoRetorno)),
        estado(comSegundo ? segundo + ".json" : "retorno.json"),
        trava(plataforma::CaminhoCompleto(final + kSufixoTrava)) {}
  std::string segundo;
  bool comSegundo;
  std::string final;     // the result file the caller reads
  std::string registro;  // where this run's lines go until the end: RESULT.TMP, or retorno.txt itself
  std::string estado;    // the status record
  std::string trava;     // held by the run for its whole length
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

// `doRetorno`: the lock of the result file, else the working folder's.
std::string MensagemTrava(const plataforma::ETrava& e, long segundos, bool doRetorno) {
  using Motivo = plataforma::ETrava::Motivo;
  const std::string arquivo = "\"" + e.Caminho() + "\"";
  if (e.Qual() == Motivo::Espera)
    return std::string(doRetorno ? "Outra execução do Tramaldo está gravando o mesmo arquivo de retorno"
                                 : "Outra execução do Tramaldo está usando esta pasta") +
           " (arquivo de trava " + arquivo + ") e não terminou em " + std::to_string(segundos) +
           " segundos. Nada foi enviado; execute de novo quando ela terminar.";
  return std::string(e.Qual() == Motivo::Abertura ? "Não foi possível abrir o arquivo de trava "
                                                  : "Não foi possível travar o arquivo ") +
         arquivo + (doRetorno ? " do arquivo de retorno. " : " da pasta de trabalho. ") + e.TextoSistema() +
         " (código " + std::to_string(e.Codigo()) + "). Nada foi enviado.";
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
  titulo_ = kTituloInicial;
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
    aplicacao.MostraMensagem(titulo_, kUso);
    return 0;
  }
  try {
    ProcessaArquivo();
  } catch (const aplicacao::ERegistroExecucao& e) {
    // Never a box: an unattended caller would wait on it.
    aplicacao.RelataFalha(titulo_, e.what());
    return 1;
  }
  return 0;
}

namespace {

using aplicacao::TEstadoExecucao;
using aplicacao::TEtapa;

// What the translation leaves for packaging and sending.
struct TTraduzido {
  DadosTransmissao dados;
  std::optional<std::chrono::year_month_day> dataReferencia;
};

// Reads the input into the package's files. `senha` gets the password read,
// even when the translation fails, so that no file shows it.
TTraduzido Traduz(const std::string& entrada, submissao::TEmpacotador& empacotador, TEstadoExecucao& estado,
                  std::string& senha) {
  // A failure to write the message is the package's, not the input's.
  TDestinoVigiado destino(empacotador);
  traducao::TMensagem mensagem(destino);
  TTraduzido traduzido;
  DadosTransmissao& dados = traduzido.dados;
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
  traduzido.dataReferencia = mensagem.DataReferencia();
  return traduzido;
}

submissao::TPacote Empacota(submissao::TEmpacotador& empacotador, const TTraduzido& traduzido,
                            TEstadoExecucao& estado) {
  estado.etapa = TEtapa::Pacote;
  submissao::TPacote pacote = empacotador.Conclui(traduzido.dataReferencia);
  estado.hash = pacote.hash;
  return pacote;
}

// "envio.xml" and "envio.zip" become this run's under the folder lock, held
// only for the renames: runs in one folder meet here, never during the call.
void Publica(submissao::TEmpacotador& empacotador, const TArquivosDaExecucao& arquivos, long espera,
             TEstadoExecucao& estado) {
  std::optional<plataforma::TTravaArquivo> pasta;
  try {
    // A result file named "tramaldo" has the folder's lock for its own, held already.
    if (!plataforma::MesmoArquivo(arquivos.trava, kArquivoTrava))
      pasta.emplace(plataforma::CaminhoCompleto(kArquivoTrava), espera);
  } catch (const plataforma::ETrava& e) {
    estado.etapa = TEtapa::Trava;
    throw std::runtime_error(MensagemTrava(e, espera, false));
  }
  try {
    empacotador.Publica();
  } catch (const std::exception& e) {
    throw std::runtime_error(ComPonto(aplicacao::DescreveFalha(e)) + " Nada foi enviado.");
  }
}

// The one call, from the run's own files: what other runs publish meanwhile
// changes nothing of it.
std::string Envia(const TTraduzido& traduzido, const submissao::TPacote& pacote,
                  const submissao::TOpcoesEnvio& opcoes, TEstadoExecucao& estado,
                  submissao::TRelatoChamada& relato) {
  // Until the transport says where it stopped, the request is taken as not gone out whole.
  estado.etapa = TEtapa::Envio;
  try {
    std::string resposta = submissao::Transmite(traduzido.dados, pacote, opcoes, &relato);
    estado.etapa.reset();
    return resposta;
  } catch (...) {
    if (const auto etapa = aplicacao::EtapaPorNome(relato.etapa)) estado.etapa = etapa;
    throw;
  }
}

// What the call did on the wire, for the status record.
void AnotaChamada(const submissao::TRelatoChamada& relato, const submissao::TOpcoesEnvio& opcoes,
                  TEstadoExecucao& estado) {
  if (relato.operacao.empty()) return;
  estado.servico = !relato.servico.empty()                       ? relato.servico
                   : opcoes.servico == submissao::TServico::Rest ? "rest"
                                                                 : "soap";
  estado.operacao = relato.operacao;
  if (!relato.chamada.empty()) estado.chamada = relato.chamada;
  estado.endereco = relato.endereco;
  estado.pedidoEnviado = relato.pedidoCompleto;
  if (relato.statusHttp != 0) estado.statusHttp = relato.statusHttp;
}

struct TDesfecho {
  std::string resposta;               // the answer line's text, the password masked
  std::optional<std::string> titulo;  // once the run reached the call
};

// Translates, packages, publishes and sends; every failure becomes the answer.
// The status record hears how far the run got.
TDesfecho Executa(const std::string& entrada, const TArquivosDaExecucao& arquivos, const std::string& versao,
                  const aplicacao::TLeituraOpcoes& opcoes, TEstadoExecucao& estado) {
  submissao::TRelatoChamada relato;
  TDesfecho desfecho;
  std::string senha;
  try {
    if (opcoes.falha) {
      estado.etapa = TEtapa::Configuracao;
      throw std::runtime_error(*opcoes.falha);
    }
    estado.etapa = TEtapa::Pacote;
    submissao::LimpaTemporariosAntigos(arquivos.segundo);
    // Lives until the call ends: its files are what is sent.
    submissao::TEmpacotador empacotador(arquivos.segundo);
    const TTraduzido traduzido = Traduz(entrada, empacotador, estado, senha);
    const submissao::TPacote pacote = Empacota(empacotador, traduzido, estado);
    Publica(empacotador, arquivos, opcoes.opcoes.esperaTrava, estado);
    desfecho.titulo = aplicacao::TituloDaExecucao(versao, traduzido.dados.Ambiente);
    desfecho.resposta = Envia(traduzido, pacote, opcoes.opcoes.envio, estado, relato);
  } catch (const std::exception& e) {
    desfecho.resposta = RespostaDeFalha(aplicacao::DescreveFalha(e));
  }
  AnotaChamada(relato, opcoes.opcoes.envio, estado);
  // Whatever a service echoed, the password stays out of every file.
  desfecho.resposta = aplicacao::SemSegredo(std::move(desfecho.resposta), senha);
  return desfecho;
}

// Another run holds the result file: the run log may be that run's, so this run's
// lines go out in one piece, appended at once or written whole and moved into place.
void RelataTravaOcupada(const TArquivosDaExecucao& arquivos, TEstadoExecucao& estado, bool comEstado,
                        const std::string& motivo) {
  const std::string resposta = RespostaDeFalha(motivo);
  const std::string linhas = LinhaRegistro("Transmissão Iniciada...") + LinhaRegistro(resposta) +
                             LinhaRegistro("Transmissão Finalizada");
  estado.etapa = TEtapa::Trava;
  std::optional<std::string> falhaEstado;
  if (comEstado) falhaEstado = GravaEstado(arquivos.estado, estado, resposta);
  if (arquivos.comSegundo) {
    try {
      plataforma::GravaArquivoInteiro(arquivos.segundo, linhas);
    } catch (const std::exception& e) {
      FalhaRetorno(e);
    }
  } else {
    AnexaRegistro(arquivos.registro, linhas, true);
  }
  if (falhaEstado) FalhaEstado(arquivos, *falhaEstado);
}

// The start line, then the previous result and status files cleared: a
// caller that gives up on this run must not take the previous run's outcome
// for this one's, and a result that could not replace it must not follow a
// submission.
void IniciaRetorno(const TArquivosDaExecucao& arquivos, const std::string& entrada, bool comEstado) {
  IniciaRegistro(arquivos);
  if (const auto falha = LiberaAnteriores(arquivos, entrada, comEstado)) {
    AnexaRegistro(arquivos.registro,
                  LinhaRegistro(RespostaDeFalha(*falha)) + LinhaRegistro("Transmissão Finalizada"));
    throw aplicacao::ERegistroExecucao("Tramaldo: " + *falha);
  }
}

// The answer and end lines, the status record, then the result file in place.
void ConcluiRetorno(const TArquivosDaExecucao& arquivos, TEstadoExecucao& estado, bool comEstado,
                    const std::string& resposta) {
  const std::string envio = estado.pedidoEnviado ? "O pedido chegou inteiro ao serviço."
                            : estado.operacao    ? "O pedido não chegou inteiro ao serviço."
                                                 : kNadaEnviado;
  AnexaRegistro(arquivos.registro, LinhaRegistro(resposta) + LinhaRegistro("Transmissão Finalizada"),
                !arquivos.comSegundo, envio);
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
      FalhaRetorno(e, envio);
    }
  }
  if (falhaEstado) FalhaEstado(arquivos, *falhaEstado);
}

// Runs writing the same result file take turns for the whole run: its lock
// covers the run log, the status record, the message's copy and the final
// move. None when another run kept it for the whole wait, which is reported.
std::unique_ptr<plataforma::TTravaArquivo> TravaRetorno(const TArquivosDaExecucao& arquivos, long espera,
                                                        TEstadoExecucao& estado, bool comEstado) {
  try {
    return std::make_unique<plataforma::TTravaArquivo>(arquivos.trava, espera);
  } catch (const plataforma::ETrava& e) {
    const std::string motivo = MensagemTrava(e, espera, true);
    if (e.Qual() != plataforma::ETrava::Motivo::Abertura) {
      RelataTravaOcupada(arquivos, estado, comEstado, motivo);
      return nullptr;
    }
    // No other run holds it: the lock could not be created where the result
    // goes, and the run log, tried next, tells why, or the run ends with this.
    IniciaRegistro(arquivos);
    estado.etapa = TEtapa::Trava;
    ConcluiRetorno(arquivos, estado, comEstado, RespostaDeFalha(motivo));
  }
  return nullptr;
}

}  // namespace

std::string aplicacao::TituloDaExecucao(const std::string& versao, const std::string& ambiente) {
  if (ambiente == "1") return "Comunicador Tramaldo Versão " + versao + " - HOMOLOGAÇÃO";
  if (ambiente == "2") return "Comunicador Tramaldo Versão " + versao + " - PRODUÇÃO";
  return kTituloInicial;
}

void TFrmPrincipal::ProcessaArquivo() {
  const TArquivosDaExecucao arquivos(Argumento(1));
  const bool comEstado = opcoes_.opcoes.status;

  TEstadoExecucao estado;
  estado.versao = versao_;
  estado.inicio = plataforma::DataHoraIso8601(std::time(nullptr));
  estado.arquivoEntrada = Argumento(0);
  estado.arquivoRetorno = arquivos.final;

  const auto trava = TravaRetorno(arquivos, opcoes_.opcoes.esperaTrava, estado, comEstado);
  if (!trava) return;
  IniciaRetorno(arquivos, Argumento(0), comEstado);
  TDesfecho desfecho = Executa(Argumento(0), arquivos, versao_, opcoes_, estado);
  if (desfecho.titulo) titulo_ = std::move(*desfecho.titulo);
  ConcluiRetorno(arquivos, estado, comEstado, desfecho.resposta);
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
