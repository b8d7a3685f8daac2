#include "submit/RespostaSoap.h"

#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/Http.h"
#include "platform/Texto.h"
#include "platform/Xml.h"
#include "submit/Falhas.h"
#include "submit/sngpc.h"

namespace submissao {
namespace {

constexpr std::string_view kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr std::string_view kSoap12 = "http://www.w3.org/2003/05/soap-envelope";

using plataforma::IgualSemCaixa;
using Tipo = plataforma::TLeitorXml::Tipo;

// Echoes of the answer in a failure message are cut here: the answer may be
// as large as the transport's cap.
constexpr std::size_t kLimiteEco = 64 * 1024;

std::string Ecoa(const plataforma::TCopiaXml& copia) {
  return copia.Texto() + (copia.Cortada() ? "[... cortado em " + std::to_string(kLimiteEco) + " bytes]" : "");
}

// What the answer handling keeps of the document as it streams past: the
// document element, the first Header's entries, the first Body's first element
// and, of that element's children, the texts that may hold the result.
struct TRespostaLida {
  bool temRaiz = false;
  std::string nomeRaiz, namespaceRaiz;
  std::size_t nosEnvelope = 0;
  bool temCabecalho = false, temCorpo = false, repetido = false;
  std::optional<std::string> entradaObrigatoria;  // first header entry with mustUnderstand set
  bool temResposta = false;
  bool falha = false;
  std::size_t filhos = 0;
  std::string textoPrimeiro;  // text of the first child, the result when it is the only one
  bool resultadoEhPrimeiro = false;
  std::optional<std::string> textoResultado;  // of the first child named Result or Return
  std::string codigo, texto, ator;            // of a fault; the last of each name counts
  std::optional<plataforma::TCopiaXml> detalhe;
  plataforma::TCopiaXml xmlResposta{kLimiteEco};
};

// Reads the document in one pass, each node handed to the piece that knows
// its level: the envelope's children, a header entry, the body's first
// element, that element's children, and what those children hold.
class TLeituraResposta {
 public:
  explicit TLeituraResposta(std::string_view bytes) : leitor_(bytes) {}

  TRespostaLida Le() {
    while (leitor_.Avanca()) {
      tipo_ = leitor_.TipoNo();
      const int profundidade = leitor_.Profundidade();
      if (profundidade == 0)
        Raiz();
      else if (profundidade == 1)
        FilhoDoEnvelope();
      else if (parte_ == Parte::Cabecalho)
        EntradaDoCabecalho(profundidade);
      else if (parte_ != Parte::Corpo)
        continue;
      else if (profundidade == 2)
        ElementoDoCorpo();
      else if (emResposta_)
        DentroDaResposta(profundidade);
    }
    return std::move(l_);
  }

 private:
  enum class Parte { Outra, Cabecalho, Corpo };
  enum class Campo { Nenhum, Codigo, Texto, Ator, Detalhe };

  void Raiz() {
    if (tipo_ != Tipo::Elemento || l_.temRaiz) return;
    l_.temRaiz = true;
    l_.nomeRaiz = leitor_.NomeLocal();
    l_.namespaceRaiz = leitor_.Namespace();
  }

  // Only the first Header and the first Body are read; a second one is noted.
  void FilhoDoEnvelope() {
    if (tipo_ != Tipo::Espacos && tipo_ != Tipo::FimElemento) ++l_.nosEnvelope;
    parte_ = Parte::Outra;
    if (tipo_ != Tipo::Elemento) return;
    const std::string nome = leitor_.NomeLocal();
    bool* visto = nome == "Header" ? &l_.temCabecalho : nome == "Body" ? &l_.temCorpo : nullptr;
    if (!visto) return;
    if (*visto) {
      l_.repetido = true;
      return;
    }
    *visto = true;
    if (!leitor_.Vazio()) parte_ = nome == "Header" ? Parte::Cabecalho : Parte::Corpo;
  }

  void EntradaDoCabecalho(int profundidade) {
    if (profundidade != 2 || tipo_ != Tipo::Elemento || l_.entradaObrigatoria) return;
    const std::optional<std::string> entender = leitor_.Atributo("mustUnderstand");
    if (entender && (*entender == "1" || IgualSemCaixa(*entender, "true")))
      l_.entradaObrigatoria = leitor_.NomeLocal();
  }

  // The body's first element is the answer: the operation's or a Fault.
  void ElementoDoCorpo() {
    if (tipo_ == Tipo::Elemento && !l_.temResposta) {
      l_.temResposta = true;
      l_.falha = leitor_.NomeLocal() == "Fault";
      l_.xmlResposta.Acrescenta(leitor_);
      emResposta_ = !leitor_.Vazio();
    } else if (tipo_ == Tipo::FimElemento && emResposta_) {
      l_.xmlResposta.Acrescenta(leitor_);
      emResposta_ = false;
    }
  }

  void DentroDaResposta(int profundidade) {
    l_.xmlResposta.Acrescenta(leitor_);
    if (profundidade == 3)
      FilhoDaResposta();
    else if (emFilho_)
      ConteudoDoFilho();
  }

  void FilhoDaResposta() {
    if (tipo_ == Tipo::FimElemento) {
      if (campo_ == Campo::Detalhe) l_.detalhe->Acrescenta(leitor_);
      emFilho_ = false;
    }
    if (tipo_ != Tipo::Elemento) return;
    ++l_.filhos;
    const std::string nome = leitor_.NomeLocal();
    emFilho_ = !leitor_.Vazio();
    if (l_.falha)
      CampoDaFalha(nome);
    else
      CandidatoAResultado(nome);
  }

  // A fault's parts by name, any case; a repeated one starts over.
  void CampoDaFalha(const std::string& nome) {
    campo_ = IgualSemCaixa(nome, "faultcode")     ? Campo::Codigo
             : IgualSemCaixa(nome, "faultstring") ? Campo::Texto
             : IgualSemCaixa(nome, "faultactor")  ? Campo::Ator
             : IgualSemCaixa(nome, "detail")      ? Campo::Detalhe
                                                  : Campo::Nenhum;
    if (std::string* destino = DestinoDoCampo()) destino->clear();
    if (campo_ == Campo::Detalhe) {
      l_.detalhe.emplace(kLimiteEco);
      l_.detalhe->Acrescenta(leitor_);
    }
  }

  // The result is the only child, or else the first one named Result or Return.
  void CandidatoAResultado(const std::string& nome) {
    const bool resultado =
        !l_.textoResultado && (IgualSemCaixa(nome, "Result") || IgualSemCaixa(nome, "Return"));
    alvoPrimeiro_ = l_.filhos == 1;
    alvoResultado_ = resultado && !alvoPrimeiro_;
    if (resultado) {
      l_.textoResultado.emplace();
      l_.resultadoEhPrimeiro = alvoPrimeiro_;
    }
    // A second child means the first is the result only by its name.
    if (l_.filhos == 2 && !l_.resultadoEhPrimeiro) std::string().swap(l_.textoPrimeiro);
  }

  void ConteudoDoFilho() {
    if (l_.falha && campo_ == Campo::Detalhe) l_.detalhe->Acrescenta(leitor_);
    if (tipo_ != Tipo::Texto && tipo_ != Tipo::Espacos && tipo_ != Tipo::Cdata) return;
    if (l_.falha) {
      if (std::string* destino = DestinoDoCampo()) destino->append(leitor_.Valor());
    } else if (alvoPrimeiro_ && (l_.filhos == 1 || l_.resultadoEhPrimeiro)) {
      l_.textoPrimeiro.append(leitor_.Valor());
    } else if (alvoResultado_) {
      l_.textoResultado->append(leitor_.Valor());
    }
  }

  std::string* DestinoDoCampo() {
    return campo_ == Campo::Codigo  ? &l_.codigo
           : campo_ == Campo::Texto ? &l_.texto
           : campo_ == Campo::Ator  ? &l_.ator
                                    : nullptr;
  }

  plataforma::TLeitorXml leitor_;
  TRespostaLida l_;
  Tipo tipo_ = Tipo::Outro;
  Parte parte_ = Parte::Outra;
  bool emResposta_ = false, emFilho_ = false, alvoPrimeiro_ = false, alvoResultado_ = false;
  Campo campo_ = Campo::Nenhum;
};

// The envelope's own faults, before its content is looked at.
void VerificaEnvelope(const TRespostaLida& l) {
  if (!l.temRaiz) throw std::runtime_error("Invalid SOAP Response");
  const std::string& ns = l.namespaceRaiz;
  if (l.nomeRaiz != "Envelope" || (ns != kSoap11 && ns != kSoap12))
    throw std::runtime_error("DocumentElement " + std::string(kSoap11) + ":Envelope expected, " + ns + ":" +
                             l.nomeRaiz + " found");
  if (l.nosEnvelope == 0) throw std::runtime_error("Invalid SOAP request");
  if (l.repetido) throw std::runtime_error("Invalid SOAP response");
  // Without a body there is no answer to give, not even an empty one.
  if (!l.temCorpo) throw std::runtime_error("Invalid SOAP response");
  if (l.entradaObrigatoria)
    throw std::runtime_error("Soap header " + *l.entradaObrigatoria +
                             " with attribute 'mustUnderstand' set to true was not handled");
}

}  // namespace

void FalhaStatusSoap(const plataforma::TRespostaHttp& r, const std::string& endereco) {
  throw std::runtime_error(r.textoStatus + " (" + std::to_string(r.status) + ") - '" + endereco + "'");
}

std::string LeRespostaSoap(const plataforma::TRespostaHttp& r, const std::string& endereco) {
  if (r.status >= 300 && r.status != 500) FalhaStatusSoap(r, endereco);
  if (IgualSemCaixa(r.tipoConteudo, "text/plain") || IgualSemCaixa(r.tipoConteudo, "text/html"))
    throw std::runtime_error("Received content of invalid Content-Type setting: " + r.tipoConteudo +
                             " - SOAP expects \"text/xml\"");

  TRespostaLida l;
  try {
    l = TLeituraResposta(r.corpo).Le();
  } catch (const plataforma::EXml& e) {
    throw std::runtime_error(DescreveXml(e));
  }
  VerificaEnvelope(l);

  if (!l.temResposta) return {};
  if (l.falha) throw EFalhaSoap(l.texto, l.codigo, l.ator, l.detalhe ? Ecoa(*l.detalhe) : std::string());
  if (l.filhos == 1) return std::move(l.textoPrimeiro);
  if (l.textoResultado)
    return l.resultadoEhPrimeiro ? std::move(l.textoPrimeiro) : std::move(*l.textoResultado);
  throw std::runtime_error("SOAP Response Packet: element matching function return not found, received \"" +
                           Ecoa(l.xmlResposta) + "\"");
}

std::string LeRespostaSNGPC(int status, const std::string& textoStatus, const std::string& tipoConteudo,
                            std::string_view corpo, const std::string& endereco) {
  plataforma::TRespostaHttp r;
  r.status = status;
  r.textoStatus = textoStatus;
  r.tipoConteudo = tipoConteudo;
  r.corpo = corpo;
  return LeRespostaSoap(r, endereco);
}

}  // namespace submissao
