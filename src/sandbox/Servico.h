// The service's three operations, as the agency's web service offers them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sandbox/Deposito.h"
#include "sandbox/Opcoes.h"
#include "sandbox/Soap.h"
#include "sandbox/Xml.h"

namespace sandbox {

struct TResposta {
  std::string texto;   // the operation's result text
  std::string resumo;  // a few words for the log
};

class TServico {
 public:
  // `schema` may be null: messages then only need to be well-formed with the right root.
  TServico(std::vector<TConta> contas, TDeposito& deposito, const TSchema* schema,
           std::size_t limiteMensagem);

  // Throws EPedidoRecusado when the call lacks a parameter or carries one that cannot be read.
  TResposta Executa(const TChamadaSoap& chamada) const;

  // The account of these credentials; null when none matches.
  const TConta* Autentica(const std::string& email, const std::string& senha) const;
  // Checks and stores a submission of the account, whichever way it came: a
  // ZIP archive holding envio.xml, or (`soMensagem`) the message itself. With
  // `hashInformado` the MD5 of the bytes must match it; the submission is filed
  // under that MD5.
  TResposta Recebe(const TConta& conta, const std::string& bytes, const std::string* hashInformado,
                   bool soMensagem) const;
  // What the service knows of the account's file of that CNPJ and digest.
  TResposta Consulta(const TConta& conta, const std::string& cnpj, const std::string& hash) const;

 private:
  TResposta ValidarUsuario(const TChamadaSoap& chamada) const;
  TResposta EnviaArquivoSNGPC(const TChamadaSoap& chamada) const;
  TResposta ConsultaDadosArquivoSNGPC(const TChamadaSoap& chamada) const;

  std::vector<TConta> contas_;
  TDeposito& deposito_;
  const TSchema* schema_;
  std::size_t limiteMensagem_;
};

// The answer to a query: the fields of the agency's ct_Retorno type as an XML text.
std::string RetornoXml(const TRegistro& registro);

}  // namespace sandbox
