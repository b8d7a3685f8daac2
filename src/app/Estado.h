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

// The step of the run that failed, named as the status file names it.
enum class TEtapa {
  Configuracao,  // the settings
  Trava,         // another run held the result file's or the folder's lock for the whole wait
  Entrada,       // reading the input file
  Pacote,        // writing the message, its temporaries and the archive
  Conexao,       // no connection to the service
  Envio,         // the request did not go out whole
  Resposta,      // the answer did not come whole or could not be read
  Servico,       // the service answered with a failure
};

std::string_view NomeEtapa(TEtapa etapa);
// The step of that name ("conexao", "envio", ...); none for another text.
std::optional<TEtapa> EtapaPorNome(std::string_view nome);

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
  std::optional<std::string> servico;   // "soap" or "rest", once the settings were read
  std::optional<std::string> endereco;  // the address called, once a call was made
  std::optional<std::string> operacao;  // the logical operation, the same on both back-ends
  std::optional<std::string> chamada;   // the last call made on the wire, such as "GetToken"
  std::optional<std::string> hash;      // the package's digest, once it was computed
  std::optional<TEtapa> etapa;          // the step that failed; none after a run that got its answer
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
