/*
 * Implements the SOAP client. Requests are built as text around an optional file whose bytes are
 * encoded as base64 and posted with a SOAPAction header. The answer is read in one streaming pass
 * that keeps only the envelope's structure, the first body element and the texts that can hold a
 * result or fault. TClienteSNGPC either calls a fixed endpoint or, when bound to a service
 * description, reads it on first use to learn the endpoint and per-operation actions. Each call
 * copies its progress into the caller's report before every step that can fail.
 */
#include "submit/sngpc.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Arquivos.h"
#include "platform/Http.h"
#include "platform/Texto.h"
#include "platform/Xml.h"
#include "submit/Base64.h"
#include "submit/CorpoArquivo.h"
#include "submit/Falhas.h"
#include "submit/Opcoes.h"

namespace {

constexpr std::string_view kNamespaceServico = "http://tempuri.org/";
constexpr std::string_view kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr std::string_view kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
constexpr std::string_view kWsdl = "http://schemas.xmlsoap.org/wsdl/";
constexpr std::string_view kWsdlSoap11 = "http://schemas.xmlsoap.org/wsdl/soap/";
constexpr std::string_view kWsdlSoap12 = "http://schemas.xmlsoap.org/wsdl/soap12/";
constexpr const char* kServico = "sngpc";
constexpr const char* kPorta = "sngpcSoap";

constexpr std::string_view kAberturaEnvelope =
    "<?xml version=\"1.0\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<SOAP-ENV:Body>";
constexpr std::string_view kFechoEnvelope = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

using plataforma::IgualSemCaixa;
using plataforma::TElementoXml;

// True for an element with this local name in either the SOAP 1.1 or SOAP 1.2 WSDL binding
// namespace, so descriptions of both kinds are understood.
bool Soap(const TElementoXml& e, std::string_view nomeLocal) {
  const std::string ns = e.Namespace();
  return e.NomeLocal() == nomeLocal && (ns == kWsdlSoap11 || ns == kWsdlSoap12);
}

bool Wsdl(const TElementoXml& e, std::string_view nomeLocal, std::string_view nome) {
  return e.NomeLocal() == nomeLocal && e.Namespace() == kWsdl && e.Atributo("name") == nome;
}

std::string SemPrefixo(const std::string& nomeQualificado) {
  const auto doisPontos = nomeQualificado.find(':');
  return doisPontos == std::string::npos ? nomeQualificado : nomeQualificado.substr(doisPontos + 1);
}

// Describes a failure reading the description using only the transport's response cap. Calls to
// operations use the overload that also takes the total deadline.
std::string DescreveTransporte(const plataforma::ETransporte& e, const plataforma::TClienteHttp& cliente) {
  return submissao::DescreveTransporte(e, cliente.Opcoes().limiteResposta);
}

plataforma::TDocumentoXml LeDocumentoXml(std::string_view bytes) {
  try {
    return plataforma::TDocumentoXml(bytes);
  } catch (const plataforma::EXml& e) {
    throw std::runtime_error(submissao::DescreveXml(e));
  }
}

// The message is the status text, the code in parentheses and the quoted address, e.g. Not Found
// (404) - 'addr'.
[[noreturn]] void FalhaStatus(const plataforma::TRespostaHttp& r, const std::string& endereco) {
  throw std::runtime_error(r.textoStatus + " (" + std::to_string(r.status) + ") - '" + endereco + "'");
}

// One request element. valor is held by reference, so it must outlive the request build. binario
// sends the value base64-encoded, and arquivo replaces the value with the file's bytes.
struct TParametro {
  const char* nome;
  const std::string& valor;
  bool binario = false;
  const submissao::TArquivoPacote* arquivo = nullptr;  // the value's bytes are in this file
};

// Example: a value holding byte 1 throws, naming the parameter and code 1. Bytes from 0x80 up
// pass, since the test is on the unsigned value.
void AcrescentaTexto(std::string& xml, const TParametro& p) {
  // XML 1.0 has no way to carry these, not even as references.
  for (const char c : p.valor)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
      throw std::runtime_error(std::string("O valor de ") + p.nome +
                               " contém um caractere de controle que o XML não admite (código " +
                               std::to_string(static_cast<int>(c)) + ").");
  xml += plataforma::TextoXml(p.valor);
}

// The request's text, but for an archive read from its file: that goes
// between `antes` and `depois`.
struct TTextoPedido {
  std::string antes;
  const submissao::TArquivoPacote* arquivo = nullptr;
  std::string depois;
};

// Writes into `antes` until the file parameter, then switches the target to `depois`. Everything
// after the file's opening tag, its closing tag included, therefore lands after the bytes
// TCorpoArquivo places in between.
TTextoPedido Pedido(std::string_view operacao, std::initializer_list<TParametro> parametros) {
  TTextoPedido pedido;
  std::string* xml = &pedido.antes;
  xml->assign(kAberturaEnvelope);
  xml->append("<").append(operacao).append(" xmlns=\"").append(kNamespaceServico).append("\">");
  for (const TParametro& p : parametros) {
    // An empty value, or a file of size zero, becomes a self-closing element. For such a file no
    // switch happens, so arquivo stays null.
    if (p.arquivo ? p.arquivo->tamanho == 0 : p.valor.empty()) {
      xml->append("<").append(p.nome).append("/>");
      continue;
    }
    xml->append("<").append(p.nome).append(">");
    if (p.arquivo) {
      pedido.arquivo = p.arquivo;
      xml = &pedido.depois;
    } else if (p.binario) {
      *xml += submissao::CodificaBase64(p.valor);
    } else {
      AcrescentaTexto(*xml, p);
    }
    xml->append("</").append(p.nome).append(">");
  }
  xml->append("</").append(operacao).append(">").append(kFechoEnvelope);
  return pedido;
}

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
  // Counts nodes directly under the envelope that are neither whitespace nor end tags; zero means
  // an empty envelope.
  std::size_t nosEnvelope = 0;
  bool temCabecalho = false, temCorpo = false, repetido = false;
  std::optional<std::string> entradaObrigatoria;  // first header entry with mustUnderstand set
  bool temResposta = false;
  bool falha = false;
  std::size_t filhos = 0;
  std::string textoPrimeiro;  // text of the first child, the result when it is the only one
  // Whether the first child is also the first one named Result or Return, which keeps its text
  // past a second child.
  bool resultadoEhPrimeiro = false;
  std::optional<std::string> textoResultado;  // of the first child named Result or Return
  std::string codigo, texto, ator;            // of a fault; the last of each name counts
  std::optional<plataforma::TCopiaXml> detalhe;
  // Copy of the first body element as XML, capped at kLimiteEco, echoed when no result is found.
  plataforma::TCopiaXml xmlResposta{kLimiteEco};
};

TRespostaLida LeDocumento(std::string_view bytes) {
  using Tipo = plataforma::TLeitorXml::Tipo;
  enum class Parte { Outra, Cabecalho, Corpo };
  enum class Campo { Nenhum, Codigo, Texto, Ator, Detalhe };

  TRespostaLida l;
  plataforma::TLeitorXml leitor(bytes);
  Parte parte = Parte::Outra;
  bool emResposta = false, emFilho = false, alvoPrimeiro = false, alvoResultado = false;
  Campo campo = Campo::Nenhum;
  // Depth tells the parts apart: 0 is the document element, 1 the envelope's children, 2 the
  // Header entries or the first element of Body, 3 that element's children, and deeper nodes their
  // contents.
  while (leitor.Avanca()) {
    const Tipo tipo = leitor.TipoNo();
    const int profundidade = leitor.Profundidade();
    if (profundidade == 0) {
      if (tipo == Tipo::Elemento && !l.temRaiz) {
        l.temRaiz = true;
        l.nomeRaiz = leitor.NomeLocal();
        l.namespaceRaiz = leitor.Namespace();
      }
      continue;
    }
    if (profundidade == 1) {
      if (tipo != Tipo::Espacos && tipo != Tipo::FimElemento) ++l.nosEnvelope;
      // Every node at depth 1 resets the part, so content is kept only under the first Header or
      // Body, and only until its end tag.
      parte = Parte::Outra;
      if (tipo != Tipo::Elemento) continue;
      const std::string nome = leitor.NomeLocal();
      bool* visto = nome == "Header" ? &l.temCabecalho : nome == "Body" ? &l.temCorpo : nullptr;
      if (!visto) continue;
      if (*visto) {
        l.repetido = true;
        continue;
      }
      *visto = true;
      // An empty Header or Body has no content, so the part stays Outra; an empty Body counts as
      // present but yields no answer.
      if (!leitor.Vazio()) parte = nome == "Header" ? Parte::Cabecalho : Parte::Corpo;
      continue;
    }
    if (parte == Parte::Cabecalho) {
      if (profundidade == 2 && tipo == Tipo::Elemento && !l.entradaObrigatoria) {
        const std::optional<std::string> entender = leitor.Atributo("mustUnderstand");
        // Accepts mustUnderstand as "1" or as "true" in any case; only the first such entry's name
        // is kept.
        if (entender && (*entender == "1" || IgualSemCaixa(*entender, "true")))
          l.entradaObrigatoria = leitor.NomeLocal();
      }
      continue;
    }
    if (parte != Parte::Corpo) continue;

    if (profundidade == 2) {
      // Only the first element of the body is the answer, and later siblings are skipped. A local
      // name of Fault switches the children's handling to fault fields.
      if (tipo == Tipo::Elemento && !l.temResposta) {
        l.temResposta = true;
        l.falha = leitor.NomeLocal() == "Fault";
        l.xmlResposta.Acrescenta(leitor);
        emResposta = !leitor.Vazio();
      } else if (tipo == Tipo::FimElemento && emResposta) {
        l.xmlResposta.Acrescenta(leitor);
        emResposta = false;
      }
      continue;
    }
    if (!emResposta) continue;
    l.xmlResposta.Acrescenta(leitor);

    if (profundidade == 3) {
      if (tipo == Tipo::FimElemento) {
        if (campo == Campo::Detalhe) l.detalhe->Acrescenta(leitor);
        emFilho = false;
      }
      if (tipo != Tipo::Elemento) continue;
      ++l.filhos;
      const std::string nome = leitor.NomeLocal();
      emFilho = !leitor.Vazio();
      if (l.falha) {
        // Fault children are matched case-insensitively; an unknown name sets Nenhum, so its text
        // is dropped.
        campo = IgualSemCaixa(nome, "faultcode")     ? Campo::Codigo
                : IgualSemCaixa(nome, "faultstring") ? Campo::Texto
                : IgualSemCaixa(nome, "faultactor")  ? Campo::Ator
                : IgualSemCaixa(nome, "detail")      ? Campo::Detalhe
                                                     : Campo::Nenhum;
        if (campo == Campo::Codigo) l.codigo.clear();
        if (campo == Campo::Texto) l.texto.clear();
        if (campo == Campo::Ator) l.ator.clear();
        if (campo == Campo::Detalhe) {
          l.detalhe.emplace(kLimiteEco);
          l.detalhe->Acrescenta(leitor);
        }
        continue;
      }
      // Only the first Result or Return child is a candidate; later ones leave textoResultado as
      // it is.
      const bool resultado =
          !l.textoResultado && (IgualSemCaixa(nome, "Result") || IgualSemCaixa(nome, "Return"));
      // alvoPrimeiro and alvoResultado steer where this child's nested text goes, until the next
      // start at depth 3.
      alvoPrimeiro = l.filhos == 1;
      alvoResultado = resultado && !alvoPrimeiro;
      if (resultado) {
        l.textoResultado.emplace();
        l.resultadoEhPrimeiro = alvoPrimeiro;
      }
      // A second child means the first is the result only by its name.
      if (l.filhos == 2 && !l.resultadoEhPrimeiro) std::string().swap(l.textoPrimeiro);
      continue;
    }

    // Text, whitespace and CDATA at any depth inside the current child are concatenated. The nodes
    // of a detail are copied as XML instead.
    if (!emFilho) continue;
    if (l.falha && campo == Campo::Detalhe) l.detalhe->Acrescenta(leitor);
    if (tipo != Tipo::Texto && tipo != Tipo::Espacos && tipo != Tipo::Cdata) continue;
    if (l.falha) {
      std::string* destino = campo == Campo::Codigo  ? &l.codigo
                             : campo == Campo::Texto ? &l.texto
                             : campo == Campo::Ator  ? &l.ator
                                                     : nullptr;
      if (destino) destino->append(leitor.Valor());
    } else if (alvoPrimeiro && (l.filhos == 1 || l.resultadoEhPrimeiro)) {
      l.textoPrimeiro.append(leitor.Valor());
    } else if (alvoResultado) {
      l.textoResultado->append(leitor.Valor());
    }
  }
  return l;
}

std::string LeResposta(const plataforma::TRespostaHttp& r, const std::string& endereco) {
  // 500 is let through because SOAP carries faults with that status. Any other status from 300 up
  // fails with its text and code.
  if (r.status >= 300 && r.status != 500) FalhaStatus(r, endereco);
  // Rejected only when the whole content type equals text/plain or text/html, ignoring case.
  // Anything else, even an empty type, is parsed as XML.
  if (IgualSemCaixa(r.tipoConteudo, "text/plain") || IgualSemCaixa(r.tipoConteudo, "text/html"))
    throw std::runtime_error("Received content of invalid Content-Type setting: " + r.tipoConteudo +
                             " - SOAP expects \"text/xml\"");

  TRespostaLida l;
  try {
    l = LeDocumento(r.corpo);
  } catch (const plataforma::EXml& e) {
    throw std::runtime_error(submissao::DescreveXml(e));
  }
  // Checks run in a fixed order: root, envelope name and namespace, non-empty envelope, no
  // repeated Header or Body, a Body present, no unhandled mandatory header. The first check that
  // fails gives the message.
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

  // A body with no element yields an empty answer rather than an error.
  if (!l.temResposta) return {};
  if (l.falha)
    throw submissao::EFalhaSoap(l.texto, l.codigo, l.ator, l.detalhe ? Ecoa(*l.detalhe) : std::string());
  // A single child is the result whatever its name, e.g.
  // <XResponse><XResult>ok</XResult></XResponse> returns "ok".
  if (l.filhos == 1) return std::move(l.textoPrimeiro);
  if (l.textoResultado)
    return l.resultadoEhPrimeiro ? std::move(l.textoPrimeiro) : std::move(*l.textoResultado);
  throw std::runtime_error("SOAP Response Packet: element matching function return not found, received \"" +
                           Ecoa(l.xmlResposta) + "\"");
}

class TClienteSNGPC final : public sngpcSoap {
 public:
  // usaDescricao decides which field gets the address. Leaving endereco_ empty is what makes the
  // first call read the description.
  TClienteSNGPC(std::shared_ptr<plataforma::TClienteHttp> transporte, bool usaDescricao, std::string endereco,
                submissao::TRelatoChamada* relato)
      : transporte_(std::move(transporte)), relato_(relato) {
    (usaDescricao ? descricao_ : endereco_) = std::move(endereco);
  }

  std::string ValidarUsuario(const std::string& Email, const std::string& Senha) override {
    return Chama("ValidarUsuario", {{"Email", Email}, {"Senha", Senha}});
  }

  std::string EnviaArquivoSNGPC(const std::string& Email, const std::string& Senha, const std::string& Arq,
                                const std::string& HashIdentificacao) override {
    return Chama(
        "EnviaArquivoSNGPC",
        {{"Email", Email}, {"Senha", Senha}, {"Arq", Arq, true}, {"HashIdentificacao", HashIdentificacao}});
  }

  std::string EnviaArquivoSNGPC(const std::string& Email, const std::string& Senha,
                                const submissao::TArquivoPacote& Arq,
                                const std::string& HashIdentificacao) override {
    // A static empty string gives TParametro's reference member a target that outlives the call.
    // The value is unused because arquivo is set.
    static const std::string kSemValor;
    return Chama("EnviaArquivoSNGPC", {{"Email", Email},
                                       {"Senha", Senha},
                                       {"Arq", kSemValor, true, &Arq},
                                       {"HashIdentificacao", HashIdentificacao}});
  }

  std::string ConsultaDadosArquivoSNGPC(const std::string& Email, const std::string& Senha,
                                        const std::string& CNPJ, const std::string& Hash) override {
    return Chama("ConsultaDadosArquivoSNGPC",
                 {{"Email", Email}, {"Senha", Senha}, {"CNPJ", CNPJ}, {"Hash", Hash}});
  }

 private:
  std::string Chama(const std::string& operacao, std::initializer_list<TParametro> parametros) {
    // Reads the description lazily, only when bound through one and no endpoint has been learned
    // yet.
    if (endereco_.empty() && !descricao_.empty()) LeDescricao();
    const auto definida = acoes_.find(operacao);
    // The description's soapAction for the operation wins. Otherwise the action is the service
    // namespace followed by the operation name.
    const std::string acao =
        definida != acoes_.end() ? definida->second : std::string(kNamespaceServico) + operacao;
    submissao::TRelatoChamada relato;
    relato.servico = "soap";
    relato.operacao = operacao;
    relato.chamada = operacao;
    relato.endereco = endereco_;
    relato.etapa = "envio";
    // The report is copied to the caller at each stage. After an exception it shows envio, the
    // transport's failing stage, servico or resposta.
    if (relato_) *relato_ = relato;
    TTextoPedido texto = Pedido(operacao, parametros);
    submissao::TCorpoArquivo pedido(std::move(texto.antes), texto.arquivo,
                                    submissao::TCorpoArquivo::Forma::Base64Linhas, std::move(texto.depois));
    plataforma::TRespostaHttp resposta;
    try {
      resposta = transporte_->Posta(
          endereco_, {"SOAPAction: \"" + acao + "\"", "Content-Type: text/xml; charset=\"utf-8\""}, pedido);
    } catch (const plataforma::ETransporte& e) {
      relato.pedidoCompleto = e.PedidoCompleto();
      relato.etapa = submissao::EtapaDaFalha(e);
      if (relato_) *relato_ = relato;
      const std::string causa = submissao::DescreveTransporte(e, transporte_->Opcoes().limiteResposta,
                                                              transporte_->Opcoes().segundosPrazoTotal);
      throw std::runtime_error(causa + " - URL:" + endereco_ + " - SOAPAction:" + acao);
    }
    relato.statusHttp = resposta.status;
    relato.pedidoCompleto = true;
    // servico when the status alone makes LeResposta fail; otherwise resposta until parsing
    // succeeds.
    relato.etapa = (resposta.status >= 300 && resposta.status != 500) ? "servico" : "resposta";
    if (relato_) *relato_ = relato;
    try {
      std::string resultado = LeResposta(resposta, endereco_);
      relato.etapa.clear();
      if (relato_) *relato_ = relato;
      return resultado;
    } catch (const submissao::EFalhaSoap&) {
      relato.etapa = "servico";
      if (relato_) *relato_ = relato;
      throw;
    }
  }

  // Read on first use and kept for the client's life; a failed read is tried
  // again by the next call.
  void LeDescricao() {
    plataforma::TRespostaHttp resposta;
    try {
      resposta = transporte_->Obtem(descricao_);
    } catch (const plataforma::ETransporte& e) {
      throw std::runtime_error(DescreveTransporte(e, *transporte_) + " - URL:" + descricao_);
    }
    // Unlike answers to operations, a description with status 500 also fails.
    if (resposta.status >= 300) FalhaStatus(resposta, descricao_);
    const plataforma::TDocumentoXml documento = LeDocumentoXml(resposta.corpo);

    std::string endereco, ligacao;
    const std::optional<TElementoXml> definicoes = documento.Raiz();
    const std::vector<TElementoXml> partes =
        definicoes && definicoes->NomeLocal() == "definitions" && definicoes->Namespace() == kWsdl
            ? definicoes->Filhos()
            : std::vector<TElementoXml>{};
    for (const TElementoXml& servico : partes) {
      if (!Wsdl(servico, "service", kServico)) continue;
      for (const TElementoXml& porta : servico.Filhos()) {
        if (!Wsdl(porta, "port", kPorta)) continue;
        // Each matching port overwrites ligacao and each SOAP address overwrites endereco, so the
        // last ones read win.
        ligacao = SemPrefixo(porta.Atributo("binding").value_or(""));
        for (const TElementoXml& destino : porta.Filhos())
          if (Soap(destino, "address")) endereco = destino.Atributo("location").value_or("");
      }
    }
    if (endereco.empty())
      throw std::runtime_error(std::string("Unable to retrieve the URL endpoint for Service/Port '") +
                               kServico + "'/'" + kPorta + "' from WSDL '" + descricao_ + "'");

    std::map<std::string, std::string> acoes;
    for (const TElementoXml& binding : partes) {
      // Only the binding named by the port is scanned. Operations without a soapAction keep the
      // default action built in Chama.
      if (!Wsdl(binding, "binding", ligacao)) continue;
      for (const TElementoXml& operacao : binding.Filhos()) {
        if (operacao.NomeLocal() != "operation" || operacao.Namespace() != kWsdl) continue;
        for (const TElementoXml& soap : operacao.Filhos())
          if (Soap(soap, "operation")) {
            if (auto acao = soap.Atributo("soapAction"))
              acoes[operacao.Atributo("name").value_or("")] = std::move(*acao);
          }
      }
    }
    // Both fields are set only after everything has succeeded, so an exception above leaves the
    // client unbound and unchanged.
    acoes_ = std::move(acoes);
    endereco_ = std::move(endereco);
  }

  std::shared_ptr<plataforma::TClienteHttp> transporte_;
  std::string descricao_;  // the description's location, when bound through it
  std::string endereco_;   // the endpoint; with a description, empty until it has been read
  std::map<std::string, std::string> acoes_;
  submissao::TRelatoChamada* relato_;
};

}  // namespace

sngpcSoapRef CriaClienteSNGPC(bool usaDescricao, const std::string& endereco,
                              std::shared_ptr<plataforma::TClienteHttp> transporte,
                              submissao::TRelatoChamada* relato) {
  std::string local = endereco;
  // An empty address falls back to the homologation endpoint, with "?WSDL" appended when a
  // description is wanted.
  if (local.empty())
    local = usaDescricao ? std::string(submissao::kEnderecoHomologacao) + "?WSDL"
                         : submissao::kEnderecoHomologacao;
  if (!transporte) transporte = std::make_shared<plataforma::TClienteHttp>(submissao::OpcoesHttpPadrao());
  return std::make_shared<TClienteSNGPC>(std::move(transporte), usaDescricao, std::move(local), relato);
}

// Feeds the given pieces through the same reader as live calls, so an answer can be checked
// without a transport.
std::string submissao::LeRespostaSNGPC(int status, const std::string& textoStatus,
                                       const std::string& tipoConteudo, std::string_view corpo,
                                       const std::string& endereco) {
  plataforma::TRespostaHttp r;
  r.status = status;
  r.textoStatus = textoStatus;
  r.tipoConteudo = tipoConteudo;
  r.corpo = corpo;
  return LeResposta(r, endereco);
}
