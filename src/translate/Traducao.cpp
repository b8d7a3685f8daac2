/*
 * Translates the input file line by line, dispatching on each line's two-character type through
 * kDespacho. Header records 01 and 31 copy access credentials into DadosTransmissao and create the
 * message root. The query record 41 copies its own credentials and marks the transmission as a
 * query. Group handlers advance the reader themselves, while the loop advances past single-line
 * records and skipped lines. At the end record "99", a file with neither header nor query fails;
 * otherwise the document is concluded. CatalogaCabecalhos gives the catalogue the same header and
 * access fields.
 */
#include "translate/Traducao.h"

#include <span>
#include <stdexcept>
#include <string>

#include "platform/Texto.h"
#include "translate/Catalogo.h"
#include "translate/Insumos.h"
#include "translate/Inventario.h"
#include "translate/Manipulados.h"
#include "translate/Medicamentos.h"
#include "translate/Registros.h"

namespace traducao {
namespace {

// A field of a header or query record that fills the transmission data rather
// than an element; `campo.elemento` names the member.
struct TCampoDeAcesso {
  // Read from the line like any element field, but its value goes to a member rather than into the
  // document.
  TCampo campo;
  // Pointer to the DadosTransmissao string member that receives the value.
  std::string DadosTransmissao::*destino;
};

// Credentials and environment, at the same places in both headers.
constexpr TCampoDeAcesso kAcessoCabecalho[] = {
    {{"CNPJ", 3, 14}, &DadosTransmissao::CNPJ},
    {{"Email", 44, 100}, &DadosTransmissao::Email},
    {{"Senha", 144, 50}, &DadosTransmissao::Senha},
    {{"Ambiente", 254, 1}, &DadosTransmissao::Ambiente},
};

// The query line lays these out at other positions than the headers and adds the query hash.
constexpr TCampoDeAcesso kAcessoConsulta[] = {
    {{"CNPJ", 3, 14}, &DadosTransmissao::CNPJ},
    {{"Email", 17, 100}, &DadosTransmissao::Email},
    {{"Senha", 117, 50}, &DadosTransmissao::Senha},
    {{"HashConsulta", 167, 32}, &DadosTransmissao::HashConsulta},
    {{"Ambiente", 259, 1}, &DadosTransmissao::Ambiente},
};

// Each value is converted from Windows-1252 to UTF-8 before it is stored; a later header or query
// line overwrites earlier values.
void GuardaAcesso(TContexto& c, std::span<const TCampoDeAcesso> campos) {
  for (const TCampoDeAcesso& a : campos)
    c.dados.*a.destino = plataforma::Cp1252ParaUtf8(ValorDoCampo(c.leitor.Linha(), a.campo));
}

// The day each kind of message refers to: the period's end, the inventory's date.
constexpr TCampo kFimDoPeriodo = {"dataFim", 36, 8, TRegra::Data, TConteudo::FimPeriodo};
// Also listed among the inventory header fields, so the same bytes both fill an element and give
// the message's reference day.
constexpr TCampo kDataDoInventario = {"data", 28, 8, TRegra::Data};

constexpr TCampo kCabecalhoMovimento[] = {
    {"cnpjEmissor", 3, 14, TRegra::Aparado, TConteudo::Cnpj},
    {"cpfTransmissor", 17, 11, TRegra::Aparado, TConteudo::Cpf},
    {"dataInicio", 28, 8, TRegra::Data, TConteudo::InicioPeriodo},
    kFimDoPeriodo,
};

constexpr TCampo kCabecalhoInventario[] = {
    {"cnpjEmissor", 3, 14, TRegra::Aparado, TConteudo::Cnpj},
    {"cpfTransmissor", 17, 11, TRegra::Aparado, TConteudo::Cpf},
    kDataDoInventario,
};

// The credentials are stored before CriaRaiz, which throws on a second header.
void CabecalhoMovimento(TContexto& c) {
  GuardaAcesso(c, kAcessoCabecalho);
  c.mensagem.CriaRaiz("mensagemSNGPC", kCabecalhoMovimento, kFimDoPeriodo);
}

void CabecalhoInventario(TContexto& c) {
  GuardaAcesso(c, kAcessoCabecalho);
  c.mensagem.CriaRaiz("mensagemSNGPCInventario", kCabecalhoInventario, kDataDoInventario);
}

// Creates no root; the flag alone lets a file holding only a query pass the final check.
void Consulta(TContexto& c) {
  GuardaAcesso(c, kAcessoConsulta);
  c.dados.Consulta = true;
}

struct TDespacho {
  std::string_view tipo;
  TTratador trata;
  TConsumo consumo;
};

// The first row whose type matches the current line acts on it; a line no row
// takes is skipped. Item lines have no row: outside their group they are skipped.
constexpr TDespacho kDespacho[] = {
    {"31", CabecalhoInventario, TConsumo::LinhaUnica},
    {"32", InventarioMedicamentos, TConsumo::Grupo},
    {"33", InventarioInsumos, TConsumo::Grupo},
    {"01", CabecalhoMovimento, TConsumo::LinhaUnica},
    {"02", EntradaMedicamentos, TConsumo::Grupo},
    {"04", SaidaMedicamentoVendaAoConsumidor, TConsumo::Grupo},
    {"06", SaidaMedicamentoTransferencia, TConsumo::Grupo},
    {"08", SaidaMedicamentoPerda, TConsumo::LinhaUnica},
    {"16", EntradaMedicamentoTransformacao, TConsumo::LinhaUnica},
    {"17", SaidaMedicamentoTransformacaoVendaAoConsumidor, TConsumo::Grupo},
    {"19", SaidaMedicamentoTransformacaoTransferencia, TConsumo::Grupo},
    {"21", SaidaMedicamentoTransformacaoPerda, TConsumo::LinhaUnica},
    {"09", EntradaInsumos, TConsumo::Grupo},
    {"11", SaidaInsumoVendaAoConsumidor, TConsumo::Grupo},
    {"13", SaidaInsumoTransferencia, TConsumo::Grupo},
    {"15", SaidaInsumoPerda, TConsumo::LinhaUnica},
    {"41", Consulta, TConsumo::LinhaUnica},
};

}  // namespace

void CatalogaCabecalhos(TCatalogador& c) {
  const auto servico = [&](std::span<const TCampoDeAcesso> campos) {
    for (const TCampoDeAcesso& a : campos) c.LeParaServico(a.campo);
  };
  c.Registro("01", TFamilia::Cabecalho).Le(kCabecalhoMovimento);
  servico(kAcessoCabecalho);
  c.Registro("31", TFamilia::Cabecalho).Le(kCabecalhoInventario);
  servico(kAcessoCabecalho);
  c.Registro("41", TFamilia::Consulta);
  servico(kAcessoConsulta);
}

// dados is reset first, so nothing from an earlier run survives. The first Avanca makes the first
// line current, and the loop runs until that line's type is "99".
void Traduz(const std::string& arquivoEntrada, TMensagem& mensagem, DadosTransmissao& dados,
            TObservador* observador) {
  dados = DadosTransmissao{};
  TLeitor leitor(arquivoEntrada);
  TMontagemMensagem montagem(mensagem, leitor, observador);
  TContexto contexto{leitor, montagem, dados};
  leitor.Avanca();
  while (leitor.Tipo() != "99") {
    const TDespacho* regra = nullptr;
    for (const TDespacho& d : kDespacho)
      if (d.tipo == leitor.Tipo()) {
        regra = &d;
        break;
      }
    if (regra) {
      if (observador) observador->LinhaDespachada(leitor.NumeroLinha(), leitor.Tipo());
      regra->trata(contexto);
    } else if (observador) {
      observador->LinhaIgnorada(leitor.NumeroLinha(), leitor.Tipo());
    }
    // A group handler has already left the first line after its items current, so advancing again
    // here would skip that line.
    if (!regra || regra->consumo == TConsumo::LinhaUnica) leitor.Avanca();
  }
  // Without a header or query record the service would get blank credentials.
  if (!mensagem.TemRaiz() && !dados.Consulta)
    throw std::runtime_error(
        "O arquivo não tem registro de cabeçalho (01, 31 ou 41) antes do registro final "
        "\"99\" (linha " +
        std::to_string(leitor.NumeroLinha()) +
        "): não há credenciais nem mensagem para enviar. Verifique se o arquivo foi "
        "gravado em Windows-1252 e se o cabeçalho começa na primeira coluna.");
  // Reached only when the check passes; on a throw, concluida_ stays false and Salva refuses the
  // message.
  montagem.Conclui();
}

}  // namespace traducao
