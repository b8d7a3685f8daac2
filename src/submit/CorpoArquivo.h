// A request body that carries a file between two texts: the file is read one
// block at a time while the request goes out, so it is never held whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Arquivos.h"
#include "platform/Http.h"
#include "submit/Chamada.h"

namespace submissao {

class TCorpoArquivo final : public plataforma::TCorpoPedido {
 public:
  enum class Forma {
    Bytes,         // as they are
    Base64Linhas,  // Base64 in lines, as the SOAP requests write it
    Base64,        // Base64 in one piece, as JSON writes bytes
  };

  // Without a file, the body is the two texts.
  TCorpoArquivo(std::string antes, const TArquivoEnviado* arquivo, Forma forma, std::string depois);

  std::uint64_t Tamanho() const override;
  std::size_t Le(char* destino, std::size_t capacidade) override;

 private:
  std::string ProximoBloco();

  std::optional<TArquivoEnviado> arquivo_;
  Forma forma_;
  std::string depois_;
  std::uint64_t tamanho_;
  std::optional<plataforma::TArquivoEntrada> entrada_;
  std::uint64_t restante_ = 0;
  std::string bytes_;
  std::string pendente_;
  std::size_t lido_ = 0;
  bool depoisEntregue_ = false;
};

}  // namespace submissao
