// What each operating-system port gives the portable file code. Internal to the platform.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace plataforma::sistema {

// A C stream on the file; throws EArquivo(Abrir) with the system's code.
std::FILE* Abre(const std::string& caminho, const char* modo);
// An anonymous file in the system's temporary folder, gone once closed.
std::FILE* AbreTemporario();

// The instant in the local time zone, and how many minutes that zone is ahead
// of UTC then (negative west of Greenwich).
std::tm HoraLocal(std::time_t instante);
long MinutosAFrenteDeUtc(std::time_t instante, const std::tm& local);

// Shows a message where the user sees it: standard error, or a message box.
void MostraNaTela(const std::string& titulo, std::string_view texto);
// One line on the error output.
void EscreveErro(std::string_view texto);
// An error entry in the system's log where there is one the administrator reads
// (the Windows Event Log); nothing elsewhere, where the error output serves.
void RegistraEvento(std::string_view texto);

}  // namespace plataforma::sistema
