// The one call to the service that ends a run.
#pragma once

#include <string>

#include "submit/Chamada.h"
#include "submit/Opcoes.h"
#include "submit/Pacote.h"
#include "translate/DadosTransmissao.h"

namespace submissao {

// Sends the package (from its own files), or the query when the file held one, to the service the
// options choose for the file's environment (`Ambiente` "2" is production,
// anything else homologation), and returns the service's answer text. The
// report, when given, hears what the call did on the wire; a run the options
// cannot serve fails with step "configuracao", nothing sent.
std::string Transmite(const DadosTransmissao& dados, const TPacote& pacote, const TOpcoesEnvio& opcoes,
                      TRelatoChamada* relato = nullptr);

}  // namespace submissao
