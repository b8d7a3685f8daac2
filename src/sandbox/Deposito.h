// The received submissions, one folder per digest under the data folder.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

// What the service knows about one submission, in the terms of the agency's
// ct_Retorno type plus who sent it.
struct TRegistro {
  std::string hash;   // 32 upper-case hexadecimal digits
  std::string email;  // of the sending account
  std::string cnpj;   // cnpjEmissor of the message; empty when it could not be read
  std::string dataInicio;
  std::string dataFim;
  std::string recebidoEm;  // local time, "YYYY-MM-DD HH:MM:SS"
  bool validado = false;
  std::vector<std::string> mensagens;
};

class TDeposito {
 public:
  // Creates the folder when missing; throws std::filesystem::filesystem_error.
  explicit TDeposito(std::filesystem::path pasta);

  // Stores archive (none when empty: the message came by itself), message and
  // record under the digest, replacing an earlier
  // rejected submission of the same digest. An accepted one is never replaced:
  // it is returned and nothing is written.
  std::optional<TRegistro> Guarda(const TRegistro& registro, std::string_view arquivo,
                                  std::string_view mensagem);

  // Nothing when no submission has that digest (or the text is not one).
  std::optional<TRegistro> Busca(std::string_view hash) const;

 private:
  std::optional<TRegistro> LeRegistro(const std::filesystem::path& pasta) const;

  std::filesystem::path pasta_;
  mutable std::mutex trava_;
};

// 32 hexadecimal digits, in upper case; nothing when the text is not a digest.
std::optional<std::string> HashNormalizado(std::string_view texto);

}  // namespace sandbox
