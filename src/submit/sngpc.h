// Client of the agency's SNGPC web service (SOAP 1.1, document/literal, wrapped).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "submit/Chamada.h"

namespace plataforma {
class TClienteHttp;
}

// The service's operations, in the order of its interface. Texts are UTF-8; Arq
// holds raw bytes, or names the file that holds them. Each call returns the
// service's answer text unchanged or throws std::runtime_error with the
// failure's message.
class sngpcSoap {
 public:
  virtual ~sngpcSoap() = default;
  virtual std::string ValidarUsuario(const std::string& Email, const std::string& Senha) = 0;
  virtual std::string EnviaArquivoSNGPC(const std::string& Email, const std::string& Senha,
                                        const std::string& Arq, const std::string& HashIdentificacao) = 0;
  virtual std::string EnviaArquivoSNGPC(const std::string& Email, const std::string& Senha,
                                        const submissao::TArquivoEnviado& Arq,
                                        const std::string& HashIdentificacao) = 0;
  virtual std::string ConsultaDadosArquivoSNGPC(const std::string& Email, const std::string& Senha,
                                                const std::string& CNPJ, const std::string& Hash) = 0;
};

// The reference releases the client with its last copy.
using sngpcSoapRef = std::shared_ptr<sngpcSoap>;

namespace submissao {

// A fault returned by the service. The message is its faultstring; the other
// parts travel along without being shown.
class EFalhaSoap : public std::runtime_error {
 public:
  EFalhaSoap(const std::string& faultstring, std::string faultcode, std::string faultactor,
             std::string detail)
      : std::runtime_error(faultstring),
        codigo_(std::move(faultcode)),
        ator_(std::move(faultactor)),
        detalhe_(std::move(detail)) {}
  const std::string& Codigo() const { return codigo_; }
  const std::string& Ator() const { return ator_; }
  const std::string& Detalhe() const { return detalhe_; }  // the detail element as XML

 private:
  std::string codigo_;
  std::string ator_;
  std::string detalhe_;
};

}  // namespace submissao

// Binds the interface to an endpoint (usaDescricao false) or to the address read
// from the service description at `endereco` (usaDescricao true). An empty
// address is the one EnderecoDoServico gives SOAP homologation by default (or
// its description). A transport handed in stays the caller's; without one the
// client makes its own with OpcoesHttpPadrao. A report, when given, hears what
// each call did on the wire.
sngpcSoapRef CriaClienteSNGPC(bool usaDescricao = false, const std::string& endereco = "",
                              std::shared_ptr<plataforma::TClienteHttp> transporte = nullptr,
                              submissao::TRelatoChamada* relato = nullptr);

namespace submissao {

// Reads the service's answer to one call (status, content type, body): returns
// the operation's result text or throws the failure with its message.
std::string LeRespostaSNGPC(int status, const std::string& textoStatus, const std::string& tipoConteudo,
                            std::string_view corpo, const std::string& endereco);

}  // namespace submissao
