#include "platform/Aplicacao.h"

#include <cstdio>

namespace plataforma {

Aplicacao& Aplicacao::Instancia() {
  static Aplicacao aplicacao;
  return aplicacao;
}

void Aplicacao::MostraMensagem(std::string_view texto) const {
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
