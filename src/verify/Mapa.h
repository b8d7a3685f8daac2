// Where each element of the message came from, in document order. It grows
// with the file, so it lives in two temporary files (the main part and the
// ingredient part, which the document holds after the main one) and is read
// back in step with the validation.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Arquivos.h"
#include "translate/Leitor.h"
#include "translate/Observador.h"

namespace verificacao {

class TMapa {
 public:
  struct Entrada {
    std::int64_t linha = 0;
    std::uint32_t nome = 0;
    std::uint32_t campo = 0;  // 0: no field
  };

  // In the system's folder for temporary files (%TEMP% on Windows, not the drive's root).
  TMapa();
  TMapa(const TMapa&) = delete;
  TMapa& operator=(const TMapa&) = delete;

  void Grava(traducao::TParte parte, long linha, std::string_view nome, const traducao::TCampo* campo);

  void Rebobina();
  // The next element in document order; false when there is none.
  bool Proxima(Entrada& e);

  std::string_view Nome(const Entrada& e) const { return nomes_[e.nome]; }
  const traducao::TCampo* CampoDe(const Entrada& e) const { return campos_[e.campo]; }

 private:
  plataforma::TArquivoTemporario partes_[2];
  int lendo_ = 0;
  // The names are kept as copies: a deque never moves what it holds, so the
  // index may point into it.
  std::deque<std::string> nomes_;
  std::unordered_map<std::string_view, std::uint32_t> indiceNomes_;
  std::vector<const traducao::TCampo*> campos_;
  std::unordered_map<const traducao::TCampo*, std::uint32_t> indiceCampos_;
};

}  // namespace verificacao
