// The program's settings. Each has a name; its value comes from the process
// environment, where an ERP or a test can set it, and is otherwise the default.
#pragma once

#include <string>

#include "platform/Http.h"

namespace submissao {

// The setting's text; empty when unset.
std::string Configuracao(const std::string& nome);
// A whole number of seconds; the default when unset or not a positive number.
long ConfiguracaoSegundos(const std::string& nome, long padrao);

// Transport options for the service calls: time-outs from the settings
// TRAMALDO_TIMEOUT_CONEXAO (60 s), TRAMALDO_TIMEOUT_INATIVIDADE (300 s) and the
// overall deadline TRAMALDO_PRAZO_TOTAL (1800 s), the answer cap and the user
// agent "Tramaldo/<version>".
plataforma::OpcoesHttp OpcoesTransporte();

}  // namespace submissao
