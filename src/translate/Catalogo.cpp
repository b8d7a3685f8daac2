/*
 * Builds the table of every record type the input may hold, once, and answers type lookups and
 * line lengths from it. Monta lets each layout module append its records through a TCatalogador,
 * which attaches each field to the last record appended. It then sorts the table by type and links
 * every group line to its item type. Fields are kept as pointers to the layouts' TCampo rows, so
 * those rows must outlive the table.
 */
#include "translate/Catalogo.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "translate/Insumos.h"
#include "translate/Inventario.h"
#include "translate/Manipulados.h"
#include "translate/Medicamentos.h"
#include "translate/Traducao.h"

namespace traducao {
namespace {

std::vector<TRegistro> Monta() {
  std::vector<TRegistro> registros;
  TCatalogador c(registros);
  CatalogaCabecalhos(c);
  CatalogaMedicamentos(c);
  CatalogaInsumos(c);
  CatalogaManipulados(c);
  CatalogaInventario(c);
  c.Registro("99", TFamilia::Fim);
  // Two-character types compare as text, so "09" sorts before "10"; std::sort does not keep the
  // order of equal types.
  std::sort(registros.begin(), registros.end(),
            [](const TRegistro& a, const TRegistro& b) { return a.tipo < b.tipo; });
  for (const TRegistro& item : registros) {
    if (item.grupo.empty()) continue;
    const auto grupo = std::find_if(registros.begin(), registros.end(),
                                    [&](const TRegistro& r) { return r.tipo == item.grupo; });
    // Each item names its group by type; an item whose group was never catalogued stops the build
    // rather than leaving the group's itens unset.
    if (grupo == registros.end())
      throw std::logic_error("item " + std::string(item.tipo) + " without its group");
    grupo->itens = item.tipo;
  }
  return registros;
}

int Fim(const TCampo& c) {
  return c.posicao + c.tamanho - 1;
}

}  // namespace

const std::vector<TRegistro>& Catalogo() {
  // Built on the first call only; later calls return the same vector, so the pointers
  // BuscaRegistro hands out stay valid.
  static const std::vector<TRegistro> registros = Monta();
  return registros;
}

const TRegistro* BuscaRegistro(std::string_view tipo) {
  for (const TRegistro& r : Catalogo())
    if (r.tipo == tipo) return &r;
  return nullptr;
}

int TamanhoDoRegistro(const TRegistro& registro, std::string_view linha) {
  int fim = static_cast<int>(registro.tipo.size());
  for (const TCampoDoRegistro& c : registro.campos)
    if (!c.naFaltaDe || CampoAparado(linha, c.naFaltaDe->posicao, c.naFaltaDe->tamanho).empty())
      fim = std::max(fim, Fim(*c.campo));
  return fim;
}

int TamanhoMaximo(const TRegistro& registro) {
  int fim = static_cast<int>(registro.tipo.size());
  for (const TCampoDoRegistro& c : registro.campos) fim = std::max(fim, Fim(*c.campo));
  return fim;
}

TCatalogador& TCatalogador::Registro(std::string_view tipo, TFamilia familia) {
  std::string_view cabecalho;
  // Only movement and inventory records get a header type; every other family keeps it empty.
  if (familia == TFamilia::Movimento) cabecalho = "01";
  if (familia == TFamilia::Inventario) cabecalho = "31";
  registros_.push_back({tipo, familia, cabecalho, {}, {}, {}});
  return *this;
}

TCatalogador& TCatalogador::Item(std::string_view tipo, std::string_view grupo) {
  // An item takes the family of the record started just before it, its group's first line; with
  // none started, Atual throws.
  const TFamilia familia = Atual().familia;
  Registro(tipo, familia);
  Atual().grupo = grupo;
  return *this;
}

TCatalogador& TCatalogador::Le(const TCampo& campo) {
  Atual().campos.push_back({&campo});
  return *this;
}

TCatalogador& TCatalogador::Le(std::span<const TCampo> campos) {
  for (const TCampo& c : campos) Le(c);
  return *this;
}

TCatalogador& TCatalogador::Le(std::initializer_list<std::span<const TCampo>> partes) {
  for (std::span<const TCampo> p : partes) Le(p);
  return *this;
}

TCatalogador& TCatalogador::LeNaFaltaDe(const TCampo& campo, const TCampo& principal) {
  Atual().campos.push_back({&campo, false, &principal});
  return *this;
}

TCatalogador& TCatalogador::LeParaServico(const TCampo& campo) {
  Atual().campos.push_back({&campo, true});
  return *this;
}

TRegistro& TCatalogador::Atual() {
  if (registros_.empty()) throw std::logic_error("a field catalogued before its record");
  return registros_.back();
}

}  // namespace traducao
