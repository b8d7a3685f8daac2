/*
 * Pairs each element the validator opens with the next map entry. Turns schema errors into
 * findings placed at that element's input line and field columns. Abre takes map entries strictly
 * in sequence, so the validator must open elements in the order the translation recorded them.
 */
#include "verify/Receptor.h"

#include <string>

namespace verificacao {

void TReceptor::Abre(long ordinal, std::string_view nome) {
  Aberto a{ordinal, {}, false};
  // The entry is consumed even when its name differs; the element is then marked unknown and its
  // errors get no line.
  a.conhecida = mapa_.Proxima(a.entrada) && mapa_.Nome(a.entrada) == nome;
  abertos_.push_back(a);
}

void TReceptor::Fecha(long) {
  if (abertos_.empty()) return;
  fechado_ = abertos_.back();
  abertos_.pop_back();
}

void TReceptor::Documento(Falha falha, long ordinal, std::string_view nome, std::string_view mensagem) {
  if (falha == Falha::Doctype)
    Erro(ordinal, nome, "o documento contém uma DTD (DOCTYPE), que não é aceita");
  else
    Erro(ordinal, nome, "o documento não é um XML bem formado: " + std::string(mensagem));
}

void TReceptor::Erro(long ordinal, std::string_view nome, std::string_view mensagem) {
  const Aberto* a = nullptr;
  if (!abertos_.empty() && abertos_.back().ordinal == ordinal) a = &abertos_.back();
  // An error may arrive just after its element closed. Ordinal 0 is the default of fechado_ and
  // never matches.
  if (!a && fechado_.ordinal == ordinal && ordinal != 0) a = &fechado_;
  long linha = 0;
  int inicio = 0, fim = 0;
  std::string campo;
  if (a && a->conhecida) {
    linha = static_cast<long>(a->entrada.linha);
    if (const traducao::TCampo* c = mapa_.CampoDe(a->entrada)) {
      inicio = c->posicao;
      // Date fields always span 8 columns whatever their tamanho: at posicao 10 that is columns
      // 10-17.
      fim = c->posicao + (c->regra == traducao::TRegra::Data ? 8 : c->tamanho) - 1;
      campo = c->elemento;
    } else {
      inicio = 1;
      fim = 2;
    }
  }
  anotador_.Acha(linha, inicio, fim, campo, std::string(nome), TGravidade::Erro, "schema",
                 "recusado pelo schema: " + std::string(mensagem));
}

}  // namespace verificacao
