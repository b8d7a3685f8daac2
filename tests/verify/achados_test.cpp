// Flawed inputs, each spoiled at one place of a valid file: the checker must
// name exactly the line, the columns and the kind of every problem, and nothing
// else.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>

#include "verify/Verifica.h"

namespace {

using namespace teste_verifica;
using apoio::Cp1252;
using verificacao::TGravidade;

// One expected finding: the 1-based line, the first and last columns (both inclusive), the
// finding's code, and true for an error or false for a warning. The defaulted comparison orders by
// these members in turn, which lets a std::set hold them and lets whole sets be compared.
struct Esperado {
  long linha;
  int inicio, fim;
  std::string codigo;
  bool erro;
  auto operator<=>(const Esperado&) const = default;
  // Lets googletest print each member of a mismatched set, marked erro or aviso, instead of raw
  // bytes.
  friend std::ostream& operator<<(std::ostream& s, const Esperado& e) {
    return s << "{" << e.linha << ", " << e.inicio << "-" << e.fim << ", " << e.codigo
             << (e.erro ? ", erro}" : ", aviso}");
  }
};

// One parameterised case. estraga spoils the lines of base in place, and esperados is the complete
// set of findings the checker must give, so an empty set demands a file with no findings at all.
struct Caso {
  std::string nome;
  std::function<void(std::vector<std::string>&)> estraga;
  std::set<Esperado> esperados;
  std::function<std::vector<std::string>()> base = Movimentacao;
};

// Line numbers of the base movement file.
constexpr int k01 = 1, k02 = 2, k03 = 3, k04 = 4, k05 = 5, k08 = 8, k16 = 9, k17 = 10, k18 = 11, k09 = 13,
              k10 = 14, k11 = 15, k12 = 16, k15 = 19, k99 = 20;

// Writes the whole line from column 1, then overwrites from the 1-based column posicao. For
// example, Troca(v, 3, 11222333000182) replaces columns 3 to 16, the span that
// CnpjEmissorComDigitoErrado expects.
std::string Troca(std::string linha, int posicao, std::string_view valor) {
  return apoio::Linha("").Em(1, linha).Em(posicao, valor);
}

const std::vector<Caso>& Casos() {
  using V = std::vector<std::string>;
  // The k constants are 1-based lines, so cases index the vector with k minus 1. An insert at
  // begin() + k08 puts the new line at k08 + 1 and pushes every later line down by one.
  static const std::vector<Caso> casos = {
      {"Valida", [](V&) {}, {}},
      {"CnpjEmissorComDigitoErrado",
       [](V& v) { v[k01 - 1] = Troca(v[k01 - 1], 3, "11222333000182"); },
       {{k01, 3, 16, "cnpj", true}}},
      {"CpfTransmissorCurto",
       [](V& v) { v[k01 - 1] = Troca(v[k01 - 1], 17, "1234567890 "); },
       {{k01, 17, 27, "cpf", true}}},
      {"CpfTransmissorComDigitoErrado",
       [](V& v) { v[k01 - 1] = Troca(v[k01 - 1], 17, "12345678900"); },
       {{k01, 17, 27, "cpf", true}}},
      {"CnpjDaNotaFiscal",
       [](V& v) { v[k02 - 1] = Troca(v[k02 - 1], 21, "60665981000119"); },
       {{k02, 21, 34, "cnpj", true}}},
      {"CnpjDoFornecedorNoFimDaPerda",
       [](V& v) { v[k15 - 1] = Troca(v[k15 - 1], 63, "4394061800014X"); },
       {{k15, 63, 76, "cnpj", true}}},
      {"DocumentoCnpjDoComprador",
       [](V& v) { v[k04 - 1] = Troca(Troca(v[k04 - 1], 267, "62"), 269, "11222333000199"); },
       {{k04, 269, 298, "cnpj", true}}},
      {"DataQueNaoExiste",
       [](V& v) { v[k01 - 1] = Troca(v[k01 - 1], 36, "20240230"); },
       {{k01, 36, 43, "data", true}}},
      {"DataEmBranco",
       [](V& v) { v[k08 - 1] = Troca(v[k08 - 1], 5, "        "); },
       {{k08, 5, 12, "data", true}}},
      {"PeriodoInvertido",
       [](V& v) { v[k01 - 1] = Troca(v[k01 - 1], 28, "2024033120240301"); },
       {{k01, 28, 43, "periodo", true}}},
      // The date closing a group is written after its items; it still points at the group's line.
      {"DataDoGrupoForaDoPeriodo",
       [](V& v) { v[k09 - 1] = Troca(v[k09 - 1], 49, "20240402"); },
       {{k09, 49, 56, "fora-do-periodo", true}}},
      {"DataDaVendaForaDoPeriodo",
       [](V& v) { v[k17 - 1] = Troca(v[k17 - 1], 23, "20240229"); },
       {{k17, 23, 30, "fora-do-periodo", true}}},
      {"QuantidadeZero",
       [](V& v) { v[k03 - 1] = Troca(v[k03 - 1], 36, "000000"); },
       {{k03, 36, 41, "quantidade", true}}},
      {"QuantidadeComVirgula",
       [](V& v) { v[k10 - 1] = Troca(v[k10 - 1], 42, "0000100,00"); },
       {{k10, 42, 51, "quantidade", true}}},
      {"QuantidadeDeMedicamentoComDecimais",
       [](V& v) { v[k05 - 1] = Troca(v[k05 - 1], 36, "0002.5"); },
       {{k05, 36, 41, "quantidade", true}}},
      {"QuantidadeDeUnidadesFarmacotecnicas",
       [](V& v) { v[k18 - 1] = Troca(v[k18 - 1], 48, "-60       "); },
       {{k18, 48, 57, "quantidade", true}}},
      {"RegistroComDozeDigitos",
       [](V& v) { v[k16 - 1] = Troca(v[k16 - 1], 3, "100560123001 "); },
       {{k16, 3, 15, "registro-ms", true}}},
      // The issue's own example: "6 " typed for "06" drops the group and strands its item.
      {"TipoDigitadoComEspaco",
       [](V& v) {
         // Both inserts go to the same index, so the second one lands first. The invoice typed as
         // '6 ' ends up at line k08, its 07 item at k08 + 1, and the old 08 at k08 + 2, which
         // gives the two ignored lines expected.
         v.insert(v.begin() + k08 - 1, apoio::Exemplo("07"));
         v.insert(v.begin() + k08 - 1, Troca(NotaFiscal("06"), 1, "6 "));
       },
       {{k08, 1, 2, "linha-ignorada", false}, {k08 + 1, 1, 2, "linha-ignorada", false}}},
      {"ItemForaDoGrupo",
       [](V& v) { v.insert(v.begin() + k08, apoio::Exemplo("03")); },
       {{k08 + 1, 1, 2, "linha-ignorada", false}}},
      {"LinhaVazia", [](V& v) { v.insert(v.begin() + k08, ""); }, {{k08 + 1, 1, 1, "linha-ignorada", false}}},
      {"GrupoSemItens", [](V& v) { v.erase(v.begin() + k12 - 1); }, {{k11, 1, 2, "grupo-sem-itens", false}}},
      {"GrupoSemItensAntesDoFim",
       [](V& v) { v.insert(v.end() - 1, NotaFiscal("13")); },
       {{k99, 1, 2, "grupo-sem-itens", false}}},
      {"InventarioNaMovimentacao",
       [](V& v) { v.insert(v.end() - 1, apoio::Exemplo("32")); },
       {{k99, 1, 2, "outra-familia", true}}},
      {"MovimentoNoInventario",
       [](V& v) { v.insert(v.end() - 1, apoio::Exemplo("08")); },
       {{5, 1, 2, "outra-familia", true}},
       Inventario},
      {"MovimentoAntesDoCabecalho",
       [](V& v) { std::swap(v[0], v[1]); },
       {{1, 1, 2, "sem-cabecalho", true},
        {1, 1, 2, "grupo-sem-itens", false},
        {3, 1, 2, "linha-ignorada", false}}},
      {"SemCabecalho", [](V& v) { v = {"99"}; }, {{1, 1, 2, "sem-cabecalho", true}}},
      {"CabecalhoRepetido",
       [](V& v) { v.insert(v.begin() + 1, apoio::Cabecalho("01")); },
       {{2, 1, 2, "cabecalho-repetido", true}}},
      {"SemRegistroFinal", [](V& v) { v.pop_back(); }, {{k99 - 1, 1, 2, "sem-registro-final", true}}},
      {"LinhasDepoisDoFim",
       [](V& v) {
         // Appends after the end record. The invoice becomes line k99 + 1 and is the only finding,
         // so the item after it is not reported again.
         v.insert(v.end(), {NotaFiscal("02"), apoio::Exemplo("03")});
       },
       {{k99 + 1, 1, 2, "linhas-apos-fim", false}}},
      {"MarcaDeOrdemDeBytes",
       [](V& v) { v[0] = "\xEF\xBB\xBF" + v[0]; },
       {{1, 1, 3, "marca-utf8", true}, {k02, 1, 2, "sem-cabecalho", true}}},
      {"TextoEmUtf8",
       [](V& v) { v[k04 - 1] = Troca(v[k04 - 1], 31, "Dra. M\xC3\xA1rcia"); },
       {{k04, 37, 38, "texto-utf8", true}}},
      // Notepad's "Unicode": one finding, not one per garbled line.
      {"TextoEmUtf16ComMarca",
       [](V& v) {
         // Rebuilds the whole file as little-endian UTF-16 behind the FF FE mark, with each byte
         // of the CR LF joined text followed by a zero byte. v becomes this single element, so
         // Junta adds one plain CR LF after it.
         std::string u = "\xFF\xFE";
         for (const char c : Junta(v)) u.append({c, '\0'});
         v = {u};
       },
       {{1, 1, 2, "texto-utf16", true}}},
      {"TextoEmUtf16BigEndianSemMarca",
       [](V& v) {
         std::string u;
         for (const char c : Junta(v)) u.append({'\0', c});
         v = {u};
       },
       {{1, 1, 2, "texto-utf16", true}}},
      {"CaractereDeControleNumCampo",
       [](V& v) { v[k03 - 1] = Troca(v[k03 - 1], 20, "\x01"); },
       {{k03, 20, 20, "caractere-controle", false}, {k03, 1, 2, "falha-traducao", true}}},
      {"CaractereDeControleForaDosCampos",
       [](V& v) { v[k03 - 1] = Troca(v[k03 - 1], 50, "\x02"); },
       {{k03, 50, 50, "caractere-controle", false}}},
      {"LinhaCurta", [](V& v) { v[k03 - 1].resize(40); }, {{k03, 41, 43, "linha-curta", false}}},
      {"VendaSemOSegundoConselho", [](V& v) { v[k04 - 1].resize(433); }, {}},
      {"VendaCurtaSemConselho",
       [](V& v) { v[k04 - 1] = Troca(v[k04 - 1], 161, "    ").substr(0, 433); },
       {{k04, 434, 443, "linha-curta", false}}},
  };
  return casos;
}

// googletest finds this by argument-dependent lookup, since Caso sits in the same unnamed
// namespace. It prints the case's name rather than the bytes of its std::function members.
void PrintTo(const Caso& c, std::ostream* s) {
  *s << c.nome;
}

class Achados : public ::testing::TestWithParam<Caso> {
 protected:
  // Created for each test and held for its whole run, while Verifica writes entrada.txt.
  apoio::DiretorioTemporario dir_;
};

TEST_P(Achados, LineColumnsAndCode) {
  const Caso& c = GetParam();
  std::vector<std::string> linhas = c.base();
  c.estraga(linhas);
  const auto r = Verifica(Junta(linhas));
  std::set<Esperado> achados;
  long erros = 0;
  for (const auto& a : r.achados) {
    achados.insert({a.linha, a.colunaInicio, a.colunaFim, a.codigo, a.gravidade == TGravidade::Erro});
    erros += a.gravidade == TGravidade::Erro;
  }
  // Two identical findings would collapse into one set element, so equal sizes show that the
  // checker reported none twice.
  EXPECT_EQ(achados.size(), r.achados.size()) << Descreve(r);
  EXPECT_EQ(achados, c.esperados) << Descreve(r);
  // The result's error count must equal the number of listed findings with error severity.
  EXPECT_EQ(r.erros, erros);
  // Input order.
  for (std::size_t i = 1; i < r.achados.size(); ++i) EXPECT_LE(r.achados[i - 1].linha, r.achados[i].linha);
}

// Each test is named after its case's nome, so names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(Verificacao, Achados, ::testing::ValuesIn(Casos()),
                         [](const auto& caso) { return caso.param.nome; });

// After the translation stops, the line checks go on to the end of the file.
TEST(Verificacao, AfterTheFailureTheLinesAreStillChecked) {
  apoio::DiretorioTemporario dir;
  std::vector<std::string> v = Movimentacao();
  // The control character at column 20 of the 03 item stops the translation at line k03, as in
  // CaractereDeControleNumCampo.
  v[k03 - 1] = Troca(v[k03 - 1], 20, "\x01");
  // '8 ' becomes line k08 + 1 and the inventory record 32 becomes line k08 + 2. Both come after
  // the failure, so their findings show that the line checks went on.
  v.insert(v.begin() + k08, "8 ");
  v.insert(v.begin() + k08 + 1, apoio::Exemplo("32"));
  const auto r = Verifica(Junta(v));
  EXPECT_EQ(r.linhaFalha, k03);
  std::set<std::pair<long, std::string>> achados;
  for (const auto& a : r.achados) achados.insert({a.linha, a.codigo});
  EXPECT_TRUE(achados.count({k08 + 1, "linha-ignorada"})) << Descreve(r);
  EXPECT_TRUE(achados.count({k08 + 2, "outra-familia"})) << Descreve(r);
}

// A file flawed on every line ends in a bounded list, with everything counted.
TEST(Verificacao, ManyFindingsAreCountedNotKept) {
  apoio::DiretorioTemporario dir;
  std::vector<std::string> v = {apoio::Cabecalho("01"), NotaFiscal("02")};
  // Five hundred more items than the list can hold, each with quantity zero and so each an error.
  const long itens = static_cast<long>(verificacao::kMaximoAchados) + 500;
  for (long i = 0; i < itens; ++i) v.push_back(Troca(apoio::Exemplo("03"), 36, "000000"));
  v.push_back("99");
  const auto r = Verifica(Junta(v));
  EXPECT_EQ(r.erros, itens);
  EXPECT_EQ(r.achados.size(), verificacao::kMaximoAchados);
  EXPECT_EQ(r.naoListados, 500);
  EXPECT_EQ(r.achados.front().linha, 3);
  EXPECT_EQ(r.achados.back().linha, 2 + static_cast<long>(verificacao::kMaximoAchados));
}

TEST(Verificacao, AQueryWithoutAHeaderIsNoError) {
  apoio::DiretorioTemporario dir;
  // The query example has no header and must still raise nothing, not even sem-cabecalho.
  const auto r = Verifica(apoio::LeArquivo(std::filesystem::path(TRAMALDO_EXAMPLES_DIR) / "consulta.txt"));
  EXPECT_TRUE(r.achados.empty()) << Descreve(r);
}

TEST(Verificacao, AnEmptyFile) {
  apoio::DiretorioTemporario dir;
  const auto r = Verifica("");
  EXPECT_EQ(r.erros, 2) << Descreve(r);  // no end record, no header
}

}  // namespace
