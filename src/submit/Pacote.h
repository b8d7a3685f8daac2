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
  std::string caminho;        // the run's own archive: what is sent, whatever another run publishes
  std::string mensagem;       // the message the archive holds
  std::uint64_t tamanho = 0;  // the archive's size in bytes
  std::string hash;           // MD5 of exactly those bytes, 32 upper-case hexadecimal digits
};

// MD5 of the file's whole content as 32 upper-case hexadecimal digits.
std::string CalculaHashArquivo(const std::string& caminho);

// Removes the temporary files that a run killed while packaging, publishing
// or sending left behind: those of "envio.xml" and "envio.zip" and of the
// message's copy for segundoArgumento, whose process no longer runs.
void LimpaTemporariosAntigos(const std::string& segundoArgumento);

// Takes the message's bytes as the translation writes them: they go to a
// message and an archive, compressed beside the translation, under names of
// this run. Those files stay the run's own until it is destroyed, so the run
// sends exactly what it packaged while other runs in the folder publish theirs;
// Publica puts copies of both in place as "envio.xml" and "envio.zip".
// Destroyed before Publica (a failed translation), it leaves the previous
// run's files untouched; destroyed at all, it removes every file of its own.
class TEmpacotador final : public traducao::TDestinoMensagem {
 public:
  explicit TEmpacotador(const std::string& segundoArgumento);
  ~TEmpacotador() override;
  TEmpacotador(const TEmpacotador&) = delete;
  TEmpacotador& operator=(const TEmpacotador&) = delete;

  void Escreve(std::string_view bytes) override;

  // Once the message is concluded: finishes the archive, its entry dated
  // `dataReferencia` (the message's own day, so that the same message always
  // makes the same archive and digest), puts the copy named
  // segundoArgumento + ".XML" in place when one is given, and prepares the
  // copies Publica moves. The package names the run's own files.
  TPacote Conclui(std::optional<std::chrono::year_month_day> dataReferencia);

  // After Conclui, under the caller's folder lock (runs in one folder publish
  // one at a time): "envio.xml" and "envio.zip" become this run's, both or
  // neither. The previous "envio.xml" is moved aside first, so a run killed
  // at any point leaves no message beside another run's archive; on a failure
  // it is put back and this run's archive removed.
  void Publica();

 private:
  struct Interno;
  std::unique_ptr<Interno> interno_;
};

}  // namespace submissao
