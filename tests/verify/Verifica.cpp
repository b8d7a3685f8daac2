/*
 * Builds the valid base files that the checker's tests spoil, and the helpers that run the checker
 * and report on it. NotaFiscal and Venda pass straight to apoio. Movimentacao and Inventario list
 * record lines that end with the 99 end record. Junta joins lines into file text, and Verifica
 * writes that text to entrada.txt and checks that path, passing the schema path through. Descreve
 * turns the findings into text for failure messages.
 */
#include "verify/Verifica.h"

#include "verify/Relatorio.h"

namespace teste_verifica {

using apoio::Cp1252;

Linha NotaFiscal(std::string_view tipo) {
  return apoio::LinhaNotaFiscal(tipo);
}

Linha Venda(std::string_view tipo) {
  return apoio::LinhaVenda(tipo);
}

std::vector<std::string> Movimentacao() {
  return {apoio::Cabecalho("01"),
          NotaFiscal("02"),
          apoio::Exemplo("03"),
          Venda("04"),
          apoio::Exemplo("05"),
          NotaFiscal("06"),
          apoio::Exemplo("07"),
          apoio::Exemplo("08"),
          apoio::Exemplo("16"),
          Venda("17").Em(308, std::string(100, ' ')),
          apoio::Exemplo("18"),
          apoio::Exemplo("21"),
          NotaFiscal("09"),
          apoio::Exemplo("10"),
          Venda("11").Em(3, "5").Em(167, std::string(100, ' ')),
          apoio::Exemplo("12"),
          NotaFiscal("13"),
          apoio::Exemplo("14"),
          apoio::Exemplo("15"),
          "99"};
}

std::vector<std::string> Inventario() {
  return {apoio::Cabecalho("31"), apoio::Exemplo("32"), apoio::Exemplo("32"), apoio::Exemplo("33"), "99"};
}

std::string Junta(const std::vector<std::string>& linhas) {
  std::string s;
  // Every line ends with CR LF, the last one included, so the text ends right after the 99 record.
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
