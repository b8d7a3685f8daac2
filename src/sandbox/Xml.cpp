// Its own XML reading and schema compiler, not the platform's: the stand-in judges the client independently.
#include "sandbox/Xml.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <climits>
#include <mutex>

#include "platform/Texto.h"
#include "platform/Xml.h"

namespace sandbox {

namespace {

// The namespace that the root and header elements accepted by LeMensagem must carry.
constexpr std::string_view kNamespaceSngpc = "urn:sngpc-schema";
// Caps the messages ColetaErro keeps for one schema parse or one validation; later ones are
// dropped and not counted.
constexpr std::size_t kMaximoErros = 50;

using TDocumento = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Discards libxml2's global error reports. IniciaXml installs it so that nothing is printed;
// messages are taken from the parser context or gathered through ColetaErro instead.
void Silencio(void*, xmlErrorPtr) {}

// Formats as "linha N: message", trimming the message because libxml2 ends its messages with a
// newline.
std::string DescreveErro(const xmlError* e) {
  if (e == nullptr || e->message == nullptr) return "erro desconhecido";
  return "linha " + std::to_string(e->line) + ": " + std::string(plataforma::Aparado(e->message));
}

// Parses by the platform's policy for outside XML. `erro` receives the
// parser's message; `dtd` tells that a DOCTYPE stopped the parse.
TDocumento Analisa(std::string_view bytes, bool textosGrandes, std::string& erro, bool& dtd) {
  TDocumento doc(nullptr, xmlFreeDoc);
  dtd = false;
  // xmlCtxtReadMemory takes the size as an int, so larger input is refused before the cast.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    erro = "documento grande demais";
    return doc;
  }
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> contexto(xmlNewParserCtxt(),
                                                                        xmlFreeParserCtxt);
  if (!contexto) throw std::bad_alloc();
  // Set on the context before reading, so that a DOCTYPE stops the parse before its declarations
  // are read.
  plataforma::RecusaDoctype(contexto.get());
  doc.reset(xmlCtxtReadMemory(contexto.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                              plataforma::OpcoesXmlSeguras(textosGrandes)));
  // Checked before well-formedness so that a refused DOCTYPE is reported as such and not as the
  // parse error it causes. erro stays untouched in that case.
  dtd = plataforma::DoctypeRecusado(contexto.get());
  if (dtd) {
    doc.reset();
  } else if (!doc || !contexto->wellFormed) {
    erro = DescreveErro(xmlCtxtGetLastError(contexto.get()));
    doc.reset();
  }
  return doc;
}

std::string_view Nome(const xmlNode* n) {
  return reinterpret_cast<const char*>(n->name);
}

std::string_view Namespace(const xmlNode* n) {
  // Empty when the node has no namespace, so an empty ns passed to Eh matches only unqualified
  // elements.
  return n->ns && n->ns->href ? std::string_view(reinterpret_cast<const char*>(n->ns->href))
                              : std::string_view();
}

bool Eh(const xmlNode* n, std::string_view nome, std::string_view ns) {
  return n->type == XML_ELEMENT_NODE && Nome(n) == nome && Namespace(n) == ns;
}

// Uses Clark notation, for example {urn:sngpc-schema}cabecalho, or the bare name when there is no
// namespace.
std::string NomeCompleto(const xmlNode* n) {
  const auto ns = Namespace(n);
  return ns.empty() ? std::string(Nome(n)) : "{" + std::string(ns) + "}" + std::string(Nome(n));
}

// A name from the request, cut like every other echo: it reaches the fault and
// the log.
constexpr std::size_t kEcoMaximo = 64;
// Example: a 70-byte name keeps bytes 0 to 63 plus "...". If byte 64 is a continuation byte, the
// cut moves back to the lead byte of its sequence, so the echo ends on the last whole character.
std::string NomeEcoado(const xmlNode* n) {
  const std::string nome = NomeCompleto(n);
  if (nome.size() <= kEcoMaximo) return nome;
  std::size_t corte = kEcoMaximo;
  // Never in the middle of a UTF-8 sequence.
  while (corte > 0 && (static_cast<unsigned char>(nome[corte]) & 0xC0) == 0x80) --corte;
  return nome.substr(0, corte) + "...";
}

const xmlNode* PrimeiroElemento(const xmlNode* pai) {
  for (const xmlNode* n = pai->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE) return n;
  return nullptr;
}

const xmlNode* Filho(const xmlNode* pai, std::string_view nome, std::string_view ns) {
  for (const xmlNode* n = pai->children; n; n = n->next)
    if (Eh(n, nome, ns)) return n;
  return nullptr;
}

// A null node gives an empty string, so absent parameters and header fields read as empty.
// Otherwise the result is the text of all descendants joined together.
std::string Conteudo(const xmlNode* n) {
  if (n == nullptr) return {};
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}

// destino is the std::vector<std::string> that was passed when the handler was installed.
void ColetaErro(void* destino, xmlErrorPtr e) {
  auto& erros = *static_cast<std::vector<std::string>*>(destino);
  if (erros.size() < kMaximoErros) erros.push_back(DescreveErro(e));
}

}  // namespace

// Sets the handler both for the calling thread and as the default for threads created later, which
// is why this must run before any other thread starts.
void IniciaXml() {
  xmlInitParser();
  // Schema includes may come from local files, never from the network.
  xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
  xmlSetStructuredErrorFunc(nullptr, Silencio);
  xmlThrDefSetStructuredErrorFunc(nullptr, Silencio);
}

// The checks run in a fixed order, each throwing its own fault: DTD, well-formedness, root, SOAP
// version, Header/Body layout, mustUnderstand headers, then the operation. The first failure
// decides the answer.
TChamadaSoap LeRequisicao(std::string_view corpo) {
  std::string erro;
  bool dtd = false;
  // The archive travels as one text node far beyond the parser's default limits.
  const TDocumento doc = Analisa(corpo, true, erro, dtd);
  if (dtd)
    throw EPedidoRecusado("Client",
                          "Requisição inválida: uma mensagem SOAP não pode conter DTD (DOCTYPE); "
                          "entidades não são carregadas nem expandidas.");
  if (!doc)
    throw EPedidoRecusado("Client", "Requisição inválida: o corpo não é um XML bem formado (" + erro + ").");
  const xmlNode* envelope = xmlDocGetRootElement(doc.get());
  if (envelope == nullptr)
    throw EPedidoRecusado("Client", "Requisição inválida: o documento não tem elemento raiz.");
  // A SOAP 1.2 root gets its own message; any other root falls through to the generic
  // VersionMismatch below.
  if (Eh(envelope, "Envelope", kNamespaceSoap12))
    throw EPedidoRecusado("VersionMismatch", "Envelope SOAP 1.2 não é aceito: este serviço usa SOAP 1.1 (" +
                                                 std::string(kNamespaceSoap11) + ").");
  if (!Eh(envelope, "Envelope", kNamespaceSoap11))
    throw EPedidoRecusado("VersionMismatch",
                          "Requisição inválida: o elemento raiz deve ser Envelope no namespace " +
                              std::string(kNamespaceSoap11) + "; encontrado " + NomeEcoado(envelope) + ".");

  const xmlNode* cabecalho = nullptr;
  const xmlNode* corpoSoap = nullptr;
  // Only Header and Body in the SOAP 1.1 namespace are looked at, and other children pass. A
  // Header followed by a Body is accepted; a Body followed by a Header is refused.
  for (const xmlNode* n = envelope->children; n; n = n->next) {
    if (Eh(n, "Header", kNamespaceSoap11)) {
      if (cabecalho || corpoSoap)
        throw EPedidoRecusado("Client", "Requisição inválida: Header repetido ou depois do Body.");
      cabecalho = n;
    } else if (Eh(n, "Body", kNamespaceSoap11)) {
      if (corpoSoap) throw EPedidoRecusado("Client", "Requisição inválida: o Envelope tem mais de um Body.");
      corpoSoap = n;
    }
  }
  if (corpoSoap == nullptr) throw EPedidoRecusado("Client", "Requisição inválida: o Envelope não tem Body.");
  if (cabecalho) {
    for (const xmlNode* n = cabecalho->children; n; n = n->next) {
      if (n->type != XML_ELEMENT_NODE) continue;
      // Only an attribute qualified with the SOAP 1.1 namespace counts, and only "1" or "true"
      // make the header mandatory. "0", "false" or no attribute let the header pass unread.
      xmlChar* valor =
          xmlGetNsProp(n, BAD_CAST "mustUnderstand", BAD_CAST std::string(kNamespaceSoap11).c_str());
      const bool obrigatorio =
          valor && (xmlStrEqual(valor, BAD_CAST "1") || xmlStrEqual(valor, BAD_CAST "true"));
      xmlFree(valor);
      if (obrigatorio)
        throw EPedidoRecusado(
            "MustUnderstand",
            "O cabeçalho SOAP " + NomeEcoado(n) + " tem mustUnderstand e não é entendido por este serviço.");
    }
  }

  // The first element child of Body is taken as the operation; any later siblings are ignored.
  const xmlNode* operacao = PrimeiroElemento(corpoSoap);
  if (operacao == nullptr)
    throw EPedidoRecusado("Client", "Requisição inválida: o Body está vazio; falta a operação.");
  TChamadaSoap chamada;
  chamada.operacao = Nome(operacao);
  if (Namespace(operacao) != kNamespaceServico ||
      (chamada.operacao != "ValidarUsuario" && chamada.operacao != "EnviaArquivoSNGPC" &&
       chamada.operacao != "ConsultaDadosArquivoSNGPC"))
    throw EPedidoRecusado("Client", "Operação desconhecida: " + NomeEcoado(operacao) +
                                        ". O serviço oferece ValidarUsuario, EnviaArquivoSNGPC e "
                                        "ConsultaDadosArquivoSNGPC no namespace " +
                                        std::string(kNamespaceServico) + ".");
  // Parameters are the operation's element children in the service namespace; unqualified ones are
  // skipped, and for duplicates emplace keeps the first. Each value is the element's text, so
  // nested markup is flattened.
  for (const xmlNode* n = operacao->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE && Namespace(n) == kNamespaceServico)
      chamada.parametros.emplace(std::string(Nome(n)), Conteudo(n));
  return chamada;
}

// Holds the compiled schema, which ~TSchema frees; the mutex makes LeMensagem's validations run
// one at a time.
struct TSchema::Impl {
  xmlSchemaPtr schema = nullptr;
  // Validation only reads the compiled schema, but libxml2 does not promise that; one at a time is cheap
  // here.
  std::mutex trava;
};

TSchema::TSchema(const std::string& caminho) : impl_(std::make_unique<Impl>()) {
  std::vector<std::string> erros;
  // libxml2 opens the path, and includes resolve through the loader set in IniciaXml, so IniciaXml
  // must run first.
  xmlSchemaParserCtxtPtr contexto = xmlSchemaNewParserCtxt(caminho.c_str());
  if (contexto == nullptr) throw std::runtime_error("não foi possível abrir o schema " + caminho);
  xmlSchemaSetParserStructuredErrors(contexto, ColetaErro, &erros);
  impl_->schema = xmlSchemaParse(contexto);
  // The parser context is freed before the check because the compiled schema does not depend on
  // it.
  xmlSchemaFreeParserCtxt(contexto);
  if (impl_->schema == nullptr) {
    std::string mensagem = "não foi possível carregar o schema " + caminho;
    for (const auto& e : erros) mensagem += "\n  " + e;
    throw std::runtime_error(mensagem);
  }
}

TSchema::~TSchema() {
  if (impl_ && impl_->schema) xmlSchemaFree(impl_->schema);
}

TMensagem LeMensagem(std::string_view xml, const TSchema* schema) {
  std::string erro;
  bool dtd = false;
  const TDocumento doc = Analisa(xml, false, erro, dtd);
  if (dtd) throw EMensagemInvalida("o arquivo envio.xml contém uma DTD (DOCTYPE), que não é aceita");
  if (!doc) throw EMensagemInvalida("o arquivo envio.xml não é um XML bem formado (" + erro + ")");
  const xmlNode* raiz = xmlDocGetRootElement(doc.get());
  TMensagem m;
  // An inventory has a single date, which is copied to both dataInicio and dataFim.
  if (raiz && Eh(raiz, "mensagemSNGPCInventario", kNamespaceSngpc)) {
    m.inventario = true;
  } else if (raiz == nullptr || !Eh(raiz, "mensagemSNGPC", kNamespaceSngpc)) {
    throw EMensagemInvalida(
        "o elemento raiz de envio.xml deve ser mensagemSNGPC ou mensagemSNGPCInventario no namespace "
        "urn:sngpc-schema; encontrado: " +
        (raiz ? NomeCompleto(raiz) : std::string("nenhum")));
  }
  // Without a cabecalho the fields stay empty, but the message is still accepted and validated.
  if (const xmlNode* c = Filho(raiz, "cabecalho", kNamespaceSngpc)) {
    m.cnpjEmissor = plataforma::Aparado(Conteudo(Filho(c, "cnpjEmissor", kNamespaceSngpc)));
    if (m.inventario) {
      m.dataInicio = m.dataFim = plataforma::Aparado(Conteudo(Filho(c, "data", kNamespaceSngpc)));
    } else {
      m.dataInicio = plataforma::Aparado(Conteudo(Filho(c, "dataInicio", kNamespaceSngpc)));
      m.dataFim = plataforma::Aparado(Conteudo(Filho(c, "dataFim", kNamespaceSngpc)));
    }
  }
  if (schema) {
    // The lock covers the whole validation, so concurrent uploads are validated one after another.
    std::lock_guard trava(schema->impl_->trava);
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validacao(
        xmlSchemaNewValidCtxt(schema->impl_->schema), xmlSchemaFreeValidCtxt);
    if (!validacao) throw std::bad_alloc();
    xmlSchemaSetValidStructuredErrors(validacao.get(), ColetaErro, &m.errosSchema);
    const int r = xmlSchemaValidateDoc(validacao.get(), doc.get());
    // A nonzero result with no collected message still adds one entry, so a rejected document
    // never comes back with an empty errosSchema.
    if (r != 0 && m.errosSchema.empty()) m.errosSchema.push_back("o validador não aceitou o documento");
  }
  return m;
}

}  // namespace sandbox
