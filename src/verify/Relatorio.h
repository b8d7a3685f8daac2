// How the findings are written: for people, one Portuguese line each and a
// summary; for programs, one JSON object per line.
#pragma once

#include <string>

#include "verify/Achado.h"
#include "verify/Verificacao.h"

namespace verificacao {

// "linha N, colunas A-B (campo): erro: texto"
std::string LinhaTexto(const TAchado& a);
// {"linha":N,"coluna_inicio":A,"coluna_fim":B,"campo":...,"elemento":...,
//  "gravidade":"erro","codigo":...,"mensagem":...}
std::string LinhaJson(const TAchado& a);
// One line closing the report.
std::string Resumo(const TResultado& r, bool comEsquema);

}  // namespace verificacao
