/*
 * Records each message element's line, name and field as fixed-size binary entries in one of two
 * temporary files. Reads them back in document order: all main-part entries, then the ingredient
 * part. Names and field pointers are interned into in-memory tables, so each entry holds only
 * small indices.
 */
#include "verify/Mapa.h"

#include "verify/Verificacao.h"

namespace verificacao {
namespace {

std::uint32_t Indice(std::deque<std::string>& lista,
                     std::unordered_map<std::string_view, std::uint32_t>& indice, std::string_view nome) {
  // A name already known returns its index. A new name is copied into the deque first, so the
  // map's key views the stored copy and not the caller's text.
  if (const auto it = indice.find(nome); it != indice.end()) return it->second;
  const auto n = static_cast<std::uint32_t>(lista.size());
  lista.emplace_back(nome);
  indice.emplace(lista.back(), n);
  return n;
}

}  // namespace

// Slot 0 of campos_ is null, so field index 0 means "no field" and CampoDe returns null for it.
TMapa::TMapa() try : partes_{} { campos_.push_back(nullptr); } catch (const plataforma::EArquivo&) {
  throw EVerificacao("não foi possível criar um arquivo temporário");
}

void TMapa::Grava(traducao::TParte parte, long linha, std::string_view nome, const traducao::TCampo* campo) {
  Entrada e{linha, Indice(nomes_, indiceNomes_, nome), 0};
  if (campo) {
    // Each distinct field pointer gets one index, from 1 upward.
    const auto [it, novo] = indiceCampos_.try_emplace(campo, static_cast<std::uint32_t>(campos_.size()));
    if (novo) campos_.push_back(campo);
    e.campo = it->second;
  }
  try {
    partes_[parte == traducao::TParte::Principal ? 0 : 1].Escreve(
        {reinterpret_cast<const char*>(&e), sizeof e});
  } catch (const plataforma::EArquivo&) {
    throw EVerificacao("não foi possível gravar o arquivo temporário");
  }
}

void TMapa::Rebobina() {
  try {
    for (plataforma::TArquivoTemporario& f : partes_) f.VoltaAoInicio();
  } catch (const plataforma::EArquivo&) {
    throw EVerificacao("não foi possível gravar o arquivo temporário");
  }
  lendo_ = 0;
}

bool TMapa::Proxima(Entrada& e) {
  // lendo_ goes from 0 to 1 when the main file runs short; at 2 both files are exhausted.
  while (lendo_ < 2) {
    // Called from the validator's handlers: a failed read ends the map, as the end does.
    try {
      if (partes_[lendo_].Le(reinterpret_cast<char*>(&e), sizeof e) == sizeof e) return true;
    } catch (const plataforma::EArquivo&) {
      return false;
    }
    ++lendo_;
  }
  return false;
}

}  // namespace verificacao
