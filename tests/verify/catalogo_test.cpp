// Every field the catalogue of records says holds a checked form is checked,
// in every record that has one: spoiled alone in a valid file, it is the one
// finding, on its line and columns.
#include <gtest/gtest.h>

#include <map>

#include "translate/Catalogo.h"
#include "verify/Verifica.h"

namespace {

using namespace teste_verifica;
using traducao::TConteudo;

struct Estrago {
  std::string valor;  // placed over the field, padded with blanks
  std::string codigo;
};

// What spoils a field of each form, and the finding that tells it. A free
// field with the date rule must hold a calendar date.
const std::map<TConteudo, Estrago>& Estragos() {
  static const std::map<TConteudo, Estrago> e = {
      {TConteudo::Livre, {"20241301", "data"}},
      {TConteudo::Cnpj, {"1234", "cnpj"}},
      {TConteudo::Cpf, {"1234", "cpf"}},
      {TConteudo::InicioPeriodo, {"20240230", "data"}},
      {TConteudo::FimPeriodo, {"2024033X", "data"}},
      {TConteudo::DataMovimento, {"00000000", "data"}},
      {TConteudo::QuantidadeInteira, {"1.5", "quantidade"}},
      {TConteudo::Quantidade, {"abc", "quantidade"}},
      {TConteudo::RegistroMs, {"12AB", "registro-ms"}},
  };
  return e;
}

void VerificaCadaCampo(const std::vector<std::string>& arquivo) {
  apoio::DiretorioTemporario dir;
  for (std::size_t i = 0; i + 1 < arquivo.size(); ++i) {
    const traducao::TRegistro* r = traducao::BuscaRegistro(std::string_view(arquivo[i]).substr(0, 2));
    ASSERT_NE(r, nullptr) << arquivo[i];
    for (const traducao::TCampoDoRegistro& c : r->campos) {
      const traducao::TCampo& campo = *c.campo;
      if (c.paraServico || (campo.conteudo == TConteudo::Livre && campo.regra != traducao::TRegra::Data))
        continue;
      const auto e = Estragos().find(campo.conteudo);
      if (e == Estragos().end()) continue;  // the buyer's document: its own cases
      std::vector<std::string> linhas = arquivo;
      std::string valor = e->second.valor;
      valor.resize(static_cast<std::size_t>(campo.tamanho), ' ');
      linhas[i] = Linha("").Em(1, linhas[i]).Em(campo.posicao, valor);
      const long n = static_cast<long>(i) + 1;
      const std::string esperado = "linha " + std::to_string(n) + ", colunas " +
                                   std::to_string(campo.posicao) + "-" +
                                   std::to_string(campo.posicao + campo.tamanho - 1) + " (" +
                                   std::string(campo.elemento) + "): erro: ";
      const std::string achados = Descreve(Verifica(Junta(linhas)));
      EXPECT_TRUE(achados.starts_with(esperado) && achados.ends_with("[" + e->second.codigo + "]\n") &&
                  achados.find('\n') + 1 == achados.size())
          << r->tipo << " " << campo.elemento << " at " << campo.posicao << ":\n"
          << achados;
    }
  }
}

TEST(CatalogoVerificado, EveryCheckedFieldOfAMovementFile) {
  VerificaCadaCampo(Movimentacao());
}

TEST(CatalogoVerificado, EveryCheckedFieldOfAnInventoryFile) {
  VerificaCadaCampo(Inventario());
}

}  // namespace
