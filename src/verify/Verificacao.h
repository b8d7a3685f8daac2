// The checker: the input translated exactly as the communicator translates it,
// sent nowhere, and checked field by field and line by line; with the agency's
// schema, the message validated too and each complaint traced to its line.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ValidacaoXml.h"
#include "verify/Achado.h"

namespace verificacao {

// The check itself could not run: the input or the schema cannot be read.
class EVerificacao : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Findings beyond this many are counted but not kept, so that a file flawed
// on every line still ends in bounded memory.
constexpr std::size_t kMaximoAchados = 10000;

struct TResultado {
  std::vector<TAchado> achados;  // in input order, the first kMaximoAchados
  long erros = 0;                // every one found, listed or not
  long avisos = 0;
  long naoListados = 0;
  long linhas = 0;
  bool esquemaAplicado = false;
  long linhaFalha = 0;  // where the translation stopped, 0 when it went through

  void Registra(TAchado a);
  // Puts the findings in input order and drops those beyond the limit.
  void Ordena();
};

// The sentence for a schema that could not be read or compiled.
std::string DescreveEsquema(const plataforma::EEsquema& e);

// `esquema` empty: no schema validation.
TResultado Verifica(const std::string& entrada, const std::string& esquema);

}  // namespace verificacao
