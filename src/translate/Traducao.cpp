#include "translate/Traducao.h"

#include <stdexcept>

#include "platform/Texto.h"
#include "translate/Insumos.h"
#include "translate/Inventario.h"
#include "translate/Manipulados.h"
#include "translate/Medicamentos.h"
#include "translate/Registros.h"

namespace traducao {
namespace {

std::string Texto(const TLeitor& l, int posicao, int tamanho) {
  return plataforma::Cp1252ParaUtf8(l.Aparado(posicao, tamanho));
}

// Credentials and environment, at the same places in both headers.
void GuardaAcesso(TContexto& c) {
  c.dados.CNPJ = Texto(c.leitor, 3, 14);
  c.dados.Email = Texto(c.leitor, 44, 100);
  c.dados.Senha = Texto(c.leitor, 144, 50);
  c.dados.Ambiente = Texto(c.leitor, 254, 1);
}

constexpr Campo kCabecalhoMovimento[] = {
    {"cnpjEmissor", 3, 14},
    {"cpfTransmissor", 17, 11},
    {"dataInicio", 28, 8, Regra::Data},
    {"dataFim", 36, 8, Regra::Data},
};

constexpr Campo kCabecalhoInventario[] = {
    {"cnpjEmissor", 3, 14},
    {"cpfTransmissor", 17, 11},
    {"data", 28, 8, Regra::Data},
};

void CabecalhoMovimento(TContexto& c) {
  GuardaAcesso(c);
  c.mensagem.CriaRaiz("mensagemSNGPC", kCabecalhoMovimento);
}

void CabecalhoInventario(TContexto& c) {
  GuardaAcesso(c);
  c.mensagem.CriaRaiz("mensagemSNGPCInventario", kCabecalhoInventario);
}

void Consulta(TContexto& c) {
  c.dados.CNPJ = Texto(c.leitor, 3, 14);
  c.dados.Email = Texto(c.leitor, 17, 100);
  c.dados.Senha = Texto(c.leitor, 117, 50);
  c.dados.HashConsulta = Texto(c.leitor, 167, 32);
  c.dados.Ambiente = Texto(c.leitor, 259, 1);
  c.dados.Consulta = true;
}

struct Despacho {
  std::string_view tipo;
  Tratador trata;
  Consumo consumo;
};

// The first row whose type matches the current line acts on it; a line no row
// takes is skipped. Item lines have no row: outside their group they are skipped.
constexpr Despacho kDespacho[] = {
    {"31", CabecalhoInventario, Consumo::LinhaUnica},
    {"32", InventarioMedicamentos, Consumo::Grupo},
    {"33", InventarioInsumos, Consumo::Grupo},
    {"01", CabecalhoMovimento, Consumo::LinhaUnica},
    {"02", EntradaMedicamentos, Consumo::Grupo},
    {"04", SaidaMedicamentoVendaAoConsumidor, Consumo::Grupo},
    {"06", SaidaMedicamentoTransferencia, Consumo::Grupo},
    {"08", SaidaMedicamentoPerda, Consumo::LinhaUnica},
    {"16", EntradaMedicamentoTransformacao, Consumo::LinhaUnica},
    {"17", SaidaMedicamentoTransformacaoVendaAoConsumidor, Consumo::Grupo},
    {"19", SaidaMedicamentoTransformacaoTransferencia, Consumo::Grupo},
    {"21", SaidaMedicamentoTransformacaoPerda, Consumo::LinhaUnica},
    {"09", EntradaInsumos, Consumo::Grupo},
    {"11", SaidaInsumoVendaAoConsumidor, Consumo::Grupo},
    {"13", SaidaInsumoTransferencia, Consumo::Grupo},
    {"15", SaidaInsumoPerda, Consumo::LinhaUnica},
    {"41", Consulta, Consumo::LinhaUnica},
};

}  // namespace

void Traduz(const std::string& arquivoEntrada, TMensagem& mensagem, DadosTransmissao& dados,
            TObservador* observador) {
  dados = DadosTransmissao{};
  TLeitor leitor(arquivoEntrada);
  mensagem.AssociaLeitor(leitor, observador);
  TContexto contexto{leitor, mensagem, dados};
  leitor.Avanca();
  while (leitor.Tipo() != "99") {
    const Despacho* regra = nullptr;
    for (const Despacho& d : kDespacho)
      if (d.tipo == leitor.Tipo()) {
        regra = &d;
        break;
      }
    if (regra)
      regra->trata(contexto);
    else if (observador)
      observador->LinhaIgnorada(leitor.NumeroLinha(), leitor.Tipo());
    if (!regra || regra->consumo == Consumo::LinhaUnica) leitor.Avanca();
  }
  // Without a header or query record the service would get blank credentials.
  if (!mensagem.TemRaiz() && !dados.Consulta)
    throw std::runtime_error(
        "O arquivo não tem registro de cabeçalho (01, 31 ou 41) antes do registro final "
        "\"99\" (linha " +
        std::to_string(leitor.NumeroLinha()) +
        "): não há credenciais nem mensagem para enviar. Verifique se o arquivo foi "
        "gravado em Windows-1252 e se o cabeçalho começa na primeira coluna.");
  mensagem.Conclui();
}

}  // namespace traducao
