#include "verify/Mapa.h"

#include "verify/Verificacao.h"

namespace verificacao {
namespace {

std::uint32_t Indice(std::deque<std::string>& lista,
                     std::unordered_map<std::string_view, std::uint32_t>& indice, std::string_view nome) {
  if (const auto it = indice.find(nome); it != indice.end()) return it->second;
  const auto n = static_cast<std::uint32_t>(lista.size());
  lista.emplace_back(nome);
  indice.emplace(lista.back(), n);
  return n;
}

}  // namespace

TMapa::TMapa() : partes_{std::tmpfile(), std::tmpfile()} {
  if (!partes_[0] || !partes_[1]) {
    for (std::FILE* f : partes_)
      if (f) std::fclose(f);
    throw EVerificacao("não foi possível criar um arquivo temporário");
  }
  campos_.push_back(nullptr);
}

TMapa::~TMapa() {
  for (std::FILE* f : partes_)
    if (f) std::fclose(f);
}

void TMapa::Grava(traducao::TParte parte, long linha, std::string_view nome, const traducao::TCampo* campo) {
  Entrada e{linha, Indice(nomes_, indiceNomes_, nome), 0};
  if (campo) {
    const auto [it, novo] = indiceCampos_.try_emplace(campo, static_cast<std::uint32_t>(campos_.size()));
    if (novo) campos_.push_back(campo);
    e.campo = it->second;
  }
  if (std::fwrite(&e, sizeof e, 1, partes_[parte == traducao::TParte::Principal ? 0 : 1]) != 1)
    throw EVerificacao("não foi possível gravar o arquivo temporário");
}

void TMapa::Rebobina() {
  for (std::FILE* f : partes_) std::rewind(f);
  lendo_ = 0;
}

bool TMapa::Proxima(Entrada& e) {
  while (lendo_ < 2) {
    if (std::fread(&e, sizeof e, 1, partes_[lendo_]) == 1) return true;
    ++lendo_;
  }
  return false;
}

}  // namespace verificacao
