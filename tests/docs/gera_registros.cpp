// Writes docs/registros.md as the code's layout tables make it today, to the
// file named by the argument or to standard output.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "docs/Registros.h"
#include "support/Apoio.h"

int main(int argc, char** argv) {
  try {
    const std::string documento = registros::Documento();
    if (argc > 1)
      apoio::GravaArquivo(std::filesystem::absolute(argv[1]), documento);
    else
      std::fputs(documento.c_str(), stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gera-registros: %s\n", e.what());
    return 1;
  }
}
