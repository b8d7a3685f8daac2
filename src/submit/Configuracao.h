// The program's settings. Each has a name; its value comes from the process
// environment, where an ERP or a test can set it, else from the file
// tramaldo.ini beside the executable, and is otherwise the default.
//
// tramaldo.ini holds NOME=valor lines, optionally under a [tramaldo] section
// (names in other sections are ignored); lines starting with ';' or '#' are
// comments; names are compared without regard to case; a value may be quoted.
// The file may be UTF-8 or Windows-1252.
#pragma once

#include <string>
#include <string_view>

#include "platform/Http.h"

namespace submissao {

// The setting's text; empty when unset. A tramaldo.ini that exists but cannot be
// read is a failure (EArquivo), not a silent default.
std::string Configuracao(const std::string& nome);

// The value of `nome` in the text of an INI file; empty when absent.
std::string ValorIni(std::string_view conteudo, std::string_view nome);
// tramaldo.ini in the running executable's folder.
std::string CaminhoIni();
// A whole number of seconds; the default when unset or not a positive number.
long ConfiguracaoSegundos(const std::string& nome, long padrao);

// Transport options for the service calls: time-outs from the settings
// TRAMALDO_TIMEOUT_CONEXAO (60 s), TRAMALDO_TIMEOUT_INATIVIDADE (300 s) and the
// overall deadline TRAMALDO_PRAZO_TOTAL (1800 s), the answer cap and the user
// agent "Tramaldo/<version>".
plataforma::TOpcoesHttp OpcoesTransporte();

}  // namespace submissao
