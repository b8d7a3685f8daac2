// tramaldo-sandbox: a local stand-in of the agency's SNGPC web service.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <optional>
#include <thread>

#include "sandbox/Deposito.h"
#include "sandbox/Opcoes.h"
#include "sandbox/Servico.h"
#include "sandbox/Servidor.h"
#include "sandbox/Soap.h"
#include "sandbox/Xml.h"

int main(int argc, char** argv) {
  sandbox::TOpcoes opcoes;
  try {
    opcoes = sandbox::LeOpcoes(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "tramaldo-sandbox: " << e.what() << "\nUse --help para ver as opções.\n";
    return 2;
  }
  if (opcoes.ajuda) {
    std::cout << sandbox::TextoAjuda();
    return 0;
  }

  // Blocked before any thread starts, so that only the waiting thread below takes them.
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGINT);
  sigaddset(&sinais, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
  signal(SIGPIPE, SIG_IGN);

  sandbox::IniciaXml();
  try {
    std::optional<sandbox::TSchema> schema;
    if (!opcoes.schema.empty()) schema.emplace(opcoes.schema);
    sandbox::TDeposito deposito(opcoes.dados);
    const sandbox::TServico servico(opcoes.contas, deposito, schema ? &*schema : nullptr, opcoes.limiteCorpo);
    sandbox::TServidor servidor(opcoes, servico);
    servidor.Liga();
    std::cout << "tramaldo-sandbox: " << servidor.Base() << sandbox::kCaminhoHomologacao << "\n"
              << "tramaldo-sandbox: " << servidor.Base() << sandbox::kCaminhoProducao << "\n"
              << "tramaldo-sandbox: " << servidor.Base() << " (API REST)" << std::endl;

    std::atomic<bool> falhou{false};
    std::thread escuta([&] {
      if (!servidor.Escuta()) {
        falhou = true;
        kill(getpid(), SIGTERM);  // wakes the wait below
      }
    });
    int sinal = 0;
    sigwait(&sinais, &sinal);
    servidor.Para();
    escuta.join();
    if (falhou) {
      std::cerr << "tramaldo-sandbox: o servidor parou de escutar\n";
      return 1;
    }
    std::cerr << "tramaldo-sandbox: encerrado (" << (sinal == SIGINT ? "SIGINT" : "SIGTERM") << ")\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tramaldo-sandbox: " << e.what() << "\n";
    return 2;
  }
}
