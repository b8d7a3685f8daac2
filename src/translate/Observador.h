// Watches a translation from outside. The communicator needs nothing of it; the
// status file and the checker learn from it which lines were passed over and
// where each element's value came from.
#pragma once

#include <string_view>

#include "translate/Leitor.h"

namespace traducao {

// Where an element goes. The ingredient container is written in the same pass as
// the medicines but reaches the document after all of them: the document's
// order is every element of the main part, then every one of the ingredients,
// each in the order heard.
enum class TParte { Principal, Insumos };

class TObservador {
 public:
  virtual ~TObservador() = default;
  // A line the dispatch loop skipped: an unknown type, or an item line outside
  // its group. `tipo` is the line's first two characters.
  virtual void LinhaIgnorada(long /*linha*/, std::string_view /*tipo*/) {}
  // A line the dispatch loop hands to a handler: a single record or the first
  // line of a group (its item lines are heard through their elements).
  virtual void LinhaDespachada(long /*linha*/, std::string_view /*tipo*/) {}
  // An element whose value was taken from a field of input line `linha`.
  virtual void ElementoDeCampo(long /*linha*/, const TCampo& /*campo*/) {}
  // Every element written, the root and the frame included. `campo` is the
  // field behind the value, null for an element that holds others; `valor` is
  // the value before escaping; `linha` is the input line behind the element
  // (the header line for the frame).
  virtual void Elemento(TParte /*parte*/, long /*linha*/, std::string_view /*elemento*/,
                        const TCampo* /*campo*/, std::string_view /*valor*/) {}
};

}  // namespace traducao
