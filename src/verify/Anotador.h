// Where the checks leave their findings, and how a finding quotes the input.
#pragma once

#include <string>
#include <string_view>

#include "platform/Texto.h"
#include "verify/Verificacao.h"

namespace verificacao {

class TAnotador {
 public:
  explicit TAnotador(TResultado& r) : r_(r) {}

  void Acha(long linha, int inicio, int fim, std::string campo, std::string elemento, TGravidade g,
            std::string codigo, std::string mensagem) {
    if (g == TGravidade::Erro) linhaComErro_ = linha;
    r_.Registra(TAchado{linha, inicio, fim, std::move(campo), std::move(elemento), g, std::move(codigo),
                        std::move(mensagem)});
  }

  // The line of the latest error found.
  long LinhaComErro() const { return linhaComErro_; }

 private:
  TResultado& r_;
  long linhaComErro_ = 0;
};

// Input bytes are Windows-1252; findings are UTF-8.
inline std::string Texto(std::string_view cp1252) {
  return plataforma::Cp1252ParaUtf8(cp1252);
}

// Built by appending: GCC 12 at -O3 warns of an overlapping copy in "literal" + temporary.
inline std::string Aspas(std::string_view cp1252) {
  std::string s = "\"";
  s += Texto(cp1252);
  s += '"';
  return s;
}

}  // namespace verificacao
