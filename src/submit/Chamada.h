// What a call to the service takes along and what it tells of itself: the
// types both ways to the service share.
#pragma once

#include <cstdint>
#include <string>

namespace submissao {

// A file on disk sent as the call's payload: read in blocks while the request
// goes out, so it is never held whole. The file must hold exactly `tamanho`
// bytes, the length announced before the first byte is sent.
struct TArquivoEnviado {
  std::string caminho;
  std::uint64_t tamanho = 0;
};

// What a call did on the wire, for the run's status record. The client fills it
// as the call goes; the caller owns it.
struct TRelatoChamada {
  std::string servico;   // "soap" or "rest"
  std::string operacao;  // the operation asked for: "EnviaArquivoSNGPC", "ConsultaDadosArquivoSNGPC"
  std::string chamada;   // the last call made on the wire, such as "GetToken"
  std::string endereco;  // the endpoint the request went to
  int statusHttp = 0;    // of the answer; 0 when none came
  // Every byte of the request was handed to the connection, by the transport's
  // own count: the service may have taken it even when no answer came.
  bool pedidoCompleto = false;
  // Where a failed call stopped: "configuracao" (the options name no address
  // for it: nothing sent), "conexao" (no connection), "envio" (the request did
  // not go out whole), "resposta" (the answer did not come whole or could not
  // be read), "servico" (the service answered with a failure: an HTTP error
  // status or a SOAP fault). Empty after a call that returned.
  std::string etapa;
};

}  // namespace submissao
