// Fixtures of the checker's tests: valid records of every family, which a case
// then spoils at one place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/Apoio.h"
#include "verify/Verificacao.h"

namespace teste_verifica {

using apoio::Linha;

// Invoice groups (02, 06, 09, 13, 19), dated inside the demo header's period.
Linha NotaFiscal(std::string_view tipo);
// A sale header (04, 11, 17) with prescriber, buyer and patient.
Linha Venda(std::string_view tipo);

// A movement file with one record of each kind in the schema's order, valid
// against the agency's schema.
std::vector<std::string> Movimentacao();
std::vector<std::string> Inventario();

// Lines joined with CR LF, the end record not added.
std::string Junta(const std::vector<std::string>& linhas);

// Writes `conteudo` to "entrada.txt" in the current directory and checks it.
verificacao::TResultado Verifica(const std::string& conteudo, const std::string& esquema = {});

std::string Descreve(const verificacao::TResultado& r);

}  // namespace teste_verifica
