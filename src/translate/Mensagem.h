// The message document, written as it is built. Elements are only ever
// appended, so the document streams out: the medicine container goes straight
// to the destination, the ingredient container (filled in the same pass) into a
// temporary file that is copied in when the document is finished.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Arquivos.h"
#include "translate/Leitor.h"
#include "translate/Observador.h"

namespace traducao {

// Where the message's bytes go, in document order, in blocks of a few hundred KiB.
class TDestinoMensagem {
 public:
  virtual ~TDestinoMensagem() = default;
  virtual void Escreve(std::string_view bytes) = 0;
};

// Appends elements to one container. Values come from the reader's current
// line and are written in ISO-8859-1, escaped as XML requires.
class TSaidaXml {
 public:
  TSaidaXml(const TLeitor& leitor, TDestinoMensagem& destino, TObservador* observador = nullptr,
            TParte parte = TParte::Principal);
  TSaidaXml(const TSaidaXml&) = delete;
  TSaidaXml& operator=(const TSaidaXml&) = delete;
  ~TSaidaXml();

  void Abre(std::string_view elemento);
  void Fecha(std::string_view elemento);
  // One element holding the field's value, taken from the current line.
  void Escreve(const TCampo& campo);
  void Escreve(std::span<const TCampo> campos);
  // One element holding a value taken earlier with TLeitor::Valor from the
  // field `campo` of input line `linha`.
  void Texto(const TCampo& campo, long linha, std::string_view valor);

  void Marcacao(std::string_view xml);
  // Tells the observer of an element written through Marcacao.
  void Anuncia(std::string_view elemento, long linha);
  void Descarrega();

 private:
  void Marca(std::string_view elemento);
  // Values from the current line; a control character in one fails the run.
  void Escapa(std::string_view texto, std::string_view elemento);

  const TLeitor& leitor_;
  TDestinoMensagem& destino_;
  TObservador* observador_;
  TParte parte_;
  std::string buffer_;
};

// The document and where its bytes go. It is filled by a TMontagemMensagem.
class TMensagem {
 public:
  // Writes to a file of the given name, which Salva later moves into place.
  explicit TMensagem(std::string caminhoTemporario);
  // Hands the bytes to `destino`, which outlives the message and takes care
  // of where they end up (Salva and Descarta do not apply).
  explicit TMensagem(TDestinoMensagem& destino);
  TMensagem(const TMensagem&) = delete;
  TMensagem& operator=(const TMensagem&) = delete;
  ~TMensagem();

  bool TemRaiz() const { return !raiz_.empty(); }
  // The day the message refers to, from its header: the period's end (01) or
  // the inventory's date (31), when that field is a calendar date YYYYMMDD;
  // nothing otherwise, and without a header.
  std::optional<std::chrono::year_month_day> DataReferencia() const { return dataReferencia_; }

  // Moves the finished document to its name, replacing any file there.
  void Salva(const std::string& caminho);
  // Drops a document that was not saved, leaving earlier files untouched.
  void Descarta();

 private:
  friend class TMontagemMensagem;

  std::string caminhoTemporario_;  // empty when writing to a destination of the caller's
  std::optional<plataforma::TArquivoSaida> arquivo_;
  std::unique_ptr<TDestinoMensagem> destinoArquivo_;
  TDestinoMensagem* destino_ = nullptr;
  std::string raiz_;
  std::optional<std::chrono::year_month_day> dataReferencia_;
  bool concluida_ = false;
  bool salva_ = false;
};

// Builds the document from the lines of one reader; the observer, if any,
// hears where each element's value came from. Lives for one translation.
class TMontagemMensagem {
 public:
  TMontagemMensagem(TMensagem& mensagem, const TLeitor& leitor, TObservador* observador = nullptr);
  TMontagemMensagem(const TMontagemMensagem&) = delete;
  TMontagemMensagem& operator=(const TMontagemMensagem&) = delete;
  ~TMontagemMensagem();

  // Appends the root with `cabecalho` filled from the header line, then
  // `corpo` with its two containers. A document holds a single root.
  // `dataReferencia`, a date field of the header, gives the message's day.
  void CriaRaiz(std::string_view raiz, std::span<const TCampo> cabecalho, const TCampo& dataReferencia);
  bool TemRaiz() const { return mensagem_.TemRaiz(); }

  // The containers; a movement before the header has nowhere to go and fails.
  TSaidaXml& Medicamentos();
  TSaidaXml& Insumos();

  // Closes the document; then it can be saved.
  void Conclui();

 private:
  void ExigeRaiz() const;

  TMensagem& mensagem_;
  const TLeitor& leitor_;
  TObservador* observador_;
  TSaidaXml principal_;
  std::optional<plataforma::TArquivoSaida> arquivoInsumos_;
  std::unique_ptr<TDestinoMensagem> destinoInsumos_;
  std::unique_ptr<TSaidaXml> insumos_;
  long linhaRaiz_ = 0;
};

}  // namespace traducao
