// Throughput of the translation alone (reader, dispatch, every record family,
// message writer), on the example movement file's body repeated.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "translate/Mensagem.h"
#include "translate/Traducao.h"

namespace {

// Writes an input of exactly `linhas` lines. It holds the example's header, then its body lines
// taken in a cycle, then a closing "99" line. With 100000 lines, 99998 body lines are written. The
// example must hold at least one body line, because the index is taken modulo their count.
std::filesystem::path GeraEntrada(long linhas) {
  std::ifstream exemplo(std::string(TRAMALDO_EXAMPLES_DIR) + "/movimentacao.txt", std::ios::binary);
  std::vector<std::string> corpo;
  std::string cabecalho, linha;
  std::getline(exemplo, cabecalho);
  while (std::getline(exemplo, linha) && linha.rfind("99", 0) != 0) corpo.push_back(linha);
  const auto caminho = std::filesystem::temp_directory_path() / "tramaldo-bench-entrada.txt";
  std::ofstream saida(caminho, std::ios::binary);
  saida << cabecalho << '\n';
  for (long i = 0; i < linhas - 2; ++i) saida << corpo[static_cast<std::size_t>(i) % corpo.size()] << '\n';
  saida << "99\r\n";
  return caminho;
}

// Each iteration builds a fresh message and fresh transmission data, so nothing carries over
// between iterations. The message is written to a ".tmp" file beside the destination, and Salva
// then gives it its final name.
void BM_Traducao(benchmark::State& estado) {
  const auto entrada = GeraEntrada(estado.range(0));
  const auto destino = std::filesystem::temp_directory_path() / "tramaldo-bench-envio.xml";
  for (auto _ : estado) {
    traducao::TMensagem mensagem(destino.string() + ".tmp");
    DadosTransmissao dados;
    traducao::Traduz(entrada.string(), mensagem, dados);
    mensagem.Salva(destino.string());
  }
  // Bytes are the generated file's size times the iterations, and items are input lines.
  estado.SetBytesProcessed(estado.iterations() * static_cast<long>(std::filesystem::file_size(entrada)));
  estado.SetItemsProcessed(estado.iterations() * estado.range(0));
  std::filesystem::remove(entrada);
  std::filesystem::remove(destino);
}
BENCHMARK(BM_Traducao)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
