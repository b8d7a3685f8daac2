// ZIP archives (PKWARE application note, Deflate).
#pragma once

#include <string>

namespace plataforma {

// Writes a new archive holding one file under the given entry name, deflated at
// the default level, or stored when deflating would not make it smaller. The
// archive must not exist yet.
void CriaZipComArquivo(const std::string& caminhoZip, const std::string& arquivo,
                       const std::string& nomeEntrada);

}  // namespace plataforma
