// Its own XML escaper, not the platform's: the stand-in judges the client's XML independently.
#include "sandbox/Soap.h"

#include "platform/Texto.h"

namespace sandbox {

namespace {

// Matches the Char production of XML 1.0: tab, LF, CR and the ranges that leave out the other C0
// controls, the surrogates and U+FFFE/U+FFFF. TextoXmlValido replaces any other character.
bool CaractereXml(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Every answer starts with this prefix: the declaration, a SOAP 1.1 Envelope that also declares
// the xsi and xsd prefixes, and the opening Body. kFechamentoEnvelope closes both.
constexpr std::string_view kAberturaEnvelope =
    R"(<?xml version="1.0" encoding="utf-8"?>)"
    R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/")"
    R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">)"
    R"(<soap:Body>)";
constexpr std::string_view kFechamentoEnvelope = "</soap:Body></soap:Envelope>";

}  // namespace

// Walks the input one UTF-8 sequence at a time. SequenciaUtf8 gives the length of the sequence and
// its decoded character, or 0 when the bytes there are not valid. The output is never longer than
// the input, since each replacement is a single byte and valid sequences are copied unchanged.
std::string TextoXmlValido(std::string_view texto) {
  std::string s;
  s.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    char32_t c = 0;
    const std::size_t n = plataforma::SequenciaUtf8(texto, i, c);
    if (n == 0 || !CaractereXml(c)) {
      s += '?';
      // A byte that starts no valid sequence yields one '?' and reading resumes at the next byte.
      // A well-formed sequence for a character XML refuses, such as U+0001, gives a single '?' for
      // all its bytes.
      i += n == 0 ? 1 : n;
    } else {
      s.append(texto.substr(i, n));
      i += n;
    }
  }
  return s;
}

std::string EscapaXml(std::string_view texto) {
  std::string s;
  // Sanitizes first, so escaping sees only valid UTF-8, and multi-byte sequences pass byte by byte
  // through the default branch. The reserve leaves an eighth of extra room for entities.
  s.reserve(texto.size() + texto.size() / 8);
  for (char c : TextoXmlValido(texto)) {
    switch (c) {
      case '&':
        s += "&amp;";
        break;
      case '<':
        s += "&lt;";
        break;
      case '>':
        s += "&gt;";
        break;
      case '"':
        s += "&quot;";
        break;
      case '\r':
        s += "&#13;";
        break;
      default:
        s += c;
    }
  }
  return s;
}

std::string RespostaSoap(std::string_view operacao, std::string_view resultado) {
  std::string s(kAberturaEnvelope);
  s.append("<").append(operacao).append("Response xmlns=\"").append(kNamespaceServico).append("\">");
  s.append("<").append(operacao).append("Result>");
  s.append(EscapaXml(resultado));
  s.append("</").append(operacao).append("Result>");
  s.append("</").append(operacao).append("Response>");
  s.append(kFechamentoEnvelope);
  return s;
}

// The code is passed without a prefix and gains "soap:", so "Client" becomes soap:Client, bound by
// the envelope's soap namespace. An empty detail element is always emitted.
std::string FaultSoap(std::string_view codigo, std::string_view mensagem) {
  std::string s(kAberturaEnvelope);
  s.append("<soap:Fault><faultcode>soap:").append(EscapaXml(codigo)).append("</faultcode>");
  s.append("<faultstring>").append(EscapaXml(mensagem)).append("</faultstring>");
  s.append("<detail /></soap:Fault>");
  s.append(kFechamentoEnvelope);
  return s;
}

// Builds the WSDL from one table in four passes over kOperacoes: schema elements, In/Out messages,
// portType and binding, followed by the service port pointing at endereco. Each operation returns
// a string Result. LeRequisicao in Xml.cpp checks the same three names separately, so an added
// operation must be added there too.
std::string DescricaoServico(std::string_view endereco) {
  struct Operacao {
    std::string_view nome;
    std::string_view parametros;
  };
  static constexpr Operacao kOperacoes[] = {
      {"ValidarUsuario", R"(<s:element minOccurs="0" maxOccurs="1" name="Email" type="s:string" />)"
                         R"(<s:element minOccurs="0" maxOccurs="1" name="Senha" type="s:string" />)"},
      {"EnviaArquivoSNGPC",
       R"(<s:element minOccurs="0" maxOccurs="1" name="Email" type="s:string" />)"
       R"(<s:element minOccurs="0" maxOccurs="1" name="Senha" type="s:string" />)"
       R"(<s:element minOccurs="0" maxOccurs="1" name="Arq" type="s:base64Binary" />)"
       R"(<s:element minOccurs="0" maxOccurs="1" name="HashIdentificacao" type="s:string" />)"},
      {"ConsultaDadosArquivoSNGPC",
       R"(<s:element minOccurs="0" maxOccurs="1" name="Email" type="s:string" />)"
       R"(<s:element minOccurs="0" maxOccurs="1" name="Senha" type="s:string" />)"
       R"(<s:element minOccurs="0" maxOccurs="1" name="CNPJ" type="s:string" />)"
       R"(<s:element minOccurs="0" maxOccurs="1" name="Hash" type="s:string" />)"},
  };
  const std::string ns(kNamespaceServico);

  std::string s =
      R"(<?xml version="1.0" encoding="utf-8"?>)"
      "\n"
      R"(<wsdl:definitions xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/")"
      R"( xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:s="http://www.w3.org/2001/XMLSchema")"
      R"( xmlns:tns=")" +
      ns + R"(" targetNamespace=")" + ns + "\">\n";
  s += "  <wsdl:types>\n    <s:schema elementFormDefault=\"qualified\" targetNamespace=\"" + ns + "\">\n";
  for (const auto& op : kOperacoes) {
    const std::string nome(op.nome);
    s += "      <s:element name=\"" + nome + "\"><s:complexType><s:sequence>" + std::string(op.parametros) +
         "</s:sequence></s:complexType></s:element>\n";
    s += "      <s:element name=\"" + nome +
         "Response\"><s:complexType><s:sequence><s:element minOccurs=\"0\" maxOccurs=\"1\" name=\"" + nome +
         "Result\" type=\"s:string\" /></s:sequence></s:complexType></s:element>\n";
  }
  s += "    </s:schema>\n  </wsdl:types>\n";
  for (const auto& op : kOperacoes) {
    const std::string nome(op.nome);
    s += "  <wsdl:message name=\"" + nome + "SoapIn\"><wsdl:part name=\"parameters\" element=\"tns:" + nome +
         "\" /></wsdl:message>\n";
    s += "  <wsdl:message name=\"" + nome + "SoapOut\"><wsdl:part name=\"parameters\" element=\"tns:" + nome +
         "Response\" /></wsdl:message>\n";
  }
  s += "  <wsdl:portType name=\"sngpcSoap\">\n";
  for (const auto& op : kOperacoes) {
    const std::string nome(op.nome);
    s += "    <wsdl:operation name=\"" + nome + "\"><wsdl:input message=\"tns:" + nome +
         "SoapIn\" /><wsdl:output message=\"tns:" + nome + "SoapOut\" /></wsdl:operation>\n";
  }
  s += "  </wsdl:portType>\n";
  s += "  <wsdl:binding name=\"sngpcSoap\" type=\"tns:sngpcSoap\">\n";
  s += "    <soap:binding transport=\"http://schemas.xmlsoap.org/soap/http\" />\n";
  for (const auto& op : kOperacoes) {
    const std::string nome(op.nome);
    s += "    <wsdl:operation name=\"" + nome + "\"><soap:operation soapAction=\"" + ns + nome +
         "\" style=\"document\" /><wsdl:input><soap:body use=\"literal\" /></wsdl:input>"
         "<wsdl:output><soap:body use=\"literal\" /></wsdl:output></wsdl:operation>\n";
  }
  s += "  </wsdl:binding>\n";
  s += "  <wsdl:service name=\"sngpc\">\n    <wsdl:port name=\"sngpcSoap\" binding=\"tns:sngpcSoap\">\n";
  // endereco is the only caller-supplied text in the description, so it is the only part that is
  // escaped.
  s += "      <soap:address location=\"" + EscapaXml(endereco) + "\" />\n";
  s += "    </wsdl:port>\n  </wsdl:service>\n</wsdl:definitions>\n";
  return s;
}

}  // namespace sandbox
