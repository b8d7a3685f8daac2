// Sets (or clears) an environment variable for one scope and puts the old value back.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace apoio {

class AmbienteTemporario {
 public:
  // Without a value the variable is removed for the scope.
  explicit AmbienteTemporario(std::string nome, std::optional<std::string> valor = std::nullopt)
      : nome_(std::move(nome)) {
    if (const char* atual = std::getenv(nome_.c_str())) anterior_ = atual;
    Define(valor);
  }
  ~AmbienteTemporario() { Define(anterior_); }
  AmbienteTemporario(const AmbienteTemporario&) = delete;
  AmbienteTemporario& operator=(const AmbienteTemporario&) = delete;

 private:
  void Define(const std::optional<std::string>& valor) {
#ifdef _WIN32
    // An empty value removes the variable, as an unset one reads.
    ::_putenv_s(nome_.c_str(), valor ? valor->c_str() : "");
#else
    if (valor)
      ::setenv(nome_.c_str(), valor->c_str(), 1);
    else
      ::unsetenv(nome_.c_str());
#endif
  }

  std::string nome_;
  std::optional<std::string> anterior_;
};

// The local time zone (a TZ value) for one scope.
class ZonaTemporaria {
 public:
  explicit ZonaTemporaria(const std::string& tz) {
    tz_.emplace("TZ", tz);
    Aplica();
  }
  ~ZonaTemporaria() {
    tz_.reset();
    Aplica();
  }
  ZonaTemporaria(const ZonaTemporaria&) = delete;
  ZonaTemporaria& operator=(const ZonaTemporaria&) = delete;

 private:
  static void Aplica() {
#ifdef _WIN32
    ::_tzset();
#else
    ::tzset();
#endif
  }
  std::optional<AmbienteTemporario> tz_;
};

}  // namespace apoio
