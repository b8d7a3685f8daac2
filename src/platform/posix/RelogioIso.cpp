/*
 * Formats an instant in local time as ISO 8601 with a ±HH:MM offset taken from tm_gmtoff.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/Relogio.h"

namespace plataforma {

std::string DataHoraIso8601(std::time_t instante) {
  std::tm t{};
  localtime_r(&instante, &t);
  const long deslocamento = t.tm_gmtoff / 60;
  // The sign is printed on its own: -180 minutes gives -03:00, since hours and minutes come from
  // the absolute value.
  const long minutos = std::labs(deslocamento);
  char texto[80];
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, deslocamento < 0 ? '-' : '+',
                minutos / 60, minutos % 60);
  return texto;
}

}  // namespace plataforma
