// Date and time as the result file shows them.
#pragma once

#include <ctime>
#include <string>

namespace plataforma {

// Brazilian short date and long time, "dd/mm/yyyy hh:mm:ss", local time; at
// exactly midnight the time is left out.
std::string FormataDataHora(std::time_t instante);
std::string DataHoraAgora();

// "yyyy-mm-dd hh:mm:ss", local time, for logs.
std::string DataHoraIsoAgora();

// ISO 8601 local time with its offset from UTC, "2024-02-20T14:05:09-03:00",
// for records other programs read.
std::string DataHoraIso8601(std::time_t instante);

}  // namespace plataforma
