// Command line of tramaldo-sandbox.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sandbox {

struct TConta {
  std::string email;
  std::string senha;
  std::string cnpj;  // empty: the account may send for any CNPJ
};

enum class TModoFalha { Nenhuma, Soap, Http503, Html, Atraso };

// The body that the REST upload accepts.
enum class TFormaAceita { JsonBase64Xml, JsonBase64Zip, Xml, Qualquer };

struct TOpcoes {
  std::string host = "127.0.0.1";
  int porta = 8080;
  std::string dados = "sandbox-dados";
  std::string schema;
  std::vector<TConta> contas;  // the demo account when none is given
  TModoFalha falha = TModoFalha::Nenhuma;
  unsigned long cada = 1;
  long long atrasoMs = 30000;
  bool atrasoEmTodas = false;  // --delay without --fault: every answer is held back by it
  std::size_t limiteCorpo = std::size_t{64} << 20;
  TFormaAceita formaRest = TFormaAceita::JsonBase64Xml;
  long long duracaoTokenMs = 3600 * 1000;
  unsigned long tokensVencidos = 0;  // the first tokens issued are born expired
  bool registraCorpos = false;       // logs each request body read to its end
  bool ajuda = false;
};

TConta ContaDemo();

// "EMAIL:SENHA" or "EMAIL:SENHA:CNPJ". With two or more colons the last one
// separates the CNPJ, so a password holding ":" is written with a CNPJ field,
// possibly empty ("a@b:x:y:").
TConta LeConta(const std::string& texto);

// Throws std::invalid_argument with a message for the user.
TOpcoes LeOpcoes(const std::vector<std::string>& argumentos);

std::string TextoAjuda();

}  // namespace sandbox
