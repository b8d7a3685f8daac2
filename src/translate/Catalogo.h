// The record types the input file may hold, as the translation reads them:
// where each stands in the file (header, group line, item, single line), and
// every field taken from its line. Built from the layout tables themselves, so
// the checker, the document of the layouts and the tests' samples read the
// same rows the translation does.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "translate/Leitor.h"

namespace traducao {

enum class TFamilia { Cabecalho, Movimento, Inventario, Consulta, Fim };

// One field read from a record's line.
struct TCampoDoRegistro {
  const TCampo* campo;
  bool paraServico = false;           // fills the service call, not an element of the message
  const TCampo* naFaltaDe = nullptr;  // read only when that field of the line is blank
};

struct TRegistro {
  std::string_view tipo;
  TFamilia familia;
  std::string_view cabecalho;            // the header a movement or inventory record belongs under
  std::string_view itens;                // for a group's first line, the type of its items
  std::string_view grupo;                // for an item, the type of its group's first line
  std::vector<TCampoDoRegistro> campos;  // in the order the translation reads them
};

// Every record type, ordered by type.
const std::vector<TRegistro>& Catalogo();
// The record of that type; null for a type the file may not hold.
const TRegistro* BuscaRegistro(std::string_view tipo);

// Where the last field `linha` has read ends: a field read only when another
// is blank counts only when that one is blank. The type alone for a record
// without fields.
int TamanhoDoRegistro(const TRegistro& registro, std::string_view linha);
// The end of the farthest field the record may read.
int TamanhoMaximo(const TRegistro& registro);

// Fills the catalogue; each layout file describes its own records through it.
class TCatalogador {
 public:
  explicit TCatalogador(std::vector<TRegistro>& registros) : registros_(registros) {}

  // Starts a record; the calls that follow add its fields.
  TCatalogador& Registro(std::string_view tipo, TFamilia familia);
  // Starts the item record of group `grupo`.
  TCatalogador& Item(std::string_view tipo, std::string_view grupo);
  TCatalogador& Le(const TCampo& campo);
  TCatalogador& Le(std::span<const TCampo> campos);
  TCatalogador& Le(std::initializer_list<std::span<const TCampo>> partes);
  TCatalogador& LeNaFaltaDe(const TCampo& campo, const TCampo& principal);
  TCatalogador& LeParaServico(const TCampo& campo);

 private:
  TRegistro& Atual();

  std::vector<TRegistro>& registros_;
};

}  // namespace traducao
