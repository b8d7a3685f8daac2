// Tests of single values: tax numbers, dates, quantities.
#pragma once

#include <string_view>

namespace verificacao {

bool SoDigitos(std::string_view s);
// Eleven digits whose two check digits are right (and not all the same digit).
bool CpfValido(std::string_view cpf);
// Fourteen digits whose two check digits are right (and not all the same digit).
bool CnpjValido(std::string_view cnpj);
// "YYYY-MM-DD", a day that exists in the Gregorian calendar.
bool DataValida(std::string_view data);
// Digits with at most one decimal point (none when `inteiro`), and above zero.
bool QuantidadePositiva(std::string_view valor, bool inteiro);

}  // namespace verificacao
