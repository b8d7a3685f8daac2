// The main object: one run from the input file to the result file.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "app/Opcoes.h"

// "major.minor.release" of the executable at that path.
std::string VersaoExecutavel(const std::string& caminho);

namespace aplicacao {

// The run's files could not all be written (the run log, the result that must
// replace the previous one, the status record): what() is the whole reason, for
// the error output, since no result file can tell the caller.
class ERegistroExecucao : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The caption of what the run shows once it has reached the call: the
// environment "1" or "2" named with the version, "Tramaldo" for any other.
std::string TituloDaExecucao(const std::string& versao, const std::string& ambiente);

}  // namespace aplicacao

class TFrmPrincipal {
 public:
  // argumentos holds the command line without the program's name; the settings
  // were read once, before the run, and a failure among them is its answer.
  TFrmPrincipal(std::vector<std::string> argumentos, std::string caminhoExecutavel,
                aplicacao::TLeituraOpcoes opcoes = {});

  // Start-up: shows the usage message or runs the file; returns the exit status.
  int FormCreate();

  // The run. Every outcome ends in the result file; only a result or status
  // file that cannot be written throws (ERegistroExecucao).
  void ProcessaArquivo();

  const std::string& Versao() const { return versao_; }
  // The caption of any message shown: "Tramaldo", then the run's (TituloDaExecucao).
  const std::string& Titulo() const { return titulo_; }

 private:
  std::string Argumento(std::size_t i) const;

  std::vector<std::string> argumentos_;
  std::string caminhoExecutavel_;
  aplicacao::TLeituraOpcoes opcoes_;
  std::string versao_;
  std::string titulo_;
};

namespace aplicacao {

// Process entry: builds the main object from argv and returns the exit status.
int ExecutaTramaldo(int argc, char** argv);

}  // namespace aplicacao
