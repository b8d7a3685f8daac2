/*
 * POSIX side of the console helpers: the argument list, writes to standard output and error, and
 * an environment lookup. A message meant for the screen goes to standard error without its title,
 * and event logging does nothing here.
 */
#include "platform/Aplicacao.h"

#include <cstdio>

#include "platform/Sistema.h"

namespace plataforma {

std::vector<std::string> ArgumentosLinhaComando(int argc, char** argv) {
  // Skips argv[0], the program's own name; with argc 0 both ends are argv, so the list comes back
  // empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

bool EscreveNoFluxo(TFluxoPadrao fluxo, std::string_view texto) {
  std::FILE* f = fluxo == TFluxoPadrao::Erro ? stderr : stdout;
  const bool escrito = std::fwrite(texto.data(), 1, texto.size(), f) == texto.size();
  return std::fflush(f) == 0 && escrito;
}

void sistema::MostraNaTela(const std::string&, std::string_view texto) {
  EscreveErro(texto);
}

void sistema::EscreveErro(std::string_view texto) {
  std::fwrite(texto.data(), 1, texto.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void sistema::RegistraEvento(std::string_view) {}

}  // namespace plataforma

#include <cstdlib>

namespace plataforma {

std::string VariavelAmbiente(const char* nome) {
  const char* valor = std::getenv(nome);
  return valor ? valor : "";
}

}  // namespace plataforma
