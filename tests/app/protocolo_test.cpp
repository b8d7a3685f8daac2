// The result protocol: each run's result holds its own three lines, the status
// record never keeps the result from appearing, a result that could not replace
// the previous one stops the run before anything is sent, and the password is
// in no file the run writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "support/Apoio.h"
#include "support/ServidorSoap.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRecibo = "Arquivo recebido com sucesso";

std::string Entrada(const std::string& senha = "demo123") {
  return apoio::Arquivo({apoio::Cabecalho("01", {.senha = senha}), "99"});
}

// The text after the time stamp of each line of a result file.
std::vector<std::string> Textos(const std::string& arquivo) {
  std::vector<std::string> textos;
  for (const auto& l : apoio::LinhasRetorno(apoio::LeArquivo(arquivo))) {
    const auto p = l.find(": ");
    textos.push_back(p == std::string::npos ? l : l.substr(p + 2));
  }
  return textos;
}

class Protocolo : public ::testing::Test {
 protected:
  Protocolo() { apoio::GravaArquivo("entrada.txt", Entrada()); }

  apoio::ResultadoProcesso Tramaldo(const std::vector<std::string>& argumentos = {"entrada.txt", "RET.TXT"}) {
    return apoio::Executa(TRAMALDO_BIN, argumentos,
                          {"TRAMALDO_URL_HOMOLOGACAO=" + servidor_.Url(), "TRAMALDO_STATUS=1"});
  }

  void Recibo() {
    servidor_.Responde(
        apoio::RespostaPreparada{200, "text/xml", apoio::RespostaOperacao("EnviaArquivoSNGPC", kRecibo)});
  }

  apoio::DiretorioTemporario dir_;
  apoio::ServidorSoap servidor_;
};

// A RESULT.TMP left by a run that did not finish held that run's receipt:
// appended to, it would put "received" ahead of this run's failure.
TEST_F(Protocolo, ALeftoverTmpIsMovedAsideNeverAppendedTo) {
  const std::string anterior =
      "01/01/2024 10:00:00: Transmiss\xE3o Iniciada...\r\n"
      "01/01/2024 10:00:01: Arquivo recebido com sucesso\r\n";
  apoio::GravaArquivo("RET.TXT.TMP", anterior);
  apoio::GravaArquivo("RET.TXT.TMP.anterior", "mais antigo\r\n");
  const auto r = Tramaldo({"nao-existe.txt", "RET.TXT"});
  EXPECT_EQ(r.status, 0) << r.erros;
  const auto textos = Textos("RET.TXT");
  ASSERT_EQ(textos.size(), 3u);
  EXPECT_NE(textos[1].find("nao-existe.txt"), std::string::npos) << textos[1];
  EXPECT_EQ(apoio::LeArquivo("RET.TXT.TMP.anterior"), anterior);
  EXPECT_FALSE(fs::exists("RET.TXT.TMP"));
}

// The service took the file, then the disk would not take the status record:
// the result, which tells of the receipt, still appears.
TEST_F(Protocolo, AStatusFileThatCannotBeWrittenNeverHoldsBackTheResult) {
  servidor_.Responde([](const apoio::PedidoRecebido&) {
    // A folder with something in it where the record goes: no rename replaces it.
    fs::create_directories("RET.TXT.json/ocupado");
    return apoio::RespostaPreparada{200, "text/xml", apoio::RespostaOperacao("EnviaArquivoSNGPC", kRecibo)};
  });
  const auto r = Tramaldo();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.erros.find("RET.TXT.json"), std::string::npos) << r.erros;
  const auto textos = Textos("RET.TXT");
  ASSERT_EQ(textos.size(), 3u);
  EXPECT_EQ(textos[1], kRecibo);
  EXPECT_FALSE(fs::exists("RET.TXT.TMP"));
}

// Were the previous result or status file impossible to replace, the run would
// send and then fail at the end, while the caller read the previous outcome.
TEST_F(Protocolo, AResultThatCannotBeReplacedStopsTheRunBeforeSending) {
  for (const std::string preso : {"RET.TXT", "RET.TXT.json"}) {
    SCOPED_TRACE(preso);
    fs::create_directories(preso + "/ocupado");
    Recibo();
    const auto r = Tramaldo();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(servidor_.Pedidos().empty()) << "sent although the result could not replace the previous one";
    EXPECT_NE(r.erros.find(preso), std::string::npos) << r.erros;
    EXPECT_NE(r.erros.find("nada foi enviado"), std::string::npos) << r.erros;
    const auto textos = Textos("RET.TXT.TMP");
    ASSERT_EQ(textos.size(), 3u);
    EXPECT_NE(textos[1].find("nada foi enviado"), std::string::npos) << textos[1];
    fs::remove_all(preso);
    fs::remove("RET.TXT.TMP");
  }
}

#ifdef _WIN32
// An ERP's viewer holding the previous result open, without letting it be
// deleted: the run waits a moment, then stops before sending rather than
// send and leave the caller reading the previous outcome.
TEST_F(Protocolo, AResultHeldOpenStopsTheRunBeforeSending) {
  apoio::GravaArquivo("RET.TXT", "resultado anterior\r\n");
  const HANDLE aberto = CreateFileW(L"RET.TXT", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(aberto, INVALID_HANDLE_VALUE);
  Recibo();
  const auto r = Tramaldo();
  CloseHandle(aberto);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(servidor_.Pedidos().empty());
  EXPECT_EQ(apoio::LeArquivo("RET.TXT"), "resultado anterior\r\n");
  const auto textos = Textos("RET.TXT.TMP");
  ASSERT_EQ(textos.size(), 3u);
  EXPECT_NE(textos[1].find("nada foi enviado"), std::string::npos) << textos[1];
}
#endif

// A service that echoes the request, in a fault or in its answer, echoes the
// password with it, raw or escaped.
TEST_F(Protocolo, ThePasswordIsInNoFileTheRunWrites) {
  const std::string senha = "se<gr&do\"42";
  apoio::GravaArquivo("entrada.txt", Entrada(senha));
  struct Caso {
    const char* nome;
    bool falha;
  };
  for (const Caso c : {Caso{"fault", true}, Caso{"answer", false}}) {
    SCOPED_TRACE(c.nome);
    servidor_.Responde([&](const apoio::PedidoRecebido& pedido) {
      // The request's own text, escaped once more as the answer's text.
      std::string eco;
      for (const char ch : pedido.corpo) eco += ch == '&' ? "&amp;" : ch == '<' ? "&lt;" : std::string(1, ch);
      if (c.falha)
        return apoio::RespostaPreparada{
            500, "text/xml",
            apoio::EnvelopeSoap("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + eco +
                                "</faultstring></soap:Fault>")};
      return apoio::RespostaPreparada{200, "text/xml", apoio::RespostaOperacao("EnviaArquivoSNGPC", eco)};
    });
    const auto r = Tramaldo();
    EXPECT_EQ(r.status, 0) << r.erros;
    for (const std::string arquivo : {"RET.TXT", "RET.TXT.json"}) {
      const std::string conteudo = apoio::LeArquivo(arquivo);
      EXPECT_NE(conteudo.find("***"), std::string::npos) << arquivo;
      for (const std::string& forma : {senha, std::string("se&lt;gr&amp;do"), std::string("gr&do"),
                                       std::string("se\\u003cgr"), std::string("gr&amp;do")})
        EXPECT_EQ(conteudo.find(forma), std::string::npos) << arquivo << " holds " << forma << ":\n"
                                                           << conteudo;
    }
  }
}

}  // namespace
