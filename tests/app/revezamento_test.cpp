// Runs that meet: two started at once in one folder, a run that waits for the
// lock, runs killed at any moment. Real processes against a local service.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/Trava.h"
#include "support/Apoio.h"
#include "support/Referencia.h"
#include "support/ServidorSoap.h"

namespace {

using apoio::Linha;

// A movement file of `perdas` loss records, so a run takes a while to write.
std::string Movimento(std::string cnpj, int perdas) {
  std::string s = apoio::Arquivo({apoio::Cabecalho("01", {.cnpj = std::move(cnpj)})});
  const std::string perda =
      Linha("08").Em(3, "20240110").Em(11, "1234567890123").Em(24, "LOTE").Em(44, "1").Em(50, "1").Ate(120);
  for (int i = 0; i < perdas; ++i) s += perda + "\r\n";
  return s + "99\r\n";
}

std::string Parametro(const std::string& corpo, std::string_view nome) {
  const std::string abre = "<" + std::string(nome) + ">", fecha = "</" + std::string(nome) + ">";
  const auto i = corpo.find(abre), f = corpo.find(fecha);
  return i == std::string::npos || f == std::string::npos
             ? ""
             : corpo.substr(i + abre.size(), f - i - abre.size());
}

// The one entry of a ZIP archive held in memory; empty when it cannot be read.
std::string EntradaDoZip(const std::string& zip) {
  const auto entradas = apoio::LeZip(zip);
  return entradas && entradas->size() == 1 ? entradas->front().conteudo : "";
}

bool BemFormado(const std::string& xml) {
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlFreeDoc(doc);
  return doc != nullptr;
}

// The service's answer names what it got: the CNPJ of a whole message whose
// archive matches its digest, or what was wrong with it.
apoio::RespostaPreparada Confere(const apoio::PedidoRecebido& pedido) {
  const std::string zip = apoio::DecodificaBase64EmLinhas(Parametro(pedido.corpo, "Arq")).value_or("");
  const std::string hash = Parametro(pedido.corpo, "HashIdentificacao");
  const std::string xml = EntradaDoZip(zip);
  std::string texto;
  if (apoio::Md5Referencia(zip) != hash)
    texto = "HASH ERRADO";
  else if (!BemFormado(xml))
    texto = "XML MAL FORMADO";
  else
    texto = "Recebido CNPJ " + apoio::Conteudo(xml, "cnpjEmissor") + " hash " + hash;
  return {200, "text/xml; charset=utf-8", apoio::RespostaOperacao("EnviaArquivoSNGPC", texto)};
}

std::vector<std::string> Ambiente(const apoio::ServidorSoap& servidor, std::vector<std::string> outros = {}) {
  outros.push_back("TRAMALDO_URL_HOMOLOGACAO=" + servidor.Url());
  return outros;
}

TEST(Revezamento, TwoRunsInOneFolderTakeTurns) {
  apoio::ServidorSoap servidor;
  servidor.Responde(Confere);
  const auto ambiente = Ambiente(servidor);
  constexpr int kTentativas = 25;
  int misturas = 0, trocas = 0, envioIncompleto = 0;
  for (int t = 0; t < kTentativas; ++t) {
    apoio::DiretorioTemporario dir;
    apoio::GravaArquivo("a.txt", Movimento("11111111000111", 3000));
    apoio::GravaArquivo("b.txt", Movimento("22222222000122", 3000));
    apoio::Processo a(TRAMALDO_BIN, {"a.txt", "A.RET"}, ambiente);
    apoio::Processo b(TRAMALDO_BIN, {"b.txt", "B.RET"}, ambiente);
    ASSERT_EQ(a.Espera().status, 0);
    ASSERT_EQ(b.Espera().status, 0);
    const std::string ra = apoio::LeArquivo("A.RET"), rb = apoio::LeArquivo("B.RET");
    if (ra.find("MAL FORMADO") != std::string::npos || rb.find("MAL FORMADO") != std::string::npos ||
        ra.find("HASH ERRADO") != std::string::npos || rb.find("HASH ERRADO") != std::string::npos)
      ++misturas;
    else if (ra.find("Recebido CNPJ 11111111000111") == std::string::npos ||
             rb.find("Recebido CNPJ 22222222000122") == std::string::npos)
      ++trocas;
    if (!BemFormado(apoio::LeArquivo("envio.xml"))) ++envioIncompleto;
    EXPECT_TRUE(std::filesystem::exists("tramaldo.lock"));
  }
  std::printf(
      "%d trials of two concurrent runs: %d mixed messages, %d answers for the other run's message, "
      "%d broken envio.xml\n",
      kTentativas, misturas, trocas, envioIncompleto);
  EXPECT_EQ(misturas, 0);
  EXPECT_EQ(trocas, 0);
  EXPECT_EQ(envioIncompleto, 0);
  EXPECT_EQ(servidor.Pedidos().size(), 2u * kTentativas);
}

TEST(Revezamento, TheSecondRunWaitsUpToTheLimitAndFailsClearly) {
  // The lock another run holds, and how the waiting run names it.
  const std::pair<std::string, std::string> casos[] = {
      {"tramaldo.lock", "Outra execu\xE7\xE3o do Tramaldo est\xE1 usando esta pasta"},
      {"RET.lock", "Outra execu\xE7\xE3o do Tramaldo est\xE1 gravando o mesmo arquivo de retorno"},
  };
  for (const auto& [arquivoTrava, texto] : casos) {
    SCOPED_TRACE(arquivoTrava);
    apoio::ServidorSoap servidor;
    servidor.Responde(Confere);
    apoio::DiretorioTemporario dir;
    apoio::GravaArquivo("a.txt", Movimento("11111111000111", 1));
    apoio::GravaArquivo("RET", "resultado antigo\r\n");
    {
      plataforma::TTravaArquivo outraExecucao(arquivoTrava, 5);
      const auto inicio = std::chrono::steady_clock::now();
      const auto r = apoio::Executa(TRAMALDO_BIN, {"a.txt", "RET"},
                                    Ambiente(servidor, {"TRAMALDO_ESPERA_TRAVA=1", "TRAMALDO_STATUS=1"}));
      EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(1));
      EXPECT_EQ(r.status, 0);
      const auto linhas = apoio::LinhasRetorno(apoio::LeArquivo("RET"));
      ASSERT_EQ(linhas.size(), 3u);
      // The lock is named with its folder.
      const std::string completo = (std::filesystem::current_path() / arquivoTrava).string();
      EXPECT_NE(linhas[1].find("Ocorreu um erro na Comunica\xE7\xE3o. Mensagem Erro: " + texto +
                               " (arquivo de trava \"" + completo + "\") e n\xE3o terminou em 1 segundos."),
                std::string::npos)
          << linhas[1];
      EXPECT_NE(linhas[1].find("Nada foi enviado"), std::string::npos);
      EXPECT_NE(apoio::LeArquivo("RET.json").find("\"etapaFalha\": \"trava\""), std::string::npos);
      EXPECT_TRUE(servidor.Pedidos().empty());
      EXPECT_FALSE(std::filesystem::exists("envio.xml"));
      EXPECT_FALSE(std::filesystem::exists("RET.TMP"));
    }
    // Once the other run lets go, the next run goes through.
    apoio::Executa(TRAMALDO_BIN, {"a.txt", "RET"}, Ambiente(servidor, {"TRAMALDO_ESPERA_TRAVA=1"}));
    EXPECT_NE(apoio::LeArquivo("RET").find("Recebido CNPJ 11111111000111"), std::string::npos);
  }
}

// A service that holds every answer until the test lets it go.
class ServicoRetido {
 public:
  explicit ServicoRetido(apoio::ServidorSoap& servidor) {
    servidor.Responde([this](const apoio::PedidoRecebido& p) {
      std::unique_lock trava(mutex_);
      ++chegados_;
      mudou_.notify_all();
      mudou_.wait(trava, [this] { return solto_; });
      return Confere(p);
    });
  }
  ~ServicoRetido() { Solta(); }
  bool EsperaPedido(std::chrono::milliseconds limite) {
    std::unique_lock trava(mutex_);
    return mudou_.wait_for(trava, limite, [this] { return chegados_ > 0; });
  }
  void Solta() {
    std::lock_guard trava(mutex_);
    solto_ = true;
    mudou_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable mudou_;
  int chegados_ = 0;
  bool solto_ = false;
};

TEST(Interrupcao, ARunKilledDuringTheCallLeavesNoPreviousResult) {
  apoio::ServidorSoap servidor;
  ServicoRetido retido(servidor);
  apoio::DiretorioTemporario dir;
  apoio::GravaArquivo("a.txt", Movimento("11111111000111", 1));
  apoio::GravaArquivo("RET", "20/02/2020 14:05:09: Arquivo recebido com sucesso\r\n");
  apoio::GravaArquivo("RET.json", "{}");
  apoio::Processo p(TRAMALDO_BIN, {"a.txt", "RET"}, Ambiente(servidor, {"TRAMALDO_STATUS=1"}));
  ASSERT_TRUE(retido.EsperaPedido(std::chrono::seconds(30)));
  p.Mata();
  p.Espera();
  EXPECT_FALSE(std::filesystem::exists("RET"));
  EXPECT_FALSE(std::filesystem::exists("RET.json"));
  EXPECT_EQ(apoio::LinhasRetorno(apoio::LeArquivo("RET.TMP")).size(), 1u);  // the start line alone
}

TEST(Interrupcao, ARunKilledAtAnyPointLeavesAWholeResultOrNone) {
  apoio::ServidorSoap servidor;
  servidor.Responde(Confere);
  std::mt19937 sorteio(20241213);
  constexpr int kTentativas = 60;
  int inteiros = 0, ausentes = 0, parciais = 0, antigos = 0, antesDoInicio = 0;
  for (int t = 0; t < kTentativas; ++t) {
    apoio::DiretorioTemporario dir;
    apoio::GravaArquivo("a.txt", Movimento("11111111000111", 500));
    apoio::GravaArquivo("RET", "antigo\r\n");
    apoio::Processo p(TRAMALDO_BIN, {"a.txt", "RET"}, Ambiente(servidor, {"TRAMALDO_STATUS=1"}));
    std::this_thread::sleep_for(std::chrono::microseconds(sorteio() % 400000));
    p.Mata();
    p.Espera();
    if (!std::filesystem::exists("RET")) {
      ++ausentes;
      // The record goes in place just before the result: killed between the
      // two, the run leaves its own whole record, never a part of one.
      if (std::filesystem::exists("RET.json")) {
        const std::string json = apoio::LeArquivo("RET.json");
        EXPECT_TRUE(json.ends_with("}\n") && json.find("\"resposta\"") != std::string::npos) << json;
      }
      continue;
    }
    const std::string r = apoio::LeArquivo("RET");
    const auto linhas = apoio::LinhasRetorno(r);
    // Killed before its start line was written, or in the instant between that
    // line and the removal of the previous result, the run has not begun: the
    // previous result still stands, as it would had the run never started.
    const bool soInicio =
        std::filesystem::exists("RET.TMP") && apoio::LinhasRetorno(apoio::LeArquivo("RET.TMP")).size() <= 1;
    if (r.find("antigo") != std::string::npos && (!std::filesystem::exists("RET.TMP") || soInicio))
      ++antesDoInicio;
    else if (r.find("antigo") != std::string::npos)
      ++antigos;
    else if (linhas.size() == 3 && linhas[2].ends_with("Transmiss\xE3o Finalizada"))
      ++inteiros;
    else
      ++parciais;
    // The record is in place before the result appears.
    if (linhas.size() == 3) {
      EXPECT_TRUE(std::filesystem::exists("RET.json"));
    }
  }
  std::printf(
      "%d runs killed at a random moment: %d before their start line, %d left no result, %d a whole "
      "result, %d a partial one, %d the previous run's\n",
      kTentativas, antesDoInicio, ausentes, inteiros, parciais, antigos);
  EXPECT_EQ(parciais, 0);
  EXPECT_EQ(antigos, 0);
}

}  // namespace
