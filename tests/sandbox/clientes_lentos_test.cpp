// Clients that do not play fair: requests dribbled a header line at a time,
// and names long enough to flood the fault and the log.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sandbox/Sandbox.h"

namespace {

using teste_sandbox::Sandbox;

// Eight took every worker of a default pool; more than a larger pool holds
// shows the read deadline at work too.
constexpr int kLentos = 40;

// Forty threads each open a connection, send only the request line and a Host header, then add one
// header line every three seconds (thirty 100 ms sleeps) for up to twenty lines, so no request
// from them completes while the main thread makes one ordinary call.
TEST(SandboxClientesLentos, DribblingConnectionsDoNotStopItAnsweringOthers) {
  Sandbox sandbox;
  std::atomic<bool> parar{false};
  std::atomic<int> conectados{0};
  std::vector<std::thread> lentos;
  for (int i = 0; i < kLentos; ++i)
    lentos.emplace_back([&sandbox, &parar, &conectados] {
      teste_sandbox::Conexao c(sandbox.Porta());
      // A thread that cannot connect returns without counting itself, so the count check after the
      // joins shows whether every slow connection was accepted.
      if (!c.Aberta()) return;
      ++conectados;
      bool aberta = c.Envia("POST /sngpc/webservice/sngpc.asmx HTTP/1.1\r\nHost: x\r\n");
      for (int linha = 0; aberta && !parar && linha < 20; ++linha) {
        // Checking parar on each 100 ms sleep lets every thread stop within about 100 ms once it
        // is set, instead of finishing its full three-second pause.
        for (int pausa = 0; pausa < 30 && !parar; ++pausa)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        aberta = c.Envia("X-Lento-" + std::to_string(linha) + ": 1\r\n");
      }
    });
  // The half-second wait gives the slow clients time to connect and send their first lines before
  // the timed call starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto inicio = std::chrono::steady_clock::now();
  const auto r = teste_sandbox::Chama(sandbox, "ValidarUsuario", {{"Email", "a"}, {"Senha", "b"}});
  const auto duracao = std::chrono::steady_clock::now() - inicio;
  // This must come before the joins: otherwise each thread runs to its twentieth line, about sixty
  // seconds.
  parar = true;
  for (auto& t : lentos) t.join();
  EXPECT_EQ(conectados, kLentos);
  EXPECT_GT(r.status, 0) << "no answer while the slow clients held on";
  EXPECT_LT(duracao, std::chrono::seconds(5))
      << std::chrono::duration_cast<std::chrono::milliseconds>(duracao).count();
}

TEST(SandboxClientesLentos, AnUnknownOperationsNameIsCutInTheFaultAndTheLog) {
  Sandbox sandbox;
  // The name is 5002 characters, and only its first ten go into the SOAPAction; the fault may echo
  // the start ("Opxxx") but no run of 200 x's, and the whole body must stay under 1000 bytes.
  const std::string nome = "Op" + std::string(5000, 'x');
  const std::string corpo =
      R"(<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><)" +
      nome + R"( xmlns="http://tempuri.org/"/></s:Body></s:Envelope>)";
  const auto r = teste_sandbox::Posta(sandbox, "/sngpc/webservice/sngpc.asmx", corpo, nome.substr(0, 10));
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.corpo.find("Operação desconhecida: {http://tempuri.org/}Opxxx"), std::string::npos) << r.corpo;
  EXPECT_EQ(r.corpo.find(std::string(200, 'x')), std::string::npos);
  EXPECT_LT(r.corpo.size(), 1000u);
  // The process is ended before its log is read, so the check sees everything it wrote.
  EXPECT_EQ(sandbox.Encerra(SIGTERM), 0);
  EXPECT_EQ(sandbox.Log().find(std::string(200, 'x')), std::string::npos);
}

}  // namespace
