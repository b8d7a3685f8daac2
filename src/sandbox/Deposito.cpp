/*
 * Keeps each submission in its own folder named by its digest, holding the archive, the message
 * and a key=value record. Guarda writes every file through a temporary and a replace, with the
 * record last. Guarda and Busca both hold trava_ while they touch a folder, so a lookup never runs
 * in the middle of a store.
 */
#include "sandbox/Deposito.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/Arquivos.h"

namespace sandbox {

namespace {

constexpr const char* kRegistro = "registro.txt";

// One value per line: line breaks inside a value would start a new key.
std::string UmaLinha(std::string valor) {
  for (char& c : valor)
    if (c == '\r' || c == '\n') c = ' ';
  return valor;
}

// The destination is replaced only after the temporary "<name>.tmp" has been fully written and
// closed.
void GravaSubstituindo(const std::filesystem::path& destino, std::string_view bytes) {
  const std::string temporario = destino.string() + ".tmp";
  plataforma::TArquivoSaida saida(temporario);
  saida.Escreve(bytes);
  saida.Fecha();
  plataforma::SubstituiArquivo(temporario, destino.string());
}

}  // namespace

// Exactly 32 characters, each a hex digit of either case: "0a1b..." comes back as "0A1B...", while
// 31 or 33 characters give nothing.
std::optional<std::string> HashNormalizado(std::string_view texto) {
  if (texto.size() != 32) return std::nullopt;
  std::string h;
  for (char c : texto) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    h += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return h;
}

TDeposito::TDeposito(std::filesystem::path pasta) : pasta_(std::move(pasta)) {
  std::filesystem::create_directories(pasta_);
}

std::optional<TRegistro> TDeposito::Guarda(const TRegistro& r, std::string_view arquivo,
                                           std::string_view mensagem) {
  std::lock_guard trava(trava_);
  // The folder is named by r.hash as given, so it must already be in the form HashNormalizado
  // returns for Busca to find it.
  const auto pasta = pasta_ / r.hash;
  if (auto anterior = LeRegistro(pasta); anterior && anterior->validado) return anterior;
  std::filesystem::create_directories(pasta);
  std::error_code ec;
  // A rejected submission may have had no message; none of it must survive.
  std::filesystem::remove(pasta / "envio.xml", ec);
  std::filesystem::remove(pasta / "envio.zip", ec);
  if (!arquivo.empty()) GravaSubstituindo(pasta / "envio.zip", arquivo);
  if (!mensagem.empty()) GravaSubstituindo(pasta / "envio.xml", mensagem);
  std::ostringstream s;
  s << "hash=" << r.hash << "\nemail=" << UmaLinha(r.email) << "\ncnpj=" << UmaLinha(r.cnpj)
    << "\ndataInicio=" << UmaLinha(r.dataInicio) << "\ndataFim=" << UmaLinha(r.dataFim)
    << "\nrecebidoEm=" << r.recebidoEm << "\nvalidado=" << (r.validado ? "S" : "N") << "\n";
  // One line per message, in order; LeRegistro collects them back into the vector.
  for (const auto& m : r.mensagens) s << "mensagem=" << UmaLinha(m) << "\n";
  // Written last: a folder without its record is a submission that never finished.
  GravaSubstituindo(pasta / kRegistro, s.str());
  // Nothing means the submission was stored.
  return std::nullopt;
}

std::optional<TRegistro> TDeposito::Busca(std::string_view hash) const {
  const auto h = HashNormalizado(hash);
  if (!h) return std::nullopt;
  std::lock_guard trava(trava_);
  return LeRegistro(pasta_ / *h);
}

// Each line splits at its first "=", so a value may itself hold "=". Lines without one and unknown
// keys are skipped. A repeated key keeps its last value, except mensagem, which appends. validado
// is true only for "S". Both callers hold trava_.
std::optional<TRegistro> TDeposito::LeRegistro(const std::filesystem::path& pasta) const {
  std::ifstream f(pasta / kRegistro, std::ios::binary);
  if (!f) return std::nullopt;
  TRegistro r;
  std::string linha;
  while (std::getline(f, linha)) {
    const auto igual = linha.find('=');
    if (igual == std::string::npos) continue;
    const std::string chave = linha.substr(0, igual);
    std::string valor = linha.substr(igual + 1);
    if (chave == "hash")
      r.hash = std::move(valor);
    else if (chave == "email")
      r.email = std::move(valor);
    else if (chave == "cnpj")
      r.cnpj = std::move(valor);
    else if (chave == "dataInicio")
      r.dataInicio = std::move(valor);
    else if (chave == "dataFim")
      r.dataFim = std::move(valor);
    else if (chave == "recebidoEm")
      r.recebidoEm = std::move(valor);
    else if (chave == "validado")
      r.validado = valor == "S";
    else if (chave == "mensagem")
      r.mensagens.push_back(std::move(valor));
  }
  return r;
}

}  // namespace sandbox
