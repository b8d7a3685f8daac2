// tramaldo-sandbox: a local stand-in of the agency's SNGPC web service.
#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#endif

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

namespace {

#ifdef _WIN32
// A manual-reset event set by the console handler or by Acorda. main waits on it, and g_motivo
// names what set it.
HANDLE g_parada = nullptr;
std::atomic<const char*> g_motivo{"Ctrl+C"};

// Returning TRUE marks the event as handled, so the default handler does not end the process
// before main stops the server.
BOOL WINAPI AoControle(DWORD evento) {
  g_motivo = evento == CTRL_C_EVENT       ? "Ctrl+C"
             : evento == CTRL_BREAK_EVENT ? "Ctrl+Break"
                                          : "console fechado";
  SetEvent(g_parada);
  return TRUE;
}

void Acorda() {
  SetEvent(g_parada);
}
#else
// Sends SIGTERM to the process; since the signal is blocked everywhere, the sigwait below receives
// it.
void Acorda() {
  kill(getpid(), SIGTERM);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  sandbox::TOpcoes opcoes;
  try {
    opcoes = sandbox::LeOpcoes(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "tramaldo-sandbox: " << e.what() << "\nUse --help para ver as opções.\n";
    // The exit code is 2 for bad options and startup errors, 1 when serving stopped on its own,
    // and 0 for a requested stop.
    return 2;
  }
  if (opcoes.ajuda) {
    std::cout << sandbox::TextoAjuda();
    return 0;
  }

#ifdef _WIN32
  // Ctrl+C, Ctrl+Break or the console closing stop it as SIGINT and SIGTERM do elsewhere.
  g_parada = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(AoControle, TRUE);
#else
  // Blocked before any thread starts, so that only the waiting thread below takes them.
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGINT);
  sigaddset(&sinais, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
  // Ignored so that writing to a peer's closed socket returns an error instead of killing the
  // process.
  signal(SIGPIPE, SIG_IGN);
#endif

  // Runs before the schema is compiled and before the serving thread starts, as IniciaXml
  // requires.
  sandbox::IniciaXml();
  try {
    std::optional<sandbox::TSchema> schema;
    if (!opcoes.schema.empty()) schema.emplace(opcoes.schema);
    sandbox::TDeposito deposito(opcoes.dados);
    // A null schema pointer makes message reading skip validation. Locals are destroyed in reverse
    // order, so servidor goes before servico, and servico before deposito and schema.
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
        Acorda();  // wakes the wait below
      }
    });
#ifdef _WIN32
    WaitForSingleObject(g_parada, INFINITE);
    const char* motivo = g_motivo.load();
#else
    int sinal = 0;
    sigwait(&sinais, &sinal);
    const char* motivo = sinal == SIGINT ? "SIGINT" : "SIGTERM";
#endif
    // Para comes before join, since Escuta returns only once the calls in progress are answered. A
    // failure is known only through falhou, not through the signal received.
    servidor.Para();
    escuta.join();
    if (falhou) {
      std::cerr << "tramaldo-sandbox: o servidor parou de escutar\n";
      return 1;
    }
    std::cerr << "tramaldo-sandbox: encerrado (" << motivo << ")\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tramaldo-sandbox: " << e.what() << "\n";
    return 2;
  }
}
