// The tests of single fields, chosen by what the layout says each field holds.
// The period's dates and the buyer's document type are remembered for the
// fields that depend on them.
#pragma once

#include <string>
#include <string_view>

#include "translate/Leitor.h"
#include "verify/Anotador.h"

namespace verificacao {

class TVerificacaoCampos {
 public:
  explicit TVerificacaoCampos(TAnotador& anotador) : anotador_(anotador) {}

  // The value `v` of field `c`, taken from input line `linha` as the message carries it.
  void Verifica(long linha, const traducao::TCampo& c, std::string_view v);

 private:
  void InicioPeriodo(long linha, const traducao::TCampo& c, std::string_view v);
  void FimPeriodo(long linha, const traducao::TCampo& c, std::string_view v);
  void DataMovimento(long linha, const traducao::TCampo& c, std::string_view v);
  void NumeroDocumento(long linha, const traducao::TCampo& c, std::string_view v);
  void Acha(long linha, const traducao::TCampo& c, std::string codigo, std::string mensagem);
  void DataInvalida(long linha, const traducao::TCampo& c, std::string_view v);

  TAnotador& anotador_;
  std::string inicio_, fim_;
  const traducao::TCampo* campoInicio_ = nullptr;
  std::string tipoDocumento_;
  long linhaTipoDocumento_ = 0;
};

}  // namespace verificacao
