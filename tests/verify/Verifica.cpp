#include "verify/Verifica.h"

#include "verify/Relatorio.h"

namespace teste_verifica {

using apoio::Cp1252;

Linha NotaFiscal(std::string_view tipo) {
  return apoio::LinhaNotaFiscal(tipo);
}

Linha Item03() {
  return Linha("03").Em(3, "1005601230017").Em(16, "LT2024A01").Em(36, "000010").Em(42, "1").Em(43, "2");
}

Linha Item05() {
  return Linha("05").Em(3, "1005601230017").Em(16, "LT2024A01").Em(36, "000002").Em(42, "1").Em(43, "N");
}

Linha Item07() {
  return Linha("07").Em(3, "1005601230017").Em(16, "LT2024A01").Em(36, "000004").Em(42, "1");
}

Linha Perda08() {
  return Linha("08")
      .Em(3, "3")
      .Em(5, "20240320")
      .Em(13, "1005601230017")
      .Em(26, "LT2023Z99")
      .Em(46, "000001")
      .Em(52, "1");
}

Linha Item10() {
  return Linha("10")
      .Em(3, "03546")
      .Em(8, "IN2024X3")
      .Em(28, "43940618000144")
      .Em(42, "0000100.00")
      .Em(52, "1")
      .Em(53, "2");
}

Linha Item12() {
  return Linha("12")
      .Em(3, "03546")
      .Em(8, "IN2024X3")
      .Em(28, "43940618000144")
      .Em(42, "0.500000")
      .Em(55, "1")
      .Em(56, "2")
      .Em(57, "30")
      .Em(61, " ");
}

Linha Item14() {
  return Linha("14").Em(3, "03546").Em(8, "IN2024X3").Em(28, "43940618000144").Em(42, "5").Em(52, "1");
}

Linha Perda15() {
  return Linha("15")
      .Em(3, "2")
      .Em(5, "03546")
      .Em(10, "IN2023K1")
      .Em(30, "43940618000144")
      .Em(44, "12.5")
      .Em(54, "1")
      .Em(55, "20240321")
      .Em(63, "43940618000144");
}

Linha Entrada16() {
  return Linha("16")
      .Em(3, "1005601230017")
      .Em(16, "MP2024-001")
      .Em(36, "000030")
      .Em(42, "2")
      .Em(43, "15.000000")
      .Em(53, "1")
      .Em(54, "20240308");
}

Linha Item18() {
  return Linha("18")
      .Em(3, "1005601230017")
      .Em(16, "MP2024-001")
      .Em(36, "0.250000")
      .Em(46, "1")
      .Em(47, "2")
      .Em(48, "60")
      .Em(58, "N");
}

Linha Perda21() {
  return Linha("21")
      .Em(3, "10")
      .Em(5, "20240322")
      .Em(13, "1005601230017")
      .Em(26, "MP2024-001")
      .Em(46, "2.5")
      .Em(56, "2");
}

Linha Inventario32() {
  return Linha("32").Em(3, "2").Em(4, "1005601230017").Em(17, "LT2024A01").Em(37, "000120").Em(43, "1");
}

Linha Inventario33() {
  return Linha("33")
      .Em(3, "2")
      .Em(4, "03546")
      .Em(9, "IN2024X3")
      .Em(29, "43940618000144")
      .Em(43, "250")
      .Em(53, "1");
}

Linha Venda(std::string_view tipo) {
  return apoio::LinhaVenda(tipo);
}

std::vector<std::string> Movimentacao() {
  return {apoio::Cabecalho("01"),
          NotaFiscal("02"),
          Item03(),
          Venda("04"),
          Item05(),
          NotaFiscal("06"),
          Item07(),
          Perda08(),
          Entrada16(),
          Venda("17").Em(308, std::string(100, ' ')),
          Item18(),
          Perda21(),
          NotaFiscal("09"),
          Item10(),
          Venda("11").Em(3, "5").Em(167, std::string(100, ' ')),
          Item12(),
          NotaFiscal("13"),
          Item14(),
          Perda15(),
          "99"};
}

std::vector<std::string> Inventario() {
  return {apoio::Cabecalho("31"), Inventario32(), Inventario32(), Inventario33(), "99"};
}

std::string Junta(const std::vector<std::string>& linhas) {
  std::string s;
  for (const auto& l : linhas) s += l + "\r\n";
  return s;
}

verificacao::TResultado Verifica(const std::string& conteudo, const std::string& esquema) {
  apoio::GravaArquivo("entrada.txt", conteudo);
  return verificacao::Verifica("entrada.txt", esquema);
}

std::string Descreve(const verificacao::TResultado& r) {
  std::string s;
  for (const auto& a : r.achados) s += verificacao::LinhaTexto(a) + " [" + a.codigo + "]\n";
  return s;
}

}  // namespace teste_verifica
