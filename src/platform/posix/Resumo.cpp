#include "platform/Resumo.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "platform/Arquivos.h"

namespace plataforma {
namespace {

struct Contexto {
  Contexto() : ctx(EVP_MD_CTX_new()) {
    if (!ctx || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1)
      throw std::runtime_error("MD5 indisponível.");
  }
  ~Contexto() { EVP_MD_CTX_free(ctx); }
  void Acrescenta(const void* p, std::size_t n) { EVP_DigestUpdate(ctx, p, n); }
  std::string Hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx, md, &n);
    static const char kDigitos[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned int i = 0; i < n; ++i) {
      hex += kDigitos[md[i] >> 4];
      hex += kDigitos[md[i] & 0xF];
    }
    return hex;
  }
  EVP_MD_CTX* ctx;
};

}  // namespace

std::string Md5Hex(std::string_view dados) {
  Contexto c;
  c.Acrescenta(dados.data(), dados.size());
  return c.Hex();
}

std::string Md5HexArquivo(const std::string& caminho) {
  Contexto c;
  LeEmBlocos(caminho, [&](std::string_view bloco) { c.Acrescenta(bloco.data(), bloco.size()); });
  return c.Hex();
}

}  // namespace plataforma
