// The checker against the agency's schema: clean files of every family pass,
// each complaint points at the input line and field behind the element, and
// the stand-in service with the same schema gives the same verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "platform/Texto.h"
#include "sandbox/Sandbox.h"
#include "verify/Verifica.h"

namespace {

using namespace teste_verifica;
namespace fs = std::filesystem;
using V = std::vector<std::string>;

class Esquema : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!apoio::TemReferencia()) GTEST_SKIP() << "the agency's schema is not beside the project";
  }
  static std::string Xsd() { return apoio::Referencia("sngpc.xsd").string(); }
  apoio::DiretorioTemporario dir_;
};

std::string Troca(std::string linha, int posicao, std::string_view valor) {
  return apoio::Linha("").Em(1, linha).Em(posicao, valor);
}

std::set<std::tuple<long, int, int, std::string>> ErrosDeSchema(const verificacao::TResultado& r) {
  std::set<std::tuple<long, int, int, std::string>> s;
  for (const auto& a : r.achados)
    if (a.codigo == "schema") s.insert({a.linha, a.colunaInicio, a.colunaFim, a.campo});
  return s;
}

TEST_F(Esquema, CleanFilesHaveNoFindings) {
  for (const char* exemplo : {"movimentacao.txt", "inventario.txt", "consulta.txt"}) {
    const auto r = Verifica(apoio::LeArquivo(fs::path(TRAMALDO_EXAMPLES_DIR) / exemplo), Xsd());
    EXPECT_TRUE(r.achados.empty()) << exemplo << "\n" << Descreve(r);
  }
  for (const auto& linhas : {Movimentacao(), Inventario()}) {
    const auto r = Verifica(Junta(linhas), Xsd());
    EXPECT_TRUE(r.esquemaAplicado);
    EXPECT_TRUE(r.achados.empty()) << Descreve(r);
  }
}

struct CasoEsquema {
  std::string nome;
  std::function<void(V&)> estraga;
  std::set<std::tuple<long, int, int, std::string>> esperados;  // line, columns, field
  std::function<V()> base = Movimentacao;
};

// Line numbers of the base movement file: 03 at 3, 04 at 4, 08 at 8, 09 at 13, 10 at 14.
const std::vector<CasoEsquema>& CasosEsquema() {
  static const std::vector<CasoEsquema> casos = {
      {"RegistroQueNaoComecaComUm",
       [](V& v) { v[2] = Troca(v[2], 3, "2005601230017"); },
       {{3, 3, 15, "registroMSMedicamento"}}},
      {"UsoDoMedicamento", [](V& v) { v[3] = Troca(v[3], 22, "3"); }, {{4, 22, 22, "usoMedicamento"}}},
      // The ingredients reach the document after every medicine; the line is still theirs.
      {"CodigoDoInsumoNumItem", [](V& v) { v[13] = Troca(v[13], 3, "3546 "); }, {{14, 3, 7, "codigoInsumo"}}},
      // An element without a field of its own: the group's first line.
      {"GrupoForaDaOrdem",
       [](V& v) {
         const std::string perda = v[7];
         v.erase(v.begin() + 7);
         v.insert(v.begin() + 1, perda);
       },
       {{3, 1, 2, ""}}},
      {"TransferenciaDeManipuladoQueOSchemaNaoTem",
       [](V& v) {
         v.insert(v.begin() + 11,
                  {NotaFiscal("19").Texto(),
                   Linha("20").Em(3, "1005601230017").Em(16, "L1").Em(36, "1").Em(46, "1").Texto()});
       },
       {{12, 1, 2, ""}}},
      {"ClasseDoInventario",
       [](V& v) { v[1] = Troca(v[1], 3, "3"); },
       {{2, 3, 3, "classeTerapeutica"}},
       Inventario},
  };
  return casos;
}

TEST_F(Esquema, EachErrorPointsAtLineAndField) {
  for (const auto& c : CasosEsquema()) {
    SCOPED_TRACE(c.nome);
    V linhas = c.base();
    c.estraga(linhas);
    const auto r = Verifica(Junta(linhas), Xsd());
    EXPECT_TRUE(r.esquemaAplicado);
    EXPECT_EQ(ErrosDeSchema(r), c.esperados) << Descreve(r);
  }
}

// The stand-in service validates the envio.xml that tramaldo sends with the
// same schema; the two verdicts must agree, down to the first message.
TEST_F(Esquema, TheSameVerdictAsTheStandInService) {
  teste_sandbox::Sandbox s({"--schema", Xsd()});
  std::vector<std::pair<std::string, V>> entradas = {{"limpo", Movimentacao()}, {"inventario", Inventario()}};
  for (const auto& c : CasosEsquema()) {
    V linhas = c.base();
    c.estraga(linhas);
    entradas.emplace_back(c.nome, linhas);
  }
  // Flaws the schema does not see: both accept.
  V digito = Movimentacao();
  digito[1] = Troca(digito[1], 21, "60665981000119");
  entradas.emplace_back("digitoVerificador", digito);

  for (const auto& [nome, linhas] : entradas) {
    SCOPED_TRACE(nome);
    const auto execucao = apoio::RodaTramaldo(
        Junta(linhas), {"TRAMALDO_URL_HOMOLOGACAO=" + s.Url(), "TRAMALDO_URL_PRODUCAO=" + s.UrlProducao()});
    ASSERT_EQ(execucao.processo.status, 0);
    ASSERT_EQ(execucao.linhas.size(), 3u);
    const std::string resposta = plataforma::Cp1252ParaUtf8(execucao.linhas[1]);
    const bool aceito = resposta.find("Arquivo recebido com sucesso") != std::string::npos;
    ASSERT_TRUE(aceito || resposta.find("Arquivo não aceito") != std::string::npos) << resposta;

    const auto r = Verifica(Junta(linhas), Xsd());
    std::vector<std::string> mensagens;
    for (const auto& a : r.achados)
      if (a.codigo == "schema") mensagens.push_back(a.mensagem.substr(a.mensagem.find(": ") + 2));
    EXPECT_EQ(aceito, mensagens.empty()) << resposta << "\n" << Descreve(r);
    if (!aceito && !mensagens.empty()) {
      bool mesma = false;
      for (const auto& m : mensagens) mesma = mesma || resposta.find(m) != std::string::npos;
      EXPECT_TRUE(mesma) << resposta << "\n" << Descreve(r);
    }
    fs::remove("envio.xml");
    fs::remove("envio.zip");
  }
}

}  // namespace
