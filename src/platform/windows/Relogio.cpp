#include <ctime>

#include "platform/Sistema.h"

namespace plataforma::sistema {

std::tm HoraLocal(std::time_t instante) {
  std::tm t{};
  localtime_s(&t, &instante);
  return t;
}

long MinutosAFrenteDeUtc(std::time_t instante, const std::tm& local) {
  // The local time read back as if it were UTC is ahead of the instant by the offset.
  std::tm copia = local;
  return static_cast<long>(_mkgmtime(&copia) - instante) / 60;
}

}  // namespace plataforma::sistema
