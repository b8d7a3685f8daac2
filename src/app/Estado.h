// The status record of a run: what an ERP needs to know without reading the
// Portuguese of the result file, written as JSON beside it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "translate/Observador.h"

namespace aplicacao {

struct TLinhaIgnorada {
  long linha;
  std::string tipo;  // the line's first two characters, as the file holds them (Windows-1252)
};

struct TEstadoExecucao {
  std::string versao;
  std::string inicio, fim;  // ISO 8601 with the offset from UTC
  std::string arquivoEntrada;
  std::string arquivoRetorno;
  std::optional<std::string> ambiente;  // the environment flag, once a header or query record gave it
  std::optional<std::string> endereco;  // the address called, once a call was made
  std::optional<std::string> operacao;
  std::optional<std::string> hash;   // the package's digest, once it was computed
  std::optional<std::string> etapa;  // the step that failed; none after a run that got its answer
  bool pedidoEnviado = false;
  std::optional<int> statusHttp;
  std::string resposta;  // UTF-8, as the result file's answer line holds it
  std::vector<TLinhaIgnorada> linhasIgnoradas;
  long totalLinhasIgnoradas = 0;
};

// Collects the lines the translation skipped, the first thousand of them.
class TColetaIgnoradas : public traducao::TObservador {
 public:
  static constexpr std::size_t kMaximo = 1000;
  explicit TColetaIgnoradas(TEstadoExecucao& estado) : estado_(estado) {}
  void LinhaIgnorada(long linha, std::string_view tipo) override;

 private:
  TEstadoExecucao& estado_;
};

// The record as a UTF-8 JSON object. Texts that are not valid UTF-8 (a path
// given in another encoding) have the offending bytes replaced by U+FFFD.
std::string EstadoComoJson(const TEstadoExecucao& estado);

}  // namespace aplicacao
