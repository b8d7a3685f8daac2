// One finding of the checker: where in the input it stands and what it is.
#pragma once

#include <string>

namespace verificacao {

// An error is what the agency would reject; a warning is worth a look.
enum class TGravidade { Erro, Aviso };

struct TAchado {
  long linha = 0;
  int colunaInicio = 0;
  int colunaFim = 0;
  std::string campo;     // the element the field fills; empty when the finding is about the line
  std::string elemento;  // the message element concerned, when there is one
  TGravidade gravidade = TGravidade::Erro;
  std::string codigo;
  std::string mensagem;  // Portuguese, UTF-8
};

}  // namespace verificacao
