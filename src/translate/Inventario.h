// Inventory stock positions (records 32 and 33): one wrapper per line.
#pragma once

#include "translate/Registros.h"

namespace traducao {

// Each takes a run of consecutive lines of its own type.
void InventarioMedicamentos(TContexto& c);  // 32
void InventarioInsumos(TContexto& c);       // 33

// Records 32 and 33 in the catalogue.
void CatalogaInventario(TCatalogador& c);

}  // namespace traducao
