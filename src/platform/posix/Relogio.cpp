/*
 * Local time with localtime_r, which is safe across threads; the offset is tm_gmtoff's seconds
 * turned into minutes.
 */
#include "platform/Sistema.h"

namespace plataforma::sistema {

std::tm HoraLocal(std::time_t instante) {
  std::tm t{};
  localtime_r(&instante, &t);
  return t;
}

long MinutosAFrenteDeUtc(std::time_t, const std::tm& local) {
  return local.tm_gmtoff / 60;
}

}  // namespace plataforma::sistema
