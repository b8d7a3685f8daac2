// Inventory stock positions: medicines (32) and ingredients (33).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/Apoio.h"

namespace {

using apoio::Linha;

// The expected message is written element by element.
std::string X(std::string_view nome, std::string_view conteudo = {}) {
  // Short alias for apoio::Elemento; a name alone marks an element expected empty.
  return apoio::Elemento(nome, conteudo);
}

using apoio::Cabecalho;

// Record 32: class at 3, registration at 4, batch at 17, quantity at 37, and unit at 43, its last
// column.
Linha Medicamento(std::string_view lote, std::string_view quantidade) {
  return Linha("32").Em(3, "2").Em(4, "1005601230017").Em(17, lote).Em(37, quantidade).Em(43, "1");
}

std::string MedicamentoEsperado(std::string_view lote, std::string_view quantidade) {
  return X(
      "entradaMedicamentos",
      X("medicamentoEntrada", X("classeTerapeutica", "2") + X("registroMSMedicamento", "1005601230017") +
                                  X("numeroLoteMedicamento", lote) + X("quantidadeMedicamento", quantidade) +
                                  X("unidadeMedidaMedicamento", "1")));
}

// Record 33 ends at 53 with the unit; the class at 3 is passed in so that cases can leave it
// blank.
Linha Insumo(std::string_view classe, std::string_view quantidade) {
  return Linha("33")
      .Em(3, classe)
      .Em(4, "03546")
      .Em(9, "IN2024X3")
      .Em(29, "43940618000144")
      .Em(43, quantidade)
      .Em(53, "1");
}

std::string InsumoEsperado(std::string_view classe, std::string_view quantidade) {
  return X(
      "entradaInsumos",
      X("insumoEntrada", X("classeTerapeutica", classe) + X("codigoInsumo", "03546") +
                             X("numeroLoteInsumo", "IN2024X3") + X("insumoCNPJFornecedor", "43940618000144") +
                             X("quantidadeInsumo", quantidade) + X("tipoUnidade", "1")));
}

// The expected contents of both containers for one header and its lines.
struct Caso {
  const char* nome;
  std::string cabecalho;
  std::vector<std::string> linhas;
  // medicamentos and insumos are the whole expected content of each container, in file order.
  std::string medicamentos, insumos;
};

class Inventario : public ::testing::Test {
 protected:
  apoio::DiretorioTemporario dir_;
};

// Every 32 or 33 line gets its own wrapper; consecutive lines are never merged into one
// entradaMedicamentos or entradaInsumos.
TEST_F(Inventario, EachLineItsOwnWrapper) {
  // A line holding only "32" or "33" still writes each element, all of them empty.
  const std::string vazio32 =
      X("entradaMedicamentos",
        X("medicamentoEntrada", X("classeTerapeutica") + X("registroMSMedicamento") +
                                    X("numeroLoteMedicamento") + X("quantidadeMedicamento") +
                                    X("unidadeMedidaMedicamento")));
  const std::string vazio33 =
      X("entradaInsumos",
        X("insumoEntrada", X("classeTerapeutica") + X("codigoInsumo") + X("numeroLoteInsumo") +
                               X("insumoCNPJFornecedor") + X("quantidadeInsumo") + X("tipoUnidade")));
  // The cases show blanks trimmed: "  LT2024B07" becomes "LT2024B07", "    35" becomes "35", and
  // class " " becomes empty, while "000120" and "0250.00000" keep their zeros. Under an 01 header,
  // 32 and 33 are still translated, and an 08 holding only a motivo writes empty medicine fields
  // with the date "--". An 03 between inventory lines is outside any group and writes nothing.
  const Caso casos[] = {
      {"tres medicamentos seguidos",
       Cabecalho("31"),
       {Medicamento("LT2024A01", "000120"), Medicamento("  LT2024B07", "    35"),
        Medicamento("LT2023Z99", "000001")},
       MedicamentoEsperado("LT2024A01", "000120") + MedicamentoEsperado("LT2024B07", "35") +
           MedicamentoEsperado("LT2023Z99", "000001"),
       ""},
      {"tipos alternados, cada um no seu conteiner",
       Cabecalho("31"),
       {Medicamento("LT2024A01", "000120"), Insumo("2", "0250.00000"), Medicamento("LT2024B07", "000035"),
        Insumo(" ", "12.5")},
       MedicamentoEsperado("LT2024A01", "000120") + MedicamentoEsperado("LT2024B07", "000035"),
       InsumoEsperado("2", "0250.00000") + InsumoEsperado("", "12.5")},
      {"cabecalho seguido do fim", Cabecalho("31"), {}, "", ""},
      {"so o tipo", Cabecalho("31"), {"32", "32", "33"}, vazio32 + vazio32, vazio33},
      {"linhas de inventario num arquivo de movimentacao",
       Cabecalho("01"),
       {Insumo("1", "1.0"), Medicamento("LT2024A01", "000120"), Linha("08").Em(3, "3")},
       MedicamentoEsperado("LT2024A01", "000120") +
           X("saidaMedicamentoPerda",
             X("motivoPerdaMedicamento", "3") +
                 X("medicamentoPerda", X("registroMSMedicamento") + X("numeroLoteMedicamento") +
                                           X("quantidadeMedicamento") + X("unidadeMedidaMedicamento")) +
                 X("dataPerdaMedicamento", "--")),
       InsumoEsperado("1", "1.0")},
      {"linhas de movimento interrompem a sequencia",
       Cabecalho("31"),
       {Medicamento("LT2024A01", "000120"), Linha("03").Em(3, "1005601230017"),
        Medicamento("LT2024B07", "000035")},
       MedicamentoEsperado("LT2024A01", "000120") + MedicamentoEsperado("LT2024B07", "000035"),
       ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // TraduzCorpo takes the header line as its second argument; each case is checked against both
    // containers.
    const apoio::Corpo corpo = apoio::TraduzCorpo(c.linhas, c.cabecalho);
    EXPECT_EQ(corpo.medicamentos, c.medicamentos);
    EXPECT_EQ(corpo.insumos, c.insumos);
  }
}

}  // namespace
