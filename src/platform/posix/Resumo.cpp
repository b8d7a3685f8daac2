/*
 * Running MD5 over OpenSSL's EVP interface: bytes are added in pieces, and Hex finishes the digest
 * and starts a new one, so one object can hash several inputs in turn.
 */
#include "platform/Resumo.h"

#include <openssl/err.h>
#include <openssl/evp.h>

namespace plataforma {
namespace {

// What OpenSSL left on this thread's error queue about the failed call.
[[noreturn]] void Falha(const char* chamada) {
  // Only the oldest queued error is reported; the rest of the queue is cleared so it cannot end up
  // in a later call's message.
  const unsigned long codigo = ERR_get_error();
  char texto[256] = "";
  if (codigo != 0) ERR_error_string_n(codigo, texto, sizeof texto);
  ERR_clear_error();
  throw EResumo(static_cast<long>(codigo), texto[0] ? std::string(chamada) + ": " + texto : chamada);
}

}  // namespace

struct TMd5Continuo::Interno {
  Interno() : ctx(EVP_MD_CTX_new()) {
    if (!ctx) Falha("EVP_MD_CTX_new");
    Inicia();
  }
  ~Interno() { EVP_MD_CTX_free(ctx); }
  void Inicia() {
    if (EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) Falha("EVP_DigestInit_ex");
  }
  EVP_MD_CTX* ctx;
};

TMd5Continuo::TMd5Continuo() : interno_(std::make_unique<Interno>()) {}
TMd5Continuo::~TMd5Continuo() = default;

void TMd5Continuo::Acrescenta(std::string_view dados) {
  if (!dados.empty()) EVP_DigestUpdate(interno_->ctx, dados.data(), dados.size());
}

std::string TMd5Continuo::Hex() {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(interno_->ctx, md, &n);
  // Started again right after finishing, so the next Acrescenta begins a new digest.
  interno_->Inicia();
  static const char kDigitos[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned int i = 0; i < n; ++i) {
    hex += kDigitos[md[i] >> 4];
    hex += kDigitos[md[i] & 0xF];
  }
  return hex;
}

}  // namespace plataforma
