// The running executable's version.
#pragma once

#include <string>

namespace plataforma {

// "major.minor.release" of the given executable. This build stamps the version
// into the program itself, so the path only tells which file is asked about.
std::string VersaoArquivo(const std::string& caminhoExecutavel);

// Path of the running executable, for VersaoArquivo.
std::string CaminhoExecutavel(const char* argv0);

}  // namespace plataforma
