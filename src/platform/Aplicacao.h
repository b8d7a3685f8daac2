// The application object: its title and the one message it can show.
#pragma once

#include <string>
#include <string_view>

namespace plataforma {

class Aplicacao {
 public:
  static Aplicacao& Instancia();

  const std::string& Titulo() const { return titulo_; }
  void DefineTitulo(std::string titulo) { titulo_ = std::move(titulo); }

  // A message box with a single OK button where there is a desktop; this build
  // writes the text to the error output instead.
  void MostraMensagem(std::string_view texto) const;

 private:
  std::string titulo_;
};

}  // namespace plataforma

namespace plataforma {

// A variable of the process environment; empty when unset.
std::string VariavelAmbiente(const char* nome);

}  // namespace plataforma
