/*
 * Runs one verification. The translation turns the input into an XML message while TColetor hears
 * its events, reads the input itself in step, and runs the line and field checks along the way. If
 * the translation throws, the line checks go on alone to the end of the file. The XML is validated
 * only when a schema was given, the translation finished and the message has a root. Schema errors
 * are then traced back through the element map. Findings collect in TResultado, which keeps at
 * most kMaximoAchados of them, sorted by line and column.
 */
#include "verify/Verificacao.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string_view>

#include "platform/Arquivos.h"
#include "platform/Texto.h"
#include "platform/ValidacaoXml.h"
#include "translate/Mensagem.h"
#include "translate/Observador.h"
#include "translate/Traducao.h"
#include "verify/Anotador.h"
#include "verify/Campos.h"
#include "verify/Linhas.h"
#include "verify/Mapa.h"
#include "verify/Receptor.h"

namespace verificacao {

void TResultado::Registra(TAchado a) {
  (a.gravidade == TGravidade::Erro ? erros : avisos)++;
  achados.push_back(std::move(a));
  // Trimming waits until the list reaches twice the limit, so the sort runs once per
  // kMaximoAchados new findings instead of on each one.
  if (achados.size() >= 2 * kMaximoAchados) Ordena();
}

void TResultado::Ordena() {
  // The stable sort keeps findings at the same line and column in arrival order. Those cut off
  // past the limit are added to naoListados.
  std::stable_sort(achados.begin(), achados.end(), [](const TAchado& a, const TAchado& b) {
    return a.linha != b.linha ? a.linha < b.linha : a.colunaInicio < b.colunaInicio;
  });
  if (achados.size() > kMaximoAchados) {
    naoListados += static_cast<long>(achados.size() - kMaximoAchados);
    achados.resize(kMaximoAchados);
  }
}

namespace {

// A message of the translation may quote input bytes; they are Windows-1252
// unless the whole text is valid UTF-8 already.
std::string Utf8Seguro(const std::string& s) {
  return plataforma::Utf8Valido(s) ? s : plataforma::Cp1252ParaUtf8(s);
}

// Hears the translation and reads the input beside it, one line behind the
// translation's events, so that every line gets its line checks once.
class TColetor : public traducao::TObservador {
 public:
  TColetor(const std::string& entrada, TResultado& r, bool comMapa)
      : leitor_(entrada), r_(r), anotador_(r), linhas_(anotador_), campos_(anotador_) {
    if (comMapa) mapa_.emplace();
  }

  // Every event carries its line; the highest heard is where a failure struck.
  void LinhaIgnorada(long linha, std::string_view) override {
    ouvida_ = std::max(ouvida_, linha);
    // Earlier lines are checked first against the previous ignorada_, so that only this line is
    // told it was skipped.
    AvancaAte(linha - 1);
    ignorada_ = linha;
    AvancaAte(linha);
  }

  void LinhaDespachada(long linha, std::string_view) override {
    ouvida_ = std::max(ouvida_, linha);
    AvancaAte(linha);
  }

  void Elemento(traducao::TParte parte, long linha, std::string_view elemento, const traducao::TCampo* campo,
                std::string_view valor) override {
    if (mapa_) mapa_->Grava(parte, linha, elemento, campo);
    ouvida_ = std::max(ouvida_, linha);
    AvancaAte(linha);
    // The field is checked after its line's checks, which AvancaAte ran just above.
    if (campo) campos_.Verifica(linha, *campo, valor);
  }

  // The translation stopped: the line view goes on alone from here.
  void Falha(const std::string& mensagem) {
    const long linha = std::max(ouvida_, 1L);
    AvancaAte(linha);
    traduzindo_ = false;
    falha_ = Utf8Seguro(mensagem);
    linhaFalha_ = linha;
    // If the line checks already put an error on the failing line, Termina does not repeat the
    // translation's message.
    erroNaLinhaDaFalha_ = anotador_.LinhaComErro() == linha;
  }

  void Termina(bool consulta) {
    AvancaAte(-1);
    linhas_.FechaGrupo();
    // For UTF-16 input the first-line finding stands alone; the structural findings are skipped.
    if (linhas_.Utf16()) {
      r_.linhaFalha = falha_.empty() ? 0 : linhaFalha_;
      r_.linhas = lidas_;
      return;
    }
    const long ultima = std::max(lidas_, 1L);
    linhas_.SemFim(ultima);
    if (!falha_.empty()) {
      r_.linhaFalha = linhaFalha_;
      // Told already, in the words of the line checks.
      const long utf8 = linhas_.LinhaUtf8();
      // The failure needs no finding of its own when one of these holds: the file lacks its end
      // record and failed at its last line; an error already sits on that line; UTF-8 text begins
      // at or just after it; or a file that is not a query has no header.
      const bool coberta = (!linhas_.ViuFim() && linhaFalha_ >= ultima) || erroNaLinhaDaFalha_ ||
                           (utf8 != 0 && utf8 <= linhaFalha_ + 1) || (!linhas_.ViuCabecalho() && !consulta);
      if (!coberta)
        anotador_.Acha(linhaFalha_, 1, 2, {}, {}, TGravidade::Erro, "falha-traducao",
                       "o comunicador para nesta linha: " + falha_);
    }
    linhas_.SemCabecalho(consulta);
    linhas_.AposFim();
    r_.linhas = lidas_;
  }

  TMapa* MapaDosElementos() { return mapa_ ? &*mapa_ : nullptr; }
  TAnotador& Anotador() { return anotador_; }

 private:
  // Reads and checks the input up to line `alvo` (to its end when negative).
  void AvancaAte(long alvo) {
    // A negative `alvo` reads to the end of the input. The loop also stops when the reader has no
    // more lines.
    while (alvo < 0 || lidas_ < alvo) {
      if (!leitor_.LeLinha(linha_)) return;
      ++lidas_;
      // While the translation runs, its dispatch says which lines it skipped.
      linhas_.Verifica(lidas_, linha_, traduzindo_ ? std::optional<bool>(ignorada_ == lidas_) : std::nullopt);
    }
  }

  plataforma::TLeitorArquivo leitor_;
  TResultado& r_;
  TAnotador anotador_;
  TVerificacaoLinhas linhas_;
  TVerificacaoCampos campos_;
  std::optional<TMapa> mapa_;
  std::string linha_;
  long lidas_ = 0;
  long ouvida_ = 0;
  long ignorada_ = 0;
  bool traduzindo_ = true;
  std::string falha_;
  long linhaFalha_ = 0;
  bool erroNaLinhaDaFalha_ = false;
};

std::string CaminhoTemporario() {
  std::random_device rd;
  char nome[64];
  // Two random 32-bit values make a name with 16 hex digits.
  std::snprintf(nome, sizeof nome, "tramaldo-verifica-%08x%08x.xml", rd(), rd());
  return plataforma::CaminhoTemporario(nome);
}

}  // namespace

std::string DescreveEsquema(const plataforma::EEsquema& e) {
  using Motivo = plataforma::EEsquema::Motivo;
  // Compilation breaks out of the switch, and the schema's messages are then listed one per
  // indented line.
  switch (e.Qual()) {
    case Motivo::Abertura:
      return "não foi possível abrir o schema " + e.Caminho() + ": " + e.TextoSistema();
    case Motivo::NaoArquivo:
      return "não foi possível abrir o schema " + e.Caminho() + ": não é um arquivo";
    case Motivo::Compilacao:
      break;
  }
  std::string frase = "não foi possível carregar o schema " + e.Caminho();
  for (const std::string& m : e.Mensagens()) frase += "\n  " + m;
  return frase;
}

TResultado Verifica(const std::string& entrada, const std::string& esquema) {
  if (!plataforma::ArquivoExiste(entrada))
    throw EVerificacao("arquivo de entrada não encontrado: " + entrada);
  std::optional<plataforma::TEsquemaXml> xsd;
  if (!esquema.empty()) {
    try {
      xsd.emplace(esquema);
    } catch (const plataforma::EEsquema& e) {
      throw EVerificacao(DescreveEsquema(e));
    } catch (const std::exception& e) {
      throw EVerificacao(e.what());
    }
  }

  TResultado r;
  std::optional<TColetor> coletor;
  try {
    // The element map is kept only when there is a schema to validate against.
    coletor.emplace(entrada, r, xsd.has_value());
  } catch (const EVerificacao&) {
    throw;
  } catch (const std::exception& e) {
    throw EVerificacao(e.what());
  }
  const std::string xml = CaminhoTemporario();
  traducao::TMensagem mensagem(xml);
  DadosTransmissao dados;
  bool traduzida = false;
  try {
    traducao::Traduz(entrada, mensagem, dados, &*coletor);
    traduzida = true;
  } catch (const std::exception& e) {
    // The translation's exception is not rethrown: it becomes a finding and the line checks go on.
    coletor->Falha(e.what());
  }
  // Termina runs whether or not the translation finished, and it reads any lines still left.
  coletor->Termina(dados.Consulta);

  if (xsd && traduzida && mensagem.TemRaiz()) {
    // MapaDosElementos is not null here: xsd is set, so the collector was built with its map.
    TReceptor receptor(*coletor->MapaDosElementos(), coletor->Anotador());
    r.esquemaAplicado = true;
    xsd->Valida(xml, receptor);
  }
  // Final sort and trim of the findings that remain.
  r.Ordena();
  return r;
}

}  // namespace verificacao
