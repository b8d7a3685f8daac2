// The HTTP side of the sandbox: both service paths, the service description,
// the faults chosen on the command line and the log.
#pragma once

#include <memory>
#include <string>

#include "sandbox/Opcoes.h"
#include "sandbox/Servico.h"

namespace sandbox {

class TServidor {
 public:
  TServidor(const TOpcoes& opcoes, const TServico& servico);
  ~TServidor();
  TServidor(const TServidor&) = delete;
  TServidor& operator=(const TServidor&) = delete;

  // Binds the address of the options; returns the port (the one picked for port 0).
  // Throws std::runtime_error when it cannot bind.
  int Liga();

  // Serves until Para; false when serving could not start.
  bool Escuta();

  // From any thread: wakes held answers and ends Escuta once the calls in progress are answered.
  void Para();

  // "http://HOST:PORT", for the addresses printed on start.
  std::string Base() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sandbox
