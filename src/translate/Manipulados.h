// Compounded-medicine movements (records 16 to 21), appended under
// `medicamentos` among the medicine movements.
#pragma once

#include "translate/Registros.h"

namespace traducao {

// Handlers of the dispatch loop, named after the element each one appends.
void EntradaMedicamentoTransformacao(TContexto& c);                 // 16
void SaidaMedicamentoTransformacaoVendaAoConsumidor(TContexto& c);  // 17 with 18 lines
void SaidaMedicamentoTransformacaoTransferencia(TContexto& c);      // 19 with 20 lines
void SaidaMedicamentoTransformacaoPerda(TContexto& c);              // 21

// Records 16 to 21 in the catalogue.
void CatalogaManipulados(TCatalogador& c);

}  // namespace traducao
