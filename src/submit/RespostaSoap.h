// Reading the service's SOAP answer: the envelope checked, then the
// operation's result or the fault it carries.
#pragma once

#include <string>

namespace plataforma {
struct TRespostaHttp;
}

namespace submissao {

// Returns the operation's result text; throws EFalhaSoap for a fault and
// std::runtime_error for an answer that is none.
std::string LeRespostaSoap(const plataforma::TRespostaHttp& r, const std::string& endereco);

// The failure for an HTTP status the service does not answer with: "<reason> (<status>) - '<address>'".
[[noreturn]] void FalhaStatusSoap(const plataforma::TRespostaHttp& r, const std::string& endereco);

}  // namespace submissao
