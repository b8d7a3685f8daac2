/*
 * Checks single field values by the kind of content declared for the field, filing each problem as
 * an error that spans the field's columns. The checker keeps state between calls. The period's
 * start and end from the header are used to judge each movement date, and a document type is kept
 * for the number field that follows on the same line. So the start must be checked before the end,
 * the type before the number, and the header before the movements.
 */
#include "verify/Campos.h"

#include "verify/Documentos.h"

namespace verificacao {
namespace {

using traducao::TCampo;
using traducao::TConteudo;

// The buyer's document type that the agency's schema lists for a CNPJ.
constexpr std::string_view kDocumentoCnpj = "62";

// Last column, inclusive; a date always spans eight columns whatever its size says. For example, a
// date at position 36 ends at 43.
int Fim(const TCampo& c) {
  return c.posicao + (c.regra == traducao::TRegra::Data ? 8 : c.tamanho) - 1;
}

// A tax number of `digitos` digits that fails its test: too short or long, or wrong check digits.
std::string ProblemaDosDigitos(std::string_view v, std::size_t digitos) {
  // For example, "123" checked for 14 digits gets " deve ter 14 dígitos"; fourteen digits that
  // still fail get the check-digit wording.
  return v.size() == digitos && SoDigitos(v) ? " com dígitos verificadores errados"
                                             : " deve ter " + std::to_string(digitos) + " dígitos";
}

}  // namespace

void TVerificacaoCampos::Verifica(long linha, const TCampo& c, std::string_view v) {
  switch (c.conteudo) {
    case TConteudo::Livre:
      // Free content is checked only when the field is a date.
      if (c.regra == traducao::TRegra::Data && !DataValida(v)) DataInvalida(linha, c, v);
      return;
    case TConteudo::Cnpj:
      if (!CnpjValido(v)) Acha(linha, c, "cnpj", "CNPJ " + Aspas(v) + ProblemaDosDigitos(v, 14));
      return;
    case TConteudo::Cpf:
      if (!CpfValido(v)) Acha(linha, c, "cpf", "CPF " + Aspas(v) + ProblemaDosDigitos(v, 11));
      return;
    case TConteudo::InicioPeriodo:
      InicioPeriodo(linha, c, v);
      return;
    case TConteudo::FimPeriodo:
      FimPeriodo(linha, c, v);
      return;
    case TConteudo::DataMovimento:
      DataMovimento(linha, c, v);
      return;
    case TConteudo::QuantidadeInteira:
      if (!QuantidadePositiva(v, true))
        Acha(linha, c, "quantidade", "quantidade " + Aspas(v) + " não é um número inteiro positivo");
      return;
    case TConteudo::Quantidade:
      if (!QuantidadePositiva(v, false))
        Acha(linha, c, "quantidade",
             "quantidade " + Aspas(v) + " não é um número positivo (use ponto para as decimais)");
      return;
    case TConteudo::RegistroMs:
      if (v.size() != 13 || !SoDigitos(v))
        Acha(linha, c, "registro-ms", "registro no Ministério da Saúde " + Aspas(v) + " deve ter 13 dígitos");
      return;
    case TConteudo::TipoDocumento:
      // Only stored here; NumeroDocumento uses it when the same line's number field arrives.
      tipoDocumento_ = v;
      linhaTipoDocumento_ = linha;
      return;
    case TConteudo::NumeroDocumento:
      NumeroDocumento(linha, c, v);
      return;
  }
}

void TVerificacaoCampos::InicioPeriodo(long linha, const TCampo& c, std::string_view v) {
  // An invalid start empties inicio_, so the later period comparisons are skipped.
  inicio_ = DataValida(v) ? std::string(v) : std::string();
  campoInicio_ = &c;
  if (inicio_.empty()) DataInvalida(linha, c, v);
}

void TVerificacaoCampos::FimPeriodo(long linha, const TCampo& c, std::string_view v) {
  fim_ = DataValida(v) ? std::string(v) : std::string();
  if (fim_.empty()) {
    DataInvalida(linha, c, v);
  } else if (!inicio_.empty() && inicio_ > fim_) {
    // Both dates are to blame: the finding spans from the start's field to the end's.
    anotador_.Acha(linha, campoInicio_->posicao, Fim(c), std::string(c.elemento), std::string(c.elemento),
                   TGravidade::Erro, "periodo",
                   "o início do período (" + inicio_ + ") é depois do fim (" + fim_ + ")");
    // Both dates are cleared after the report, so movement dates are not all flagged against a
    // reversed period.
    inicio_.clear();
    fim_.clear();
  }
}

void TVerificacaoCampos::DataMovimento(long linha, const TCampo& c, std::string_view v) {
  if (!DataValida(v)) {
    DataInvalida(linha, c, v);
  } else if (!inicio_.empty() && !fim_.empty() && (v < inicio_ || v > fim_)) {
    Acha(linha, c, "fora-do-periodo",
         "data " + std::string(v) + " fora do período do arquivo (" + inicio_ + " a " + fim_ + ")");
  }
}

// Checked as a CNPJ when the same line's document type says so.
void TVerificacaoCampos::NumeroDocumento(long linha, const TCampo& c, std::string_view v) {
  // A type stored from another line is ignored, since the number is paired only with the type on
  // its own line.
  if (linhaTipoDocumento_ != linha || tipoDocumento_ != kDocumentoCnpj) return;
  std::string digitos;
  // Dots, slashes and hyphens are removed, so a punctuated number is checked as its digits.
  for (char ch : v)
    if (ch != '.' && ch != '/' && ch != '-') digitos += ch;
  if (!CnpjValido(digitos))
    Acha(linha, c, "cnpj", "documento do comprador de tipo CNPJ (62) " + Aspas(v) + " não é um CNPJ válido");
}

// The field and the element are both named after the field, and the finding is always an error.
void TVerificacaoCampos::Acha(long linha, const TCampo& c, std::string codigo, std::string mensagem) {
  anotador_.Acha(linha, c.posicao, Fim(c), std::string(c.elemento), std::string(c.elemento), TGravidade::Erro,
                 std::move(codigo), std::move(mensagem));
}

void TVerificacaoCampos::DataInvalida(long linha, const TCampo& c, std::string_view v) {
  Acha(linha, c, "data", Aspas(v) + " não é uma data do calendário (o campo tem AAAAMMDD)");
}

}  // namespace verificacao
