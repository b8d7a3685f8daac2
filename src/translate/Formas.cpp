#include "translate/Formas.h"

#include <string>

namespace traducao {
namespace {

// Layouts are kept one row per field, like the record layouts they follow.
// clang-format off

// The invoice line of every invoice group: 02, 06, 09, 13 and 19.
constexpr TCampo kNotaFiscal[] = {
    {"numeroNotaFiscal", 3, 9},
    {"tipoOperacaoNotaFiscal", 12, 1},
    {"dataNotaFiscal", 13, 8, TRegra::Data},
    {"cnpjOrigem", 21, 14, TRegra::Aparado, TConteudo::Cnpj},
    {"cnpjDestino", 35, 14, TRegra::Aparado, TConteudo::Cnpj},
};

// The parts of the sale header at the same places in records 04, 11 and 17.
constexpr TCampo kPrescritor[] = {
    {"nomePrescritor", 31, 100},
    {"numeroRegistroProfissional", 131, 30},
};
constexpr TCampo kConselho = {"conselhoProfissional", 161, 4};
// Read only when the field at 161 is blank.
constexpr TCampo kConselhoAlternativo = {"conselhoProfissional", 434, 10};

constexpr TCampo kNomeComprador = {"nomeComprador", 167, 100};
constexpr TCampo kComprador[] = {
    kNomeComprador,
    {"tipoDocumento", 267, 2, TRegra::Aparado, TConteudo::TipoDocumento},
    {"numeroDocumento", 269, 30, TRegra::Aparado, TConteudo::NumeroDocumento},
    {"orgaoExpedidor", 299, 7},
    {"UFEmissaoDocumento", 306, 2},
};

constexpr TCampo kNomePaciente = {"nome", 308, 100};
constexpr TCampo kPaciente[] = {
    kNomePaciente,
    {"idade", 408, 4},
    {"unidadeIdade", 412, 1},
    {"sexo", 413, 1},
    {"cid", 414, 20},
};

// Loss records 08 and 21: reason and date before the medicine on the line,
// the date written last.
constexpr TCampo kMotivoPerda = {"motivoPerdaMedicamento", 3, 2};
constexpr TCampo kDataPerda = {"dataPerdaMedicamento", 5, 8, TRegra::Data, TConteudo::DataMovimento};

// clang-format on

}  // namespace

void EscreveElemento(TSaidaXml& s, std::string_view elemento, std::span<const TCampo> campos) {
  s.Abre(elemento);
  s.Escreve(campos);
  s.Fecha(elemento);
}

void TraduzGrupoNotaFiscal(TLeitor& leitor, TSaidaXml& s, const TGrupoNotaFiscal& g) {
  s.Abre(g.grupo);
  EscreveElemento(s, g.notaFiscal, kNotaFiscal);
  const std::string data = leitor.Valor(g.data);
  const long linhaData = leitor.NumeroLinha();
  LeItens(leitor, g.tipoItem, [&] { EscreveElemento(s, g.item, g.campos); });
  s.Texto(g.data, linhaData, data);
  s.Fecha(g.grupo);
}

void TraduzGrupoVenda(TLeitor& leitor, TSaidaXml& s, const TGrupoVenda& g) {
  s.Abre(g.grupo);
  s.Escreve(g.tipoReceituario);
  s.Escreve(g.numeroNotificacao);
  s.Escreve(g.dataPrescricao);

  s.Abre(g.prescritor);
  s.Escreve(kPrescritor);
  s.Escreve(leitor.Aparado(kConselho.posicao, kConselho.tamanho).empty() ? kConselhoAlternativo : kConselho);
  s.Escreve(g.ufConselho);
  s.Fecha(g.prescritor);

  s.Escreve(g.uso);
  // Buyer and patient are left out when their names are blank, each on its own.
  if (!leitor.Aparado(kNomeComprador.posicao, kNomeComprador.tamanho).empty())
    EscreveElemento(s, g.comprador, kComprador);
  if (!leitor.Aparado(kNomePaciente.posicao, kNomePaciente.tamanho).empty())
    EscreveElemento(s, g.paciente, kPaciente);

  const std::string data = leitor.Valor(g.data);
  const long linhaData = leitor.NumeroLinha();
  LeItens(leitor, g.tipoItem, [&] { g.item(s); });
  s.Texto(g.data, linhaData, data);
  s.Fecha(g.grupo);
}

void TraduzPerdaMedicamento(TSaidaXml& s, std::string_view elemento, std::span<const TCampo> medicamento) {
  s.Abre(elemento);
  s.Escreve(kMotivoPerda);
  EscreveElemento(s, "medicamentoPerda", medicamento);
  s.Escreve(kDataPerda);
  s.Fecha(elemento);
}

void CatalogaGrupoNotaFiscal(TCatalogador& c, std::string_view tipo, const TGrupoNotaFiscal& g) {
  c.Registro(tipo, TFamilia::Movimento).Le(kNotaFiscal).Le(g.data);
  c.Item(g.tipoItem, tipo).Le(g.campos);
}

void CatalogaGrupoVenda(TCatalogador& c, std::string_view tipo, const TGrupoVenda& g,
                        std::initializer_list<std::span<const TCampo>> item) {
  c.Registro(tipo, TFamilia::Movimento)
      .Le(g.tipoReceituario)
      .Le(g.numeroNotificacao)
      .Le(g.dataPrescricao)
      .Le(kPrescritor)
      .Le(kConselho)
      .LeNaFaltaDe(kConselhoAlternativo, kConselho)
      .Le(g.ufConselho)
      .Le(g.uso)
      .Le(kComprador)
      .Le(kPaciente)
      .Le(g.data);
  c.Item(g.tipoItem, tipo).Le(item);
}

void CatalogaPerdaMedicamento(TCatalogador& c, std::string_view tipo, std::span<const TCampo> medicamento) {
  c.Registro(tipo, TFamilia::Movimento).Le(kMotivoPerda).Le(medicamento).Le(kDataPerda);
}

}  // namespace traducao
