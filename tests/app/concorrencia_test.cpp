// Many runs in one folder at once: what they share they take in turns, the
// call to the service they make side by side. Real processes against a local
// stand-in; what overlaps is seen at the stand-in, never by timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/Apoio.h"
#include "support/Referencia.h"
#include "support/ServidorSoap.h"

namespace {

using apoio::Linha;

std::string Movimento(const std::string& cnpj, int perdas = 1) {
  std::string s = apoio::Arquivo({apoio::Cabecalho("01", {.cnpj = cnpj})});
  const std::string perda =
      Linha("08").Em(3, "20240110").Em(11, "1234567890123").Em(24, "LOTE").Em(44, "1").Em(50, "1").Ate(120);
  for (int i = 0; i < perdas; ++i) s += perda + "\r\n";
  return s + "99\r\n";
}

std::string Parametro(const std::string& corpo, const std::string& nome) {
  const std::string abre = "<" + nome + ">", fecha = "</" + nome + ">";
  const auto i = corpo.find(abre), f = corpo.find(fecha);
  return i == std::string::npos || f == std::string::npos
             ? ""
             : corpo.substr(i + abre.size(), f - i - abre.size());
}

// The message inside an archive; empty when it is no archive of one entry.
std::string MensagemDoZip(const std::string& zip) {
  const auto entradas = apoio::LeZip(zip);
  return entradas && entradas->size() == 1 ? entradas->front().conteudo : "";
}

// The message a request carried, when its archive matches its digest.
std::string MensagemDoPedido(const apoio::PedidoRecebido& pedido) {
  const std::string zip = apoio::DecodificaBase64EmLinhas(Parametro(pedido.corpo, "Arq")).value_or("");
  if (apoio::Md5Referencia(zip) != Parametro(pedido.corpo, "HashIdentificacao")) return "HASH ERRADO";
  return MensagemDoZip(zip);
}

// Holds each request until a second one is in flight, or for `espera`, and
// remembers the most it saw at once. Answers with the CNPJ of what it got.
class ServicoQueEspera {
 public:
  ServicoQueEspera(apoio::ServidorSoap& servidor, std::chrono::milliseconds espera) : espera_(espera) {
    servidor.Responde([this](const apoio::PedidoRecebido& p) {
      {
        std::unique_lock trava(mutex_);
        maximo_ = std::max(maximo_, ++emVoo_);
        mudou_.notify_all();
        // Only the first waits: a later one came either beside it or after it.
        if (!esperou_) {
          esperou_ = true;
          mudou_.wait_for(trava, espera_, [this] { return maximo_ >= 2; });
        }
        --emVoo_;
      }
      const std::string xml = MensagemDoPedido(p);
      return apoio::RespostaPreparada{
          200, "text/xml; charset=utf-8",
          apoio::RespostaOperacao("EnviaArquivoSNGPC",
                                  "Recebido CNPJ " + apoio::Conteudo(xml, "cnpjEmissor"))};
    });
  }
  int Maximo() {
    std::lock_guard trava(mutex_);
    return maximo_;
  }

 private:
  std::chrono::milliseconds espera_;
  std::mutex mutex_;
  std::condition_variable mudou_;
  int emVoo_ = 0;
  int maximo_ = 0;
  bool esperou_ = false;
};

std::vector<std::string> Ambiente(const apoio::ServidorSoap& servidor) {
  return {"TRAMALDO_URL_HOMOLOGACAO=" + servidor.Url(), "TRAMALDO_ESPERA_TRAVA=120"};
}

// The answer line's text of a result file of three lines; empty otherwise.
std::string Resposta(const std::string& arquivo) {
  const auto linhas = apoio::LinhasRetorno(apoio::LeArquivo(arquivo));
  if (linhas.size() != 3) return "";
  const auto doisPontos = linhas[1].find(": ");
  return doisPontos == std::string::npos ? "" : linhas[1].substr(doisPontos + 2);
}

TEST(Concorrencia, RunsWithTheirOwnResultFilesCallTheServiceSideBySide) {
  struct Caso {
    std::string nome;
    std::string retornoA, retornoB;  // second arguments; empty for retorno.txt
    bool aoMesmoTempo;
  };
  const Caso casos[] = {
      {"distinct result files", "A.RET", "B.RET", true},
      {"distinct result files in another folder", "saida/A.RET", "saida/B.RET", true},
      {"one result file", "RET", "RET", false},
      {"retorno.txt", "", "", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    apoio::ServidorSoap servidor;
    // Long enough for the second run to arrive when it may; runs that take
    // turns each wait it out once.
    ServicoQueEspera servico(servidor, std::chrono::seconds(5));
    apoio::DiretorioTemporario dir;
    std::filesystem::create_directory("saida");
    apoio::GravaArquivo("a.txt", Movimento("11111111000111"));
    apoio::GravaArquivo("b.txt", Movimento("22222222000122"));
    const auto argumentos = [](const std::string& entrada, const std::string& retorno) {
      return retorno.empty() ? std::vector<std::string>{entrada} : std::vector<std::string>{entrada, retorno};
    };
    apoio::Processo a(TRAMALDO_BIN, argumentos("a.txt", c.retornoA), Ambiente(servidor));
    apoio::Processo b(TRAMALDO_BIN, argumentos("b.txt", c.retornoB), Ambiente(servidor));
    EXPECT_EQ(a.Espera().status, 0);
    EXPECT_EQ(b.Espera().status, 0);
    EXPECT_EQ(servico.Maximo() >= 2, c.aoMesmoTempo) << "requests in flight at once: " << servico.Maximo();
    const auto pedidos = servidor.Pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    if (c.retornoA != c.retornoB) {
      // Each run's result tells of its own message, and its copy is what it sent.
      EXPECT_EQ(Resposta(c.retornoA), "Recebido CNPJ 11111111000111");
      EXPECT_EQ(Resposta(c.retornoB), "Recebido CNPJ 22222222000122");
      std::vector<std::string> enviadas = {MensagemDoPedido(pedidos[0]), MensagemDoPedido(pedidos[1])};
      std::vector<std::string> copias = {apoio::LeArquivo(c.retornoA + ".XML"),
                                         apoio::LeArquivo(c.retornoB + ".XML")};
      std::sort(enviadas.begin(), enviadas.end());
      std::sort(copias.begin(), copias.end());
      EXPECT_EQ(enviadas, copias);
    }
    // Whatever order they published in, the pair is one run's.
    EXPECT_EQ(MensagemDoZip(apoio::LeArquivo("envio.zip")), apoio::LeArquivo("envio.xml"));
    EXPECT_TRUE(apoio::ArquivosCom(".tmp-").empty());
  }
}

TEST(Concorrencia, RunsSharingRetornoTxtNeverInterleaveTheirLines) {
  apoio::ServidorSoap servidor;
  servidor.Responde([](const apoio::PedidoRecebido& p) {
    const std::string xml = MensagemDoPedido(p);
    return apoio::RespostaPreparada{
        200, "text/xml; charset=utf-8",
        apoio::RespostaOperacao("EnviaArquivoSNGPC", "Recebido CNPJ " + apoio::Conteudo(xml, "cnpjEmissor"))};
  });
  apoio::DiretorioTemporario dir;
  constexpr int kExecucoes = 6;
  std::vector<std::unique_ptr<apoio::Processo>> execucoes;
  for (int i = 0; i < kExecucoes; ++i) {
    const std::string entrada = "e" + std::to_string(i) + ".txt";
    apoio::GravaArquivo(entrada, Movimento("1111111100011" + std::to_string(i), 200));
    execucoes.push_back(std::make_unique<apoio::Processo>(TRAMALDO_BIN, std::vector<std::string>{entrada},
                                                          Ambiente(servidor)));
  }
  for (auto& e : execucoes) EXPECT_EQ(e->Espera().status, 0);
  const auto linhas = apoio::LinhasRetorno(apoio::LeArquivo("retorno.txt"));
  ASSERT_EQ(linhas.size(), 3u * kExecucoes);
  for (std::size_t i = 0; i < linhas.size(); i += 3) {
    EXPECT_TRUE(linhas[i].ends_with(": Transmiss\xE3o Iniciada...")) << i << ": " << linhas[i];
    EXPECT_NE(linhas[i + 1].find(": Recebido CNPJ 1111111100011"), std::string::npos) << linhas[i + 1];
    EXPECT_TRUE(linhas[i + 2].ends_with(": Transmiss\xE3o Finalizada")) << linhas[i + 2];
  }
}

// A result file whose lock is the folder's own: the run holds it already.
TEST(Concorrencia, AResultNamedTramaldoDoesNotWaitForItself) {
  apoio::ServidorSoap servidor;
  servidor.Responde({200, "text/xml; charset=utf-8", apoio::RespostaOperacao("EnviaArquivoSNGPC", "ok")});
  apoio::DiretorioTemporario dir;
  apoio::GravaArquivo("a.txt", Movimento("11111111000111"));
  auto ambiente = Ambiente(servidor);
  ambiente.push_back("TRAMALDO_ESPERA_TRAVA=1");
  EXPECT_EQ(apoio::Executa(TRAMALDO_BIN, {"a.txt", "tramaldo"}, ambiente).status, 0);
  EXPECT_EQ(Resposta("tramaldo"), "ok");
  EXPECT_EQ(servidor.Pedidos().size(), 1u);
}

// envio.xml beside envio.zip, when both are there, is the message that archive holds.
bool ParCoerente() {
  const bool xml = std::filesystem::exists("envio.xml"), zip = std::filesystem::exists("envio.zip");
  return !(xml && zip) || MensagemDoZip(apoio::LeArquivo("envio.zip")) == apoio::LeArquivo("envio.xml");
}

TEST(Concorrencia, RunsKilledWhilePublishingNeverLeaveAMessageBesideAnotherRunsArchive) {
  apoio::ServidorSoap servidor;
  servidor.Responde({200, "text/xml; charset=utf-8", apoio::RespostaOperacao("EnviaArquivoSNGPC", "ok")});
  std::mt19937 sorteio(20261214);
  constexpr int kTentativas = 30;
  int incoerentes = 0;
  for (int t = 0; t < kTentativas; ++t) {
    apoio::DiretorioTemporario dir;
    // A pair already published, then three runs of which two die at a random moment.
    apoio::GravaArquivo("antes.txt", Movimento("99999999000199"));
    apoio::Executa(TRAMALDO_BIN, {"antes.txt", "ANTES.RET"}, Ambiente(servidor));
    std::vector<std::unique_ptr<apoio::Processo>> execucoes;
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      apoio::GravaArquivo("e" + n + ".txt", Movimento("3333333300013" + n, 300 * (i + 1)));
      execucoes.push_back(std::make_unique<apoio::Processo>(
          TRAMALDO_BIN, std::vector<std::string>{"e" + n + ".txt", "R" + n}, Ambiente(servidor)));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(sorteio() % 300000));
    execucoes[0]->Mata();
    std::this_thread::sleep_for(std::chrono::microseconds(sorteio() % 20000));
    execucoes[1]->Mata();
    for (auto& e : execucoes) e->Espera();
    if (!ParCoerente()) ++incoerentes;
  }
  EXPECT_EQ(incoerentes, 0) << "of " << kTentativas << " trials";
}

// A pair that cannot be published is not published, and nothing is sent; the
// shared files a failure names are named with their folder.
TEST(Concorrencia, FailuresSayNothingWasSentAndNameTheSharedFilesWithTheirFolder) {
  struct Caso {
    std::string nome;
    std::string pasta;                 // a folder made where a file should go
    std::vector<std::string> segundo;  // the second argument, if any
    std::string retorno;               // where the answer is read; empty: the error output
    std::string texto;                 // expected in it; "@" stands for the working folder
  };
  const Caso casos[] = {
      {"envio.zip cannot be replaced",
       "envio.zip",
       {"RET"},
       "RET",
       "N\xE3o foi poss\xEDvel gravar o arquivo \"envio.zip\"."},
      {"retorno.txt cannot be written",
       "retorno.txt",
       {},
       "",
       "o arquivo de retorno não pôde ser gravado. Não foi possível abrir o arquivo \"@"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    apoio::ServidorSoap servidor;
    servidor.Responde({200, "text/xml; charset=utf-8", apoio::RespostaOperacao("EnviaArquivoSNGPC", "ok")});
    apoio::DiretorioTemporario dir;
    apoio::GravaArquivo("envio.xml", "anterior");
    std::filesystem::create_directories(c.pasta + "/dentro");
    apoio::GravaArquivo("a.txt", Movimento("11111111000111"));
    std::vector<std::string> argumentos = {"a.txt"};
    argumentos.insert(argumentos.end(), c.segundo.begin(), c.segundo.end());
    const auto r = apoio::Executa(TRAMALDO_BIN, argumentos, Ambiente(servidor));
    std::string texto = c.texto;
    if (const auto arroba = texto.find('@'); arroba != std::string::npos)
      texto.replace(arroba, 1, (std::filesystem::current_path() / c.pasta).string());
    const std::string onde = c.retorno.empty() ? r.erros : Resposta(c.retorno);
    EXPECT_NE(onde.find(texto), std::string::npos) << onde;
    EXPECT_NE(onde.find("Nada foi enviado."), std::string::npos) << onde;
    EXPECT_TRUE(servidor.Pedidos().empty());
    EXPECT_EQ(apoio::LeArquivo("envio.xml"), "anterior") << "neither of the pair published";
  }
}

#ifndef _WIN32
// The same, deterministically: strace kills the run at each of its renames
// before the result's, among them the moments a pair is half published.
TEST(Concorrencia, ARunKilledAtEachRenameLeavesACoherentPair) {
  const std::string strace = "/usr/bin/strace";
  if (!std::filesystem::exists(strace) ||
      apoio::Executa(strace, {"-o", "/dev/null", "/bin/true"}).status != 0)
    GTEST_SKIP() << "strace cannot trace here";
  apoio::ServidorSoap servidor;
  servidor.Responde({200, "text/xml; charset=utf-8", apoio::RespostaOperacao("EnviaArquivoSNGPC", "ok")});
  for (int vez = 1; vez <= 4; ++vez) {
    SCOPED_TRACE("killed at rename " + std::to_string(vez));
    apoio::DiretorioTemporario dir;
    apoio::GravaArquivo("antes.txt", Movimento("99999999000199"));
    apoio::Executa(TRAMALDO_BIN, {"antes.txt", "ANTES.RET"}, Ambiente(servidor));
    ASSERT_TRUE(std::filesystem::exists("envio.xml"));
    apoio::GravaArquivo("a.txt", Movimento("11111111000111"));
    auto ambiente = Ambiente(servidor);
    // LeakSanitizer cannot work under a tracer.
    ambiente.push_back("ASAN_OPTIONS=detect_leaks=0");
    const auto r =
        apoio::Executa(strace,
                       {"-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
                        "inject=rename,renameat,renameat2:signal=KILL:when=" + std::to_string(vez),
                        TRAMALDO_BIN, "a.txt", "RET"},
                       ambiente);
    EXPECT_FALSE(std::filesystem::exists("RET")) << "killed before its end\n" << r.erros;
    EXPECT_TRUE(ParCoerente());
  }
}
#endif

}  // namespace
