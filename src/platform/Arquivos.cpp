/*
 * Wraps the platform's file descriptors (sistema::TDescritor from sistema::Abre) in one-shot
 * helpers for appending, syncing, reading and copying, and in buffered readers and writers. The
 * writers, TArquivoSaida and TArquivoTemporario, collect small writes in a pending buffer of at
 * most kBloco bytes and hand larger ones straight to the descriptor. TArquivoSaida's positioned
 * writes, re-reads and close, and TArquivoTemporario's rewind, first write out the pending bytes.
 * The readers refill an internal buffer from the descriptor and serve callers from it;
 * TLeitorArquivo splits that buffer into lines.
 */
#include "platform/Arquivos.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/Sistema.h"

namespace plataforma {
namespace {

// 65,536 bytes: the read chunk, the writers' pending limit, and a quarter of TLeitorArquivo's
// starting buffer.
constexpr std::size_t kBloco = 1 << 16;

// The English verb that opens each EArquivo message; the empty string is reached only for a value
// outside the enumerators.
const char* Verbo(TOperacaoArquivo operacao) {
  switch (operacao) {
    case TOperacaoArquivo::Abrir:
      return "open";
    case TOperacaoArquivo::Ler:
      return "read";
    case TOperacaoArquivo::Gravar:
      return "write";
    case TOperacaoArquivo::Apagar:
      return "delete";
    case TOperacaoArquivo::CriarTemporario:
      return "create temporary file";
    case TOperacaoArquivo::Compactar:
      return "zip";
  }
  return "";
}

}  // namespace

namespace sistema {

// The source is left holding -1 in place of its descriptor, and its path is moved out.
TDescritor::TDescritor(TDescritor&& outro) noexcept
    : nativo_(std::exchange(outro.nativo_, -1)), caminho_(std::move(outro.caminho_)) {}

TDescritor& TDescritor::operator=(TDescritor&& outro) noexcept {
  // Self-assignment is skipped: Solta would otherwise release the very descriptor that is about to
  // be taken over.
  if (this != &outro) {
    Solta();
    nativo_ = std::exchange(outro.nativo_, -1);
    caminho_ = std::move(outro.caminho_);
  }
  return *this;
}

TDescritor::~TDescritor() {
  Solta();
}

}  // namespace sistema

// For example, Gravar on "a.txt" with the system text "Disk full" gives the message: write
// "a.txt": Disk full.
EArquivo::EArquivo(TOperacaoArquivo operacao, std::string caminho, long codigo, std::string textoSistema)
    : std::runtime_error(std::string(Verbo(operacao)) + " \"" + caminho + "\": " + textoSistema),
      operacao_(operacao),
      caminho_(std::move(caminho)),
      codigo_(codigo),
      textoSistema_(std::move(textoSistema)) {}

// Each call opens, writes and closes; with Sincroniza the bytes are synced before the close.
void AnexaTexto(const std::string& caminho, std::string_view bytes, TDurabilidade durabilidade) {
  sistema::TDescritor arquivo = sistema::Abre(caminho, sistema::TModoAbertura::Anexacao);
  arquivo.Escreve(bytes);
  if (durabilidade == TDurabilidade::Sincroniza) arquivo.Sincroniza();
  arquivo.Fecha();
}

void SincronizaArquivo(const std::string& caminho) {
  sistema::TDescritor arquivo = sistema::Abre(caminho, sistema::TModoAbertura::Sincronia);
  arquivo.Sincroniza();
  arquivo.Fecha();
}

void LeEmBlocos(const std::string& caminho, const std::function<void(std::string_view)>& recebe) {
  sistema::TDescritor arquivo = sistema::Abre(caminho, sistema::TModoAbertura::Leitura);
  // One buffer is reused for every block, so each view passed to recebe is valid only during that
  // call. The loop ends when Le returns 0.
  std::string bloco(kBloco, '\0');
  while (const std::size_t n = arquivo.Le(bloco.data(), bloco.size())) recebe({bloco.data(), n});
}

std::string LeArquivoInteiro(const std::string& caminho) {
  std::string dados;
  LeEmBlocos(caminho, [&](std::string_view bloco) { dados.append(bloco); });
  return dados;
}

void CopiaArquivo(const std::string& de, const std::string& para) {
  // The copy is created only once the original could be opened.
  std::optional<TArquivoSaida> saida;
  // The first block creates the copy. An empty original yields no block, so the copy is then
  // created by the line below, still only after the original opened.
  LeEmBlocos(de, [&](std::string_view bloco) { (saida ? *saida : saida.emplace(para)).Escreve(bloco); });
  (saida ? *saida : saida.emplace(para)).Fecha();
}

std::vector<std::string> NomesNoDiretorio(const std::string& diretorio) {
  std::vector<std::string> nomes;
  for (TEntradaDiretorio& entrada : EntradasDoDiretorio(diretorio)) nomes.push_back(std::move(entrada.nome));
  return nomes;
}

TArquivoEntrada::TArquivoEntrada(std::string caminho)
    : arquivo_(sistema::Abre(caminho, sistema::TModoAbertura::Leitura)) {}

TArquivoEntrada::~TArquivoEntrada() = default;

std::size_t TArquivoEntrada::Le(char* destino, std::size_t capacidade) {
  return arquivo_.Le(destino, capacidade);
}

TArquivoSaida::TArquivoSaida(std::string caminho, TCriacao criacao)
    : TArquivoSaida(sistema::Abre(caminho, criacao == TCriacao::Nova ? sistema::TModoAbertura::Exclusiva
                                                                     : sistema::TModoAbertura::Escrita)) {}

TArquivoSaida::TArquivoSaida(sistema::TDescritor arquivo) : arquivo_(std::move(arquivo)) {
  // Reserved so that appends up to kBloco never reallocate.
  pendente_.reserve(kBloco);
}

TArquivoSaida TArquivoSaida::Temporario() {
  return TArquivoSaida(sistema::AbreTemporario());
}

TArquivoSaida::TArquivoSaida(TArquivoSaida&& outro) noexcept = default;

TArquivoSaida::~TArquivoSaida() {
  // As a C stream would on its close; a caller that must know calls Fecha.
  try {
    // A failed flush is swallowed here, so its bytes can be lost silently.
    if (arquivo_.Aberto()) Despeja();
  } catch (const EArquivo&) {
  }
}

void TArquivoSaida::Despeja() {
  if (pendente_.empty()) return;
  // Handed over once, even when the write fails: a retry would repeat what went out.
  struct TEsvazia {
    std::string& s;
    ~TEsvazia() { s.clear(); }
  } esvazia{pendente_};
  arquivo_.Escreve(pendente_);
}

void TArquivoSaida::Escreve(std::string_view bytes) {
  // For example, with 60,000 bytes pending and 10,000 arriving, 70,000 exceeds 65,536: the 60,000
  // are written, and the 10,000 start a new pending buffer. A 70,000-byte write would instead go
  // straight to the descriptor after the flush, keeping the bytes in order.
  if (pendente_.size() + bytes.size() <= kBloco) {
    pendente_.append(bytes);
    return;
  }
  Despeja();
  if (bytes.size() >= kBloco)
    arquivo_.Escreve(bytes);
  else
    pendente_.append(bytes);
}

void TArquivoSaida::GravaEm(std::uint64_t posicao, std::string_view bytes) {
  // Pending bytes reach the file before the positioned write, in the order they were given.
  Despeja();
  arquivo_.EscreveEm(posicao, bytes);
}

void TArquivoSaida::Rele(const std::function<void(std::string_view)>& recebe) {
  Despeja();
  // The whole file is handed back from its start, including what was just flushed.
  arquivo_.VoltaAoInicio();
  std::string bloco(kBloco, '\0');
  while (const std::size_t n = arquivo_.Le(bloco.data(), bloco.size())) recebe({bloco.data(), n});
}

void TArquivoSaida::Fecha() {
  // A second Fecha does nothing.
  if (!arquivo_.Aberto()) return;
  // The path stays: callers name the closed file (to read it back, in a failure).
  Despeja();
  arquivo_.Fecha();
}

TArquivoTemporario::TArquivoTemporario() : arquivo_(sistema::AbreTemporario()) {
  pendente_.reserve(kBloco);
}

TArquivoTemporario::~TArquivoTemporario() = default;

void TArquivoTemporario::Escreve(std::string_view bytes) {
  // Unlike TArquivoSaida::Despeja, this path clears the pending bytes only after their write
  // returns.
  if (pendente_.size() + bytes.size() > kBloco) {
    arquivo_.Escreve(pendente_);
    pendente_.clear();
  }
  if (bytes.size() >= kBloco)
    arquivo_.Escreve(bytes);
  else
    pendente_.append(bytes);
}

// Switches from writing to reading: the pending bytes are written, the file is rewound, and any
// earlier read-ahead is dropped.
void TArquivoTemporario::VoltaAoInicio() {
  arquivo_.Escreve(pendente_);
  pendente_.clear();
  arquivo_.VoltaAoInicio();
  lido_.clear();
  inicioLido_ = 0;
}

std::size_t TArquivoTemporario::Le(char* destino, std::size_t capacidade) {
  std::size_t entregues = 0;
  // Fills the caller's buffer across several kBloco refills. It returns fewer than capacidade
  // bytes only at end of file, and 0 once nothing is left.
  while (entregues < capacidade) {
    if (inicioLido_ == lido_.size()) {
      lido_.resize(kBloco);
      // Sized to kBloco for the read, then shrunk to the bytes actually read; empty means end of
      // file.
      lido_.resize(arquivo_.Le(lido_.data(), lido_.size()));
      inicioLido_ = 0;
      if (lido_.empty()) break;
    }
    const std::size_t n = std::min(capacidade - entregues, lido_.size() - inicioLido_);
    std::memcpy(destino + entregues, lido_.data() + inicioLido_, n);
    inicioLido_ += n;
    entregues += n;
  }
  return entregues;
}

TLeitorArquivo::TLeitorArquivo(const std::string& caminho)
    : arquivo_(sistema::Abre(caminho, sistema::TModoAbertura::Leitura)) {
  // Starts at 262,144 bytes.
  buffer_.resize(kBloco * 4);
}

TLeitorArquivo::~TLeitorArquivo() = default;

bool TLeitorArquivo::Enche() {
  // Once the file is exhausted, it stays exhausted. A full buffer with nothing consumed doubles,
  // for example from 262,144 to 524,288 bytes, so that a longer line can still be read whole.
  if (acabou_) return false;
  // Keep the unread tail; grow only when a single line fills the whole buffer.
  if (inicio_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + inicio_, fim_ - inicio_);
    fim_ -= inicio_;
    inicio_ = 0;
  }
  if (fim_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  const std::size_t n = arquivo_.Le(buffer_.data() + fim_, buffer_.size() - fim_);
  if (n == 0) {
    acabou_ = true;
    return false;
  }
  fim_ += n;
  return true;
}

bool TLeitorArquivo::LeLinha(std::string& linha) {
  // Every CR inside the line is removed, not only one before the LF.
  const auto toma = [&](std::size_t tamanho, std::size_t consumidos) {
    linha.assign(buffer_.data() + inicio_, tamanho);
    inicio_ += consumidos;
    if (linha.find('\r') != std::string::npos) std::erase(linha, '\r');
    return true;
  };
  std::size_t varridos = 0;  // bytes of the pending line already searched for LF
  for (;;) {
    const char* base = buffer_.data() + inicio_;
    const std::size_t disponivel = fim_ - inicio_;
    // The search resumes where the previous pass stopped. varridos counts from inicio_, which
    // Enche's compaction moves to 0 together with the data.
    if (const void* lf = std::memchr(base + varridos, '\n', disponivel - varridos)) {
      const auto tamanho = static_cast<std::size_t>(static_cast<const char*>(lf) - base);
      return toma(tamanho, tamanho + 1);
    }
    varridos = disponivel;
    // For example, a file ending in "ab" with no LF: Enche reads nothing, so "ab" is returned. The
    // next call finds 0 bytes available and returns false.
    if (!Enche()) return disponivel > 0 && toma(disponivel, disponivel);
  }
}

}  // namespace plataforma
