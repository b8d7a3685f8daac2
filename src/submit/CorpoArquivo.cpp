/*
 * Implements a request body that streams a leading text, then a file read in blocks and optionally
 * Base64-encoded, then a trailing text. The constructor computes the whole length up front from
 * the announced file size. Le then hands out the pending string piece by piece, refills it from
 * ProximoBloco while file bytes remain and then from the trailing text, and after that returns 0.
 */
#include "submit/CorpoArquivo.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "submit/Base64.h"

namespace submissao {
namespace {

// Whole Base64 lines, and a multiple of 3: blocks encoded one after another
// join into the text of the whole in either Base64 form.
constexpr std::size_t kBloco = kBytesPorLinhaBase64 * 1024;
static_assert(kBloco % 3 == 0);

}  // namespace

TCorpoArquivo::TCorpoArquivo(std::string antes, const TArquivoEnviado* arquivo, Forma forma,
                             std::string depois)
    : forma_(forma), depois_(std::move(depois)), pendente_(std::move(antes)) {
  // The announced length must equal the bytes that Le delivers, so each form adds its own encoded
  // size of the file.
  tamanho_ = pendente_.size() + depois_.size();
  if (arquivo) {
    arquivo_ = *arquivo;
    entrada_.emplace(arquivo->caminho);
    restante_ = arquivo->tamanho;
    tamanho_ += forma_ == Forma::Bytes          ? arquivo->tamanho
                : forma_ == Forma::Base64Linhas ? TamanhoBase64(arquivo->tamanho)
                                                : TamanhoBase64Continuo(arquivo->tamanho);
  }
}

std::uint64_t TCorpoArquivo::Tamanho() const {
  return tamanho_;
}

std::size_t TCorpoArquivo::Le(char* destino, std::size_t capacidade) {
  // A loop rather than a single refill, because a refill may be empty, such as an empty trailing
  // text.
  while (lido_ == pendente_.size()) {
    if (entrada_ && restante_ > 0)
      pendente_ = ProximoBloco();
    else if (!depoisEntregue_) {
      // Moved out once. The flag, not the emptiness of the text, marks that it was already handed
      // over.
      pendente_ = std::move(depois_);
      depoisEntregue_ = true;
    } else
      return 0;
    lido_ = 0;
  }
  const std::size_t n = std::min(capacidade, pendente_.size() - lido_);
  std::copy_n(pendente_.data() + lido_, n, destino);
  lido_ += n;
  return n;
}

std::string TCorpoArquivo::ProximoBloco() {
  // Full blocks of kBloco bytes with a shorter last one. Since kBloco is a multiple of 3 and of
  // whole lines, each block's Base64 joins to the next without padding or split lines.
  const auto quer = static_cast<std::size_t>(std::min<std::uint64_t>(kBloco, restante_));
  bytes_.resize(quer);
  std::size_t tem = 0;
  while (tem < quer) {
    const std::size_t n = entrada_->Le(bytes_.data() + tem, quer - tem);
    // Reading ends when the file gives no more bytes before the announced count, which stops the
    // upload.
    if (n == 0)
      throw std::runtime_error("O arquivo \"" + arquivo_->caminho + "\" ficou menor que os " +
                               std::to_string(arquivo_->tamanho) + " bytes anunciados no pedido.");
    tem += n;
  }
  restante_ -= quer;
  switch (forma_) {
    case Forma::Base64Linhas:
      return CodificaBase64(bytes_);
    case Forma::Base64:
      return CodificaBase64Continuo(bytes_);
    case Forma::Bytes:
      break;
  }
  return bytes_;
}

}  // namespace submissao
