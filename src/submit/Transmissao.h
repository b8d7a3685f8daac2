// The one call to the service that ends a run.
#pragma once

#include <string>

#include "submit/Opcoes.h"
#include "submit/Pacote.h"
#include "submit/sngpc.h"
#include "translate/DadosTransmissao.h"

namespace submissao {

// Chooses the address from `Ambiente` and the options, then sends the
// package (from its own files), or the query when the file held one, and returns the
// service's answer text. The report, when given, hears what the call did on
// the wire; a run the options cannot serve (REST outside production without
// its address) fails with step "configuracao", nothing sent.
std::string Transmite(const DadosTransmissao& dados, const TPacote& pacote, const TOpcoesEnvio& opcoes,
                      TRelatoChamada* relato = nullptr);

}  // namespace submissao
