#include "verify/Campos.h"

#include "verify/Documentos.h"

namespace verificacao {
namespace {

using traducao::TCampo;
using traducao::TConteudo;

// The buyer's document type that the agency's schema lists for a CNPJ.
constexpr std::string_view kDocumentoCnpj = "62";

int Fim(const TCampo& c) {
  return c.posicao + (c.regra == traducao::TRegra::Data ? 8 : c.tamanho) - 1;
}

}  // namespace

void TVerificacaoCampos::Verifica(long linha, const TCampo& c, std::string_view v) {
  switch (c.conteudo) {
    case TConteudo::Livre:
      if (c.regra == traducao::TRegra::Data && !DataValida(v)) DataInvalida(linha, c, v);
      return;
    case TConteudo::Cnpj:
      if (!CnpjValido(v))
        Acha(linha, c, "cnpj",
             "CNPJ " + Aspas(v) +
                 (v.size() == 14 && SoDigitos(v) ? " com dígitos verificadores errados"
                                                 : " deve ter 14 dígitos"));
      return;
    case TConteudo::Cpf:
      if (!CpfValido(v))
        Acha(linha, c, "cpf",
             "CPF " + Aspas(v) +
                 (v.size() == 11 && SoDigitos(v) ? " com dígitos verificadores errados"
                                                 : " deve ter 11 dígitos"));
      return;
    case TConteudo::InicioPeriodo:
      inicio_ = DataValida(v) ? std::string(v) : std::string();
      campoInicio_ = &c;
      if (inicio_.empty()) DataInvalida(linha, c, v);
      return;
    case TConteudo::FimPeriodo:
      fim_ = DataValida(v) ? std::string(v) : std::string();
      if (fim_.empty()) {
        DataInvalida(linha, c, v);
      } else if (!inicio_.empty() && inicio_ > fim_) {
        // Both dates are to blame: the finding spans from the start's field to the end's.
        anotador_.Acha(linha, campoInicio_->posicao, Fim(c), std::string(c.elemento), std::string(c.elemento),
                       TGravidade::Erro, "periodo",
                       "o início do período (" + inicio_ + ") é depois do fim (" + fim_ + ")");
        inicio_.clear();
        fim_.clear();
      }
      return;
    case TConteudo::DataMovimento:
      if (!DataValida(v)) {
        DataInvalida(linha, c, v);
      } else if (!inicio_.empty() && !fim_.empty() && (v < inicio_ || v > fim_)) {
        Acha(linha, c, "fora-do-periodo",
             "data " + std::string(v) + " fora do período do arquivo (" + inicio_ + " a " + fim_ + ")");
      }
      return;
    case TConteudo::QuantidadeInteira:
    case TConteudo::Quantidade: {
      const bool inteira = c.conteudo == TConteudo::QuantidadeInteira;
      if (!QuantidadePositiva(v, inteira))
        Acha(linha, c, "quantidade",
             "quantidade " + Aspas(v) +
                 (inteira ? " não é um número inteiro positivo"
                          : " não é um número positivo (use ponto para as decimais)"));
      return;
    }
    case TConteudo::RegistroMs:
      if (v.size() != 13 || !SoDigitos(v))
        Acha(linha, c, "registro-ms", "registro no Ministério da Saúde " + Aspas(v) + " deve ter 13 dígitos");
      return;
    case TConteudo::TipoDocumento:
      tipoDocumento_ = v;
      linhaTipoDocumento_ = linha;
      return;
    case TConteudo::NumeroDocumento:
      if (linhaTipoDocumento_ == linha && tipoDocumento_ == kDocumentoCnpj) {
        std::string digitos;
        for (char ch : v)
          if (ch != '.' && ch != '/' && ch != '-') digitos += ch;
        if (!CnpjValido(digitos))
          Acha(linha, c, "cnpj",
               "documento do comprador de tipo CNPJ (62) " + Aspas(v) + " não é um CNPJ válido");
      }
      return;
  }
}

void TVerificacaoCampos::Acha(long linha, const TCampo& c, std::string codigo, std::string mensagem) {
  anotador_.Acha(linha, c.posicao, Fim(c), std::string(c.elemento), std::string(c.elemento), TGravidade::Erro,
                 std::move(codigo), std::move(mensagem));
}

void TVerificacaoCampos::DataInvalida(long linha, const TCampo& c, std::string_view v) {
  Acha(linha, c, "data", "\"" + Texto(v) + "\" não é uma data do calendário (o campo tem AAAAMMDD)");
}

}  // namespace verificacao
