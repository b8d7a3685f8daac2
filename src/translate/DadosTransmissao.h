// What the transmission needs from the input file (UTF-8 texts).
#pragma once

#include <string>

struct DadosTransmissao {
  std::string Email;
  std::string Senha;
  std::string CNPJ;
  std::string Ambiente;  // "1" homologation, "2" production, anything else the default
  bool Consulta = false;
  std::string HashConsulta;
};
