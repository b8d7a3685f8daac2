// The submission package: the message saved, zipped and digested while it is
// being written.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "translate/Mensagem.h"

namespace submissao {

struct TPacote {
  std::string caminho;        // "envio.zip"
  std::string mensagem;       // the message the archive holds
  std::uint64_t tamanho = 0;  // its size in bytes
  std::string hash;           // MD5 of exactly those bytes, 32 upper-case hexadecimal digits
};

// MD5 of the file's whole content as 32 upper-case hexadecimal digits.
std::string CalculaHashArquivo(const std::string& caminho);

// Removes the temporary files that a run killed while packaging left behind:
// those of "envio.xml" and "envio.zip" and of the message's copy for
// segundoArgumento, whose process no longer runs.
void LimpaTemporariosAntigos(const std::string& segundoArgumento);

// Takes the message's bytes as the translation writes them: they go to
// "envio.xml" and to "envio.zip", compressed beside the translation, both
// under names of this run until Conclui moves them into place. Destroyed
// without Conclui (a failed translation), it removes its files and leaves
// those of the previous run untouched.
class TEmpacotador final : public traducao::TDestinoMensagem {
 public:
  explicit TEmpacotador(const std::string& segundoArgumento);
  ~TEmpacotador() override;
  TEmpacotador(const TEmpacotador&) = delete;
  TEmpacotador& operator=(const TEmpacotador&) = delete;

  void Escreve(std::string_view bytes) override;

  // Once the message is concluded: finishes the archive, its entry dated
  // `dataReferencia` (the message's own day, so that the same message always
  // makes the same archive and digest), writes the copy named
  // segundoArgumento + ".XML" when one is given, and moves every file to its
  // name, the archive first.
  TPacote Conclui(std::optional<std::chrono::year_month_day> dataReferencia);

 private:
  struct Estado;
  std::unique_ptr<Estado> estado_;
};

}  // namespace submissao
