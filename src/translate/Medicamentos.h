// Medicine movements (records 02 to 08), appended under `medicamentos`.
#pragma once

#include "translate/Registros.h"

namespace traducao {

// Handlers of the dispatch loop, named after the element each one appends.
void EntradaMedicamentos(TContexto& c);                // 02 with 03 lines
void SaidaMedicamentoVendaAoConsumidor(TContexto& c);  // 04 with 05 lines
void SaidaMedicamentoTransferencia(TContexto& c);      // 06 with 07 lines
void SaidaMedicamentoPerda(TContexto& c);              // 08

// Records 02 to 08 in the catalogue.
void CatalogaMedicamentos(TCatalogador& c);

}  // namespace traducao
