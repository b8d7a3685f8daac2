// The agency's REST API ("API SNGPC v1") over the same accounts, checks and
// store as the SOAP service: tokens, the upload and the query.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "sandbox/Opcoes.h"
#include "sandbox/Servico.h"

namespace sandbox {

inline constexpr std::string_view kCaminhoToken = "/v1/Authentication/GetToken";
inline constexpr std::string_view kCaminhoEnvioRest = "/v1/FileXml/EnviarArquivoXmlSNGPC";
inline constexpr std::string_view kCaminhoConsultaRest = "/v1/FileXml/ConsultaDadosArquivoXml/";

struct TRespostaRest {
  int status = 200;
  std::string tipo = "application/json; charset=utf-8";
  std::string corpo;
  std::string resumo;    // a few words for the log, never a secret
  bool desafio = false;  // a 401 that asks for a Bearer token
};

// The text of a JSON string literal (white space around allowed); nothing otherwise.
std::optional<std::string> LeStringJson(std::string_view json);
// The members of a JSON object whose values are all strings or null (null
// members are left out); nothing when the text is anything else.
std::optional<std::map<std::string, std::string>> LeObjetoJson(std::string_view json);
// A JSON string literal of UTF-8 text.
std::string StringJson(std::string_view texto);

class TServicoRest {
 public:
  TServicoRest(const TOpcoes& opcoes, const TServico& servico);

  TRespostaRest Token(const std::string& tipoConteudo, const std::string& corpo);
  TRespostaRest Envia(const std::string& autorizacao, const std::string& tipoConteudo,
                      const std::string& corpo);
  TRespostaRest Consulta(const std::string& autorizacao, const std::string& email, const std::string& cnpj,
                         const std::string& hash);

 private:
  struct Emitido {
    const TConta* conta;
    std::chrono::steady_clock::time_point validoAte;
  };
  // The token's account, or the 401 to answer.
  const TConta* Portador(const std::string& autorizacao, TRespostaRest& recusa);

  const TOpcoes& opcoes_;
  const TServico& servico_;
  std::mutex trava_;
  std::map<std::string, Emitido> tokens_;
  unsigned long emitidos_ = 0;
};

}  // namespace sandbox
