// The checker without schema against the translation alone, on the same file:
// the example movement file's body repeated.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "translate/Mensagem.h"
#include "translate/Traducao.h"
#include "verify/Verificacao.h"

namespace {

// A function-local static builds the file once per process: the lambda runs only on the first
// call, so a later call with another `linhas` gets the same file. Both benchmarks share it, and
// the file is not removed afterwards.
const std::filesystem::path& Entrada(long linhas) {
  static const std::filesystem::path caminho = [linhas] {
    std::ifstream exemplo(std::string(TRAMALDO_EXAMPLES_DIR) + "/movimentacao.txt", std::ios::binary);
    std::vector<std::string> corpo;
    std::string cabecalho, linha;
    std::getline(exemplo, cabecalho);
    while (std::getline(exemplo, linha) && linha.rfind("99", 0) != 0) corpo.push_back(linha);
    const auto p = std::filesystem::temp_directory_path() / "tramaldo-bench-verifica.txt";
    std::ofstream saida(p, std::ios::binary);
    saida << cabecalho << '\n';
    for (long i = 0; i < linhas - 2; ++i) saida << corpo[static_cast<std::size_t>(i) % corpo.size()] << '\n';
    saida << "99\r\n";
    return p;
  }();
  return caminho;
}

// Only the translation is timed; the message is never saved. This gives a figure to set against
// the checker on the same million-line input.
void BM_TraducaoSo(benchmark::State& estado) {
  const auto& entrada = Entrada(estado.range(0));
  const auto destino = std::filesystem::temp_directory_path() / "tramaldo-bench-verifica.xml";
  for (auto _ : estado) {
    traducao::TMensagem mensagem(destino.string());
    DadosTransmissao dados;
    traducao::Traduz(entrada.string(), mensagem, dados);
  }
  estado.SetItemsProcessed(estado.iterations() * estado.range(0));
}

// Runs the checker on the generated file with an empty second argument. The input is built from
// the example's body, so any counted error marks the benchmark as failed rather than timing a run
// that went another way.
void BM_VerificaSemEsquema(benchmark::State& estado) {
  const auto& entrada = Entrada(estado.range(0));
  for (auto _ : estado) {
    const auto r = verificacao::Verifica(entrada.string(), {});
    if (r.erros != 0) estado.SkipWithError("the generated file should be clean");
  }
  estado.SetItemsProcessed(estado.iterations() * estado.range(0));
}

// The iteration count is fixed at three, because each iteration handles a million lines.
BENCHMARK(BM_TraducaoSo)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VerificaSemEsquema)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
