// What each operating-system port gives the portable file code. Internal to the platform.
#pragma once

#include <cstdio>
#include <string>

namespace plataforma::sistema {

// A C stream on the file; throws ErroArquivo(Abrir) with the system's code.
std::FILE* Abre(const std::string& caminho, const char* modo);
// An anonymous file in the system's temporary folder, gone once closed.
std::FILE* AbreTemporario();

}  // namespace plataforma::sistema
