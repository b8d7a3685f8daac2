// Ingredient movements (records 09 to 15), appended under `insumos`.
#pragma once

#include "translate/Registros.h"

namespace traducao {

// Handlers of the dispatch loop, named after the element each one appends.
void EntradaInsumos(TContexto& c);                // 09 with 10 lines
void SaidaInsumoVendaAoConsumidor(TContexto& c);  // 11 with 12 lines
void SaidaInsumoTransferencia(TContexto& c);      // 13 with 14 lines
void SaidaInsumoPerda(TContexto& c);              // 15

// Records 09 to 15 in the catalogue.
void CatalogaInsumos(TCatalogador& c);

}  // namespace traducao
