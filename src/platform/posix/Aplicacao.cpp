#include "platform/Aplicacao.h"

#include <cstdio>

#include "platform/Arquivos.h"

namespace plataforma {

std::vector<std::string> ArgumentosLinhaComando(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

TAplicacao& TAplicacao::Instancia() {
  static TAplicacao aplicacao;
  return aplicacao;
}

void TAplicacao::MostraMensagem(std::string_view texto) const {
  if (!destinoMensagens_.empty()) {
    try {
      AnexaTexto(destinoMensagens_, titulo_ + "\n" + std::string(texto) + "\n");
      return;
    } catch (const EArquivo&) {
      // The message is not lost: it goes where it would have gone.
    }
  }
  std::fwrite(texto.data(), 1, texto.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace plataforma

#include <cstdlib>

namespace plataforma {

std::string VariavelAmbiente(const char* nome) {
  const char* valor = std::getenv(nome);
  return valor ? valor : "";
}

}  // namespace plataforma
