// Watches a translation from outside. The communicator needs nothing of it; the
// status file and the checker learn from it which lines were passed over and
// where each element's value came from.
#pragma once

#include <string_view>

#include "translate/Leitor.h"

namespace traducao {

class TObservador {
 public:
  virtual ~TObservador() = default;
  // A line the dispatch loop skipped: an unknown type, or an item line outside
  // its group. `tipo` is the line's first two characters.
  virtual void LinhaIgnorada(long /*linha*/, std::string_view /*tipo*/) {}
  // An element whose value was taken from a field of input line `linha`.
  virtual void ElementoDeCampo(long /*linha*/, const Campo& /*campo*/) {}
};

}  // namespace traducao
