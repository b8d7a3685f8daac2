#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/Relogio.h"

namespace plataforma {

std::string DataHoraIso8601(std::time_t instante) {
  std::tm t{};
  localtime_s(&t, &instante);
  // The local time read back as if it were UTC is ahead of the instant by the offset.
  std::tm copia = t;
  const long deslocamento = static_cast<long>(_mkgmtime(&copia) - instante) / 60;
  const long minutos = std::labs(deslocamento);
  char texto[80];
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, deslocamento < 0 ? '-' : '+',
                minutos / 60, minutos % 60);
  return texto;
}

}  // namespace plataforma
