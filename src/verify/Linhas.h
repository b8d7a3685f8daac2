// The checks of whole lines: encoding, control characters, length, and the
// file's structure (header, groups and their items, the end record).
#pragma once

#include <optional>
#include <string_view>

#include "translate/Catalogo.h"
#include "verify/Anotador.h"

namespace verificacao {

class TVerificacaoLinhas {
 public:
  explicit TVerificacaoLinhas(TAnotador& anotador) : anotador_(anotador) {}

  // Line `n` of the input, in order. `ignoradaPelaTraducao` says whether the
  // translation's dispatch skipped it; without it (after the translation
  // stopped) the catalogue's structure decides.
  void Verifica(long n, std::string_view linha, std::optional<bool> ignoradaPelaTraducao);

  // A group still open at the end of the input is closed.
  void FechaGrupo();
  // The findings about the whole file, after its last line: no end record.
  void SemFim(long ultima);
  // No header, unless the file is a query.
  void SemCabecalho(bool consulta);
  // Lines after the end record.
  void AposFim();

  bool ViuFim() const { return viuFim_; }
  bool ViuCabecalho() const { return viuCabecalho_; }
  long LinhaUtf8() const { return linhaUtf8_; }
  bool Utf16() const { return utf16_; }

 private:
  // Text in UTF-8, or the UTF-8 byte order mark at the start.
  void Codificacao(long n, std::string_view linha);
  // The line's place among groups: opens or closes a group, counts an item.
  // True when a line of its type is skipped there.
  bool Situa(long n, const traducao::TRegistro* t, bool item);
  // The first control character, which XML cannot carry.
  void Controle(long n, std::string_view linha);
  void Ignorada(long n, std::string_view tipo, const traducao::TRegistro* t);
  void Estrutura(long n, const traducao::TRegistro& t, bool item);

  TAnotador& anotador_;
  long linhaUtf8_ = 0;  // first line with text in UTF-8, where the communicator stops
  bool utf16_ = false;  // the first line showed UTF-16: nothing after it is checked

  const traducao::TRegistro* grupo_ = nullptr;
  long linhaGrupo_ = 0;
  long itensNoGrupo_ = 0;

  bool viuCabecalho_ = false;
  long linhaCabecalho_ = 0;
  std::string_view cabecalho_;
  bool avisouSemCabecalho_ = false;
  bool viuFim_ = false;
  long linhaFim_ = 0;
  long aposFim_ = 0;
  long primeiraAposFim_ = 0;
};

}  // namespace verificacao
