#include "platform/Relogio.h"

#include <cstdio>

namespace plataforma {

std::string FormataDataHora(std::time_t instante) {
  std::tm t{};
  localtime_r(&instante, &t);
  char texto[40];
  if (t.tm_hour == 0 && t.tm_min == 0 && t.tm_sec == 0)
    std::snprintf(texto, sizeof texto, "%02d/%02d/%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
  else
    std::snprintf(texto, sizeof texto, "%02d/%02d/%04d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return texto;
}

std::string DataHoraAgora() {
  return FormataDataHora(std::time(nullptr));
}

std::string DataHoraIsoAgora() {
  const std::time_t instante = std::time(nullptr);
  std::tm t{};
  localtime_r(&instante, &t);
  char texto[32];
  std::strftime(texto, sizeof texto, "%Y-%m-%d %H:%M:%S", &t);
  return texto;
}

}  // namespace plataforma
