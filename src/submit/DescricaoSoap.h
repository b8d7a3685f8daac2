// The service description (WSDL): where the service's port answers and the
// SOAPAction of each operation its binding names.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace plataforma {
class TClienteHttp;
}

namespace submissao {

struct TDescricaoSoap {
  std::string endereco;                      // of the port sngpcSoap of the service sngpc
  std::map<std::string, std::string> acoes;  // SOAPAction by operation, as the port's binding gives them
};

// Fetches the description at `local` and reads it; throws std::runtime_error
// when it cannot be fetched or read, or names no address for the port.
TDescricaoSoap ObtemDescricaoSoap(plataforma::TClienteHttp& transporte, const std::string& local);

// Reads a description already fetched from `local`.
TDescricaoSoap LeDescricaoSoap(std::string_view corpo, const std::string& local);

}  // namespace submissao
