/*
 * Turns instants into the three text forms the program writes, each built from the local
 * broken-down time that sistema::HoraLocal gives. DataHoraIso8601 also asks
 * sistema::MinutosAFrenteDeUtc for the zone's offset at that same instant.
 */
#include "platform/Relogio.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Sistema.h"

// Dates past January 2038 on every build, 32-bit Windows included.
static_assert(sizeof(std::time_t) >= 8, "time_t must be 64-bit");

namespace plataforma {

// The user's locale is not consulted: the result file keeps the Brazilian form
// on every system.
std::string FormataDataHora(std::time_t instante) {
  const std::tm t = sistema::HoraLocal(instante);
  char texto[40];
  // All three fields are zero only at local midnight; tm_mon counts from 0 and tm_year from 1900,
  // hence the additions below.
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
  const std::tm t = sistema::HoraLocal(std::time(nullptr));
  char texto[32];
  std::strftime(texto, sizeof texto, "%Y-%m-%d %H:%M:%S", &t);
  return texto;
}

std::string DataHoraIso8601(std::time_t instante) {
  const std::tm t = sistema::HoraLocal(instante);
  const long deslocamento = sistema::MinutosAFrenteDeUtc(instante, t);
  // The sign is printed on its own and the magnitude is split into hours and minutes, so -30
  // minutes gives "-00:30" and -180 gives "-03:00".
  const long minutos = std::labs(deslocamento);
  char texto[80];
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, deslocamento < 0 ? '-' : '+',
                minutos / 60, minutos % 60);
  return texto;
}

}  // namespace plataforma
