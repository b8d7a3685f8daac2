// Traces each schema error to the element's line and field, reading the map
// in step with the validator.
#pragma once

#include <vector>

#include "platform/ValidacaoXml.h"
#include "verify/Anotador.h"
#include "verify/Mapa.h"

namespace verificacao {

class TReceptor : public plataforma::TReceptorValidacao {
 public:
  TReceptor(TMapa& mapa, TAnotador& anotador) : mapa_(mapa), anotador_(anotador) { mapa_.Rebobina(); }

  void Abre(long ordinal, std::string_view nome) override;
  void Fecha(long) override;
  void Documento(Falha falha, long ordinal, std::string_view nome, std::string_view mensagem) override;
  void Erro(long ordinal, std::string_view nome, std::string_view mensagem) override;

 private:
  struct Aberto {
    long ordinal = 0;
    TMapa::Entrada entrada;
    bool conhecida = false;
  };

  TMapa& mapa_;
  TAnotador& anotador_;
  std::vector<Aberto> abertos_;
  Aberto fechado_;
};

}  // namespace verificacao
