// The text of a SOAP request to the service: the envelope, the operation and
// its parameters, escaped as XML 1.0 requires.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "submit/Chamada.h"

namespace submissao {

// The service's namespace: its operations' element and the default SOAPAction.
inline constexpr std::string_view kNamespaceServico = "http://tempuri.org/";

struct TParametroSoap {
  const char* nome;
  const std::string& valor;
  bool binario = false;                      // bytes, written as Base64
  const TArquivoEnviado* arquivo = nullptr;  // the value's bytes are in this file
};

// The request's text, but for an archive read from its file: that goes
// between `antes` and `depois`.
struct TTextoPedido {
  std::string antes;
  const TArquivoEnviado* arquivo = nullptr;
  std::string depois;
};

// Throws std::runtime_error when a text value holds a character XML cannot carry.
TTextoPedido PedidoSoap(std::string_view operacao, std::initializer_list<TParametroSoap> parametros);

}  // namespace submissao
