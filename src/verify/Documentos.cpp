/*
 * Pure value tests used by the field checks: digit strings, CPF and CNPJ check digits, calendar
 * dates and positive quantities. CPF and CNPJ share one modulo-11 routine that takes a prefix and
 * a weight table. Both reject the wrong length, non-digits and a string of one repeated digit
 * before any digit is computed.
 */
#include "verify/Documentos.h"

namespace verificacao {
namespace {

int Digito(char c) {
  return c - '0';
}

// True when every character equals the first. Its callers test the length first, so `s` is never
// empty here.
bool Repetido(std::string_view s) {
  return s.find_first_not_of(s.front()) == std::string_view::npos;
}

// Modulo-11 check digit over `s` with the weights given, as both numbers use it.
int DigitoVerificador(std::string_view s, const int* pesos) {
  // `pesos` must hold at least as many weights as `s` has characters. Example: a sum of 100 leaves
  // 1, giving 0; a sum of 102 leaves 3, giving 11 - 3 = 8.
  int soma = 0;
  for (std::size_t i = 0; i < s.size(); ++i) soma += Digito(s[i]) * pesos[i];
  const int resto = soma % 11;
  return resto < 2 ? 0 : 11 - resto;
}

}  // namespace

bool SoDigitos(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool CpfValido(std::string_view cpf) {
  if (cpf.size() != 11 || !SoDigitos(cpf) || Repetido(cpf)) return false;
  static constexpr int kPesos1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int kPesos2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
  // The second check digit is computed over the first ten digits, so it also covers the first
  // check digit.
  return DigitoVerificador(cpf.substr(0, 9), kPesos1) == Digito(cpf[9]) &&
         DigitoVerificador(cpf.substr(0, 10), kPesos2) == Digito(cpf[10]);
}

bool CnpjValido(std::string_view cnpj) {
  if (cnpj.size() != 14 || !SoDigitos(cnpj) || Repetido(cnpj)) return false;
  static constexpr int kPesos1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  static constexpr int kPesos2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  return DigitoVerificador(cnpj.substr(0, 12), kPesos1) == Digito(cnpj[12]) &&
         DigitoVerificador(cnpj.substr(0, 13), kPesos2) == Digito(cnpj[13]);
}

bool DataValida(std::string_view d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  const std::string_view ano = d.substr(0, 4), mes = d.substr(5, 2), dia = d.substr(8, 2);
  if (!SoDigitos(ano) || !SoDigitos(mes) || !SoDigitos(dia)) return false;
  // Each part passed SoDigitos, so every Digito is 0 to 9 and year 0000 is rejected just below.
  const int a = Digito(ano[0]) * 1000 + Digito(ano[1]) * 100 + Digito(ano[2]) * 10 + Digito(ano[3]);
  const int m = Digito(mes[0]) * 10 + Digito(mes[1]);
  const int j = Digito(dia[0]) * 10 + Digito(dia[1]);
  if (a < 1 || m < 1 || m > 12 || j < 1) return false;
  static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool bissexto = (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
  // February gets a 29th day only in leap years: 2024 and 2000 are leap years, while 1900 is not,
  // being divisible by 100 but not by 400.
  return j <= kDias[m - 1] + (m == 2 && bissexto ? 1 : 0);
}

bool QuantidadePositiva(std::string_view v, bool inteiro) {
  bool ponto = false, digito = false, naoZero = false;
  for (char c : v) {
    // Only the first point is accepted, and none when `inteiro`; a second point falls to the else
    // branch and fails. Examples: "0.50" passes, "0.00" fails as all zeros, "." and an empty value
    // fail for want of a digit.
    if (c == '.' && !ponto && !inteiro) {
      ponto = true;
    } else if (c >= '0' && c <= '9') {
      digito = true;
      naoZero = naoZero || c != '0';
    } else {
      return false;
    }
  }
  return digito && naoZero;
}

}  // namespace verificacao
