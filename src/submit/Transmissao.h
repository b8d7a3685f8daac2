// The one call to the service that ends a run.
#pragma once

#include <string>

#include "submit/Pacote.h"
#include "submit/sngpc.h"
#include "translate/DadosTransmissao.h"

namespace submissao {

// Chooses environment and title from `Ambiente`, then sends the package, or the
// query when the file held one, and returns the service's answer text. The
// report, when given, hears what the call did on the wire.
std::string Transmite(const DadosTransmissao& dados, const TPacote& pacote, const std::string& versao,
                      TRelatoChamada* relato = nullptr);

}  // namespace submissao
