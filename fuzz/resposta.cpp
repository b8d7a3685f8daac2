// Any answer of the service (status, content type, body) ends in a result text
// or in a failure with a message, never in a crash, a hang or another exception.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "submit/sngpc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  static constexpr int kStatus[] = {200, 500, 404, 302, 100, 204, 503, 299, 300, 999};
  static constexpr const char* kTipos[] = {
      "text/xml; charset=utf-8", "text/html", "TEXT/PLAIN", "", "text/xml", "application/soap+xml"};
  if (tamanho < 2) return 0;
  const int status = kStatus[dados[0] % std::size(kStatus)];
  const std::string tipo = kTipos[dados[1] % std::size(kTipos)];
  const std::string_view corpo(reinterpret_cast<const char*>(dados + 2), tamanho - 2);
  try {
    submissao::LeRespostaSNGPC(status, "Status", tipo, corpo, "http://servico");
  } catch (const std::runtime_error&) {
  }
  return 0;
}
