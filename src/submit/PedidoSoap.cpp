/*
 * Builds the text of a SOAP request: the envelope, then the operation element in the service's
 * namespace, then one element per parameter in the order given. A parameter whose bytes live in a
 * file is not copied in. Its opening tag ends `antes`, and everything after it, from its closing
 * tag onward, goes to `depois`, so the caller writes the file's bytes between the two. Text values
 * are checked for characters XML 1.0 cannot carry, then escaped. Binary values become Base64.
 */
#include "submit/PedidoSoap.h"

#include <stdexcept>

#include "platform/Xml.h"
#include "submit/Base64.h"

namespace submissao {
namespace {

constexpr std::string_view kAberturaEnvelope =
    "<?xml version=\"1.0\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<SOAP-ENV:Body>";
constexpr std::string_view kFechoEnvelope = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

// Throws before anything is appended, so a refused value never leaves a partial element in `xml`.
void AcrescentaTexto(std::string& xml, const TParametroSoap& p) {
  // XML 1.0 has no way to carry these, not even as references.
  for (const char c : p.valor)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
      throw std::runtime_error(std::string("O valor de ") + p.nome +
                               " contém um caractere de controle que o XML não admite (código " +
                               std::to_string(static_cast<int>(c)) + ").");
  xml += plataforma::TextoXml(p.valor);
}

}  // namespace

TTextoPedido PedidoSoap(std::string_view operacao, std::initializer_list<TParametroSoap> parametros) {
  TTextoPedido pedido;
  // `xml` points at the piece now being written. It moves to `depois` once a file parameter has
  // opened its element.
  std::string* xml = &pedido.antes;
  xml->assign(kAberturaEnvelope);
  xml->append("<").append(operacao).append(" xmlns=\"").append(kNamespaceServico).append("\">");
  for (const TParametroSoap& p : parametros) {
    // An empty value, or a file of zero bytes, becomes a self-closing element such as "<nome/>",
    // with no content and no file reference.
    if (p.arquivo ? p.arquivo->tamanho == 0 : p.valor.empty()) {
      xml->append("<").append(p.nome).append("/>");
      continue;
    }
    xml->append("<").append(p.nome).append(">");
    if (p.arquivo) {
      pedido.arquivo = p.arquivo;
      xml = &pedido.depois;
    } else if (p.binario) {
      *xml += CodificaBase64(p.valor);
    } else {
      AcrescentaTexto(*xml, p);
    }
    xml->append("</").append(p.nome).append(">");
  }
  xml->append("</").append(operacao).append(">").append(kFechoEnvelope);
  return pedido;
}

}  // namespace submissao
