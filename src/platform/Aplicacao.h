// The application object: the one message it can show, under the caller's title.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plataforma {

class TAplicacao {
 public:
  static TAplicacao& Instancia();

  // On Windows a modal message box with a single OK button and the title as
  // caption; elsewhere the text goes to the error output. With a destination
  // file set, the title and the text are appended to it instead (UTF-8, one line
  // each), so that a run without a desktop can be checked; should that file not
  // take it, the box or the error output still does.
  void MostraMensagem(const std::string& titulo, std::string_view texto) const;
  // A failure no result file could record: to the destination file when one
  // is set, else to the error output, never in a box an unattended caller
  // would wait on; on Windows also to the system's event log (source "Tramaldo").
  void RelataFalha(const std::string& titulo, std::string_view texto) const;
  void DefineDestinoMensagens(std::string caminho) { destinoMensagens_ = std::move(caminho); }

 private:
  std::string destinoMensagens_;
};

enum class TFluxoPadrao { Saida, Erro };

// Writes UTF-8 text to the standard output or error, at once. On Windows a
// console gets it through WriteConsoleW, so accents show as they are in any
// code page; a pipe or a file gets the UTF-8 bytes. False when it was not written.
bool EscreveNoFluxo(TFluxoPadrao fluxo, std::string_view texto);

// The program's arguments, UTF-8, without the program's own name. Windows gives
// them from the UTF-16 command line, not from the ANSI argv.
std::vector<std::string> ArgumentosLinhaComando(int argc, char** argv);

}  // namespace plataforma

namespace plataforma {

// A variable of the process environment; empty when unset.
std::string VariavelAmbiente(const char* nome);

}  // namespace plataforma
