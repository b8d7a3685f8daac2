#include "platform/Aplicacao.h"

#include "platform/Arquivos.h"
#include "platform/Sistema.h"

namespace plataforma {

TAplicacao& TAplicacao::Instancia() {
  static TAplicacao aplicacao;
  return aplicacao;
}

void TAplicacao::MostraMensagem(const std::string& titulo, std::string_view texto) const {
  if (!destinoMensagens_.empty()) {
    try {
      AnexaTexto(destinoMensagens_, titulo + "\n" + std::string(texto) + "\n");
      return;
    } catch (const EArquivo&) {
      // The message is not lost: it goes where it would have gone.
    }
  }
  sistema::MostraNaTela(titulo, texto);
}

void TAplicacao::RelataFalha(const std::string& titulo, std::string_view texto) const {
  sistema::RegistraEvento(texto);
  if (!destinoMensagens_.empty()) {
    try {
      AnexaTexto(destinoMensagens_, titulo + "\n" + std::string(texto) + "\n");
      return;
    } catch (const EArquivo&) {
      // Falls back to the error output.
    }
  }
  sistema::EscreveErro(texto);
}

}  // namespace plataforma
