#include "submit/sngpc.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Http.h"
#include "platform/Texto.h"
#include "platform/Xml.h"
#include "submit/Base64.h"
#include "submit/Configuracao.h"

namespace {

constexpr std::string_view kNamespaceServico = "http://tempuri.org/";
constexpr std::string_view kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr std::string_view kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
constexpr std::string_view kWsdl = "http://schemas.xmlsoap.org/wsdl/";
constexpr std::string_view kWsdlSoap11 = "http://schemas.xmlsoap.org/wsdl/soap/";
constexpr std::string_view kWsdlSoap12 = "http://schemas.xmlsoap.org/wsdl/soap12/";
constexpr const char* kServico = "sngpc";
constexpr const char* kPorta = "sngpcSoap";

constexpr const char* kHomologacao = "http://homologacao.anvisa.gov.br/sngpc/webservice/sngpc.asmx";
constexpr const char* kProducao = "http://sngpc.anvisa.gov.br/webservice/sngpc.asmx";

constexpr std::string_view kAberturaEnvelope =
    "<?xml version=\"1.0\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<SOAP-ENV:Body>";
constexpr std::string_view kFechoEnvelope = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

using plataforma::ElementoXml;
using plataforma::IgualSemCaixa;

std::string EnderecoDoAmbiente(const char* variavel, const char* padrao) {
  std::string endereco = submissao::Configuracao(variavel);
  return endereco.empty() ? padrao : endereco;
}

bool Soap(const ElementoXml& e, std::string_view nomeLocal) {
  const std::string ns = e.Namespace();
  return e.NomeLocal() == nomeLocal && (ns == kWsdlSoap11 || ns == kWsdlSoap12);
}

bool Wsdl(const ElementoXml& e, std::string_view nomeLocal, std::string_view nome) {
  return e.NomeLocal() == nomeLocal && e.Namespace() == kWsdl && e.Atributo("name") == nome;
}

std::string SemPrefixo(const std::string& nomeQualificado) {
  const auto doisPontos = nomeQualificado.find(':');
  return doisPontos == std::string::npos ? nomeQualificado : nomeQualificado.substr(doisPontos + 1);
}

// The transport's own text, or the answer cap in the program's words.
std::string DescreveTransporte(const plataforma::ErroTransporte& e, const plataforma::ClienteHttp& cliente) {
  if (e.Motivo() == plataforma::ErroTransporte::Tipo::RespostaGrandeDemais)
    return "A resposta do servidor excede o limite de " +
           std::to_string(cliente.Opcoes().limiteResposta >> 20) + " MiB.";
  return e.what();
}

[[noreturn]] void FalhaStatus(const plataforma::RespostaHttp& r, const std::string& endereco) {
  throw std::runtime_error(r.textoStatus + " (" + std::to_string(r.status) + ") - '" + endereco + "'");
}

struct Parametro {
  const char* nome;
  const std::string& valor;
  bool binario = false;
};

void AcrescentaTexto(std::string& xml, const Parametro& p) {
  for (const char c : p.valor) {
    switch (c) {
      case '&':
        xml += "&amp;";
        break;
      case '<':
        xml += "&lt;";
        break;
      case '>':
        xml += "&gt;";
        break;
      // A raw CR would reach the service as LF.
      case '\r':
        xml += "&#13;";
        break;
      default:
        // XML 1.0 has no way to carry these, not even as references.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')
          throw std::runtime_error(std::string("O valor de ") + p.nome +
                                   " contém um caractere de controle que o XML não admite (código " +
                                   std::to_string(static_cast<int>(c)) + ").");
        xml += c;
    }
  }
}

std::string Pedido(std::string_view operacao, std::initializer_list<Parametro> parametros) {
  std::string xml(kAberturaEnvelope);
  xml.append("<").append(operacao).append(" xmlns=\"").append(kNamespaceServico).append("\">");
  for (const Parametro& p : parametros) {
    if (p.valor.empty()) {
      xml.append("<").append(p.nome).append("/>");
      continue;
    }
    xml.append("<").append(p.nome).append(">");
    if (p.binario)
      xml += submissao::CodificaBase64(p.valor);
    else
      AcrescentaTexto(xml, p);
    xml.append("</").append(p.nome).append(">");
  }
  xml.append("</").append(operacao).append(">").append(kFechoEnvelope);
  return xml;
}

[[noreturn]] void FalhaSoap(const ElementoXml& falha) {
  std::string codigo, texto, ator, detalhe;
  for (const ElementoXml& parte : falha.Filhos()) {
    const std::string nome = parte.NomeLocal();
    if (IgualSemCaixa(nome, "faultcode"))
      codigo = parte.Texto();
    else if (IgualSemCaixa(nome, "faultstring"))
      texto = parte.Texto();
    else if (IgualSemCaixa(nome, "faultactor"))
      ator = parte.Texto();
    else if (IgualSemCaixa(nome, "detail"))
      detalhe = parte.ComoXml();
  }
  throw EFalhaSoap(texto, codigo, ator, detalhe);
}

std::string LeResposta(const plataforma::RespostaHttp& r, const std::string& endereco) {
  if (r.status >= 300 && r.status != 500) FalhaStatus(r, endereco);
  if (IgualSemCaixa(r.tipoConteudo, "text/plain") || IgualSemCaixa(r.tipoConteudo, "text/html"))
    throw std::runtime_error("Received content of invalid Content-Type setting: " + r.tipoConteudo +
                             " - SOAP expects \"text/xml\"");

  const plataforma::DocumentoXml documento(r.corpo);
  const std::optional<ElementoXml> envelope = documento.Raiz();
  if (!envelope) throw std::runtime_error("Invalid SOAP Response");
  const std::string ns = envelope->Namespace();
  if (envelope->NomeLocal() != "Envelope" || (ns != kSoap11 && ns != kSoap12))
    throw std::runtime_error("DocumentElement " + std::string(kSoap11) + ":Envelope expected, " + ns + ":" +
                             envelope->NomeLocal() + " found");
  if (envelope->QuantidadeNos() == 0) throw std::runtime_error("Invalid SOAP request");

  std::optional<ElementoXml> cabecalho, corpo;
  for (const ElementoXml& filho : envelope->Filhos()) {
    const std::string nome = filho.NomeLocal();
    std::optional<ElementoXml>* destino = nome == "Header" ? &cabecalho : nome == "Body" ? &corpo : nullptr;
    if (!destino) continue;
    if (*destino) throw std::runtime_error("Invalid SOAP response");
    *destino = filho;
  }
  // Without a body there is no answer to give, not even an empty one.
  if (!corpo) throw std::runtime_error("Invalid SOAP response");

  if (cabecalho)
    for (const ElementoXml& entrada : cabecalho->Filhos()) {
      const std::optional<std::string> entender = entrada.Atributo("mustUnderstand");
      if (entender && (*entender == "1" || IgualSemCaixa(*entender, "true")))
        throw std::runtime_error("Soap header " + entrada.NomeLocal() +
                                 " with attribute 'mustUnderstand' set to true was not handled");
    }

  const std::vector<ElementoXml> conteudo = corpo->Filhos();
  if (conteudo.empty()) return {};
  const ElementoXml& resposta = conteudo.front();
  if (resposta.NomeLocal() == "Fault") FalhaSoap(resposta);

  const std::vector<ElementoXml> filhos = resposta.Filhos();
  if (filhos.size() == 1) return filhos.front().Texto();
  for (const ElementoXml& filho : filhos) {
    const std::string nome = filho.NomeLocal();
    if (IgualSemCaixa(nome, "Result") || IgualSemCaixa(nome, "Return")) return filho.Texto();
  }
  throw std::runtime_error("SOAP Response Packet: element matching function return not found, received \"" +
                           resposta.ComoXml() + "\"");
}

class TClienteSNGPC final : public sngpcSoap {
 public:
  TClienteSNGPC(std::shared_ptr<plataforma::ClienteHttp> transporte, bool usaDescricao, std::string endereco)
      : transporte_(std::move(transporte)) {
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

  std::string ConsultaDadosArquivoSNGPC(const std::string& Email, const std::string& Senha,
                                        const std::string& CNPJ, const std::string& Hash) override {
    return Chama("ConsultaDadosArquivoSNGPC",
                 {{"Email", Email}, {"Senha", Senha}, {"CNPJ", CNPJ}, {"Hash", Hash}});
  }

 private:
  std::string Chama(const std::string& operacao, std::initializer_list<Parametro> parametros) {
    if (endereco_.empty() && !descricao_.empty()) LeDescricao();
    const auto definida = acoes_.find(operacao);
    const std::string acao =
        definida != acoes_.end() ? definida->second : std::string(kNamespaceServico) + operacao;
    const std::string pedido = Pedido(operacao, parametros);
    plataforma::RespostaHttp resposta;
    try {
      resposta = transporte_->Posta(
          endereco_, {"SOAPAction: \"" + acao + "\"", "Content-Type: text/xml; charset=\"utf-8\""}, pedido);
    } catch (const plataforma::ErroTransporte& e) {
      throw std::runtime_error(DescreveTransporte(e, *transporte_) + " - URL:" + endereco_ +
                               " - SOAPAction:" + acao);
    }
    return LeResposta(resposta, endereco_);
  }

  // Read on first use and kept for the client's life; a failed read is tried
  // again by the next call.
  void LeDescricao() {
    plataforma::RespostaHttp resposta;
    try {
      resposta = transporte_->Obtem(descricao_);
    } catch (const plataforma::ErroTransporte& e) {
      throw std::runtime_error(DescreveTransporte(e, *transporte_) + " - URL:" + descricao_);
    }
    if (resposta.status >= 300) FalhaStatus(resposta, descricao_);
    const plataforma::DocumentoXml documento(resposta.corpo);

    std::string endereco, ligacao;
    const std::optional<ElementoXml> definicoes = documento.Raiz();
    const std::vector<ElementoXml> partes =
        definicoes && definicoes->NomeLocal() == "definitions" && definicoes->Namespace() == kWsdl
            ? definicoes->Filhos()
            : std::vector<ElementoXml>{};
    for (const ElementoXml& servico : partes) {
      if (!Wsdl(servico, "service", kServico)) continue;
      for (const ElementoXml& porta : servico.Filhos()) {
        if (!Wsdl(porta, "port", kPorta)) continue;
        ligacao = SemPrefixo(porta.Atributo("binding").value_or(""));
        for (const ElementoXml& destino : porta.Filhos())
          if (Soap(destino, "address")) endereco = destino.Atributo("location").value_or("");
      }
    }
    if (endereco.empty())
      throw std::runtime_error(std::string("Unable to retrieve the URL endpoint for Service/Port '") +
                               kServico + "'/'" + kPorta + "' from WSDL '" + descricao_ + "'");

    std::map<std::string, std::string> acoes;
    for (const ElementoXml& binding : partes) {
      if (!Wsdl(binding, "binding", ligacao)) continue;
      for (const ElementoXml& operacao : binding.Filhos()) {
        if (operacao.NomeLocal() != "operation" || operacao.Namespace() != kWsdl) continue;
        for (const ElementoXml& soap : operacao.Filhos())
          if (Soap(soap, "operation")) {
            if (auto acao = soap.Atributo("soapAction"))
              acoes[operacao.Atributo("name").value_or("")] = std::move(*acao);
          }
      }
    }
    acoes_ = std::move(acoes);
    endereco_ = std::move(endereco);
  }

  std::shared_ptr<plataforma::ClienteHttp> transporte_;
  std::string descricao_;  // the description's location, when bound through it
  std::string endereco_;   // the endpoint; with a description, empty until it has been read
  std::map<std::string, std::string> acoes_;
};

}  // namespace

std::string EnderecoHomologacao() {
  return EnderecoDoAmbiente("TRAMALDO_URL_HOMOLOGACAO", kHomologacao);
}

std::string EnderecoProducao() {
  return EnderecoDoAmbiente("TRAMALDO_URL_PRODUCAO", kProducao);
}

sngpcSoapRef CriaClienteSNGPC(bool usaDescricao, const std::string& endereco,
                              std::shared_ptr<plataforma::ClienteHttp> transporte) {
  std::string local = endereco;
  if (local.empty()) local = usaDescricao ? EnderecoHomologacao() + "?WSDL" : EnderecoHomologacao();
  if (!transporte) transporte = std::make_shared<plataforma::ClienteHttp>(submissao::OpcoesTransporte());
  return std::make_shared<TClienteSNGPC>(std::move(transporte), usaDescricao, std::move(local));
}
