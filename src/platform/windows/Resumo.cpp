#include "platform/Resumo.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <stdexcept>

#include "platform/Arquivos.h"

namespace plataforma {
namespace {

class Contexto {
 public:
  Contexto() {
    if (BCryptOpenAlgorithmProvider(&algoritmo_, BCRYPT_MD5_ALGORITHM, nullptr, 0) < 0 ||
        BCryptCreateHash(algoritmo_, &hash_, nullptr, 0, nullptr, 0, 0) < 0) {
      Libera();
      throw std::runtime_error("MD5 indisponível.");
    }
  }
  ~Contexto() { Libera(); }
  Contexto(const Contexto&) = delete;
  Contexto& operator=(const Contexto&) = delete;

  void Acrescenta(std::string_view bloco) {
    // BCryptHashData takes at most 4 GiB at a time.
    while (!bloco.empty()) {
      const ULONG n = bloco.size() > 0x40000000 ? 0x40000000 : static_cast<ULONG>(bloco.size());
      BCryptHashData(hash_, reinterpret_cast<PUCHAR>(const_cast<char*>(bloco.data())), n, 0);
      bloco.remove_prefix(n);
    }
  }

  std::string Hex() {
    unsigned char md[16];
    BCryptFinishHash(hash_, md, sizeof md, 0);
    static const char kDigitos[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : md) {
      hex += kDigitos[b >> 4];
      hex += kDigitos[b & 0xF];
    }
    return hex;
  }

 private:
  void Libera() {
    if (hash_) BCryptDestroyHash(hash_);
    if (algoritmo_) BCryptCloseAlgorithmProvider(algoritmo_, 0);
    hash_ = nullptr;
    algoritmo_ = nullptr;
  }

  BCRYPT_ALG_HANDLE algoritmo_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

}  // namespace

std::string Md5Hex(std::string_view dados) {
  Contexto c;
  c.Acrescenta(dados);
  return c.Hex();
}

std::string Md5HexArquivo(const std::string& caminho) {
  Contexto c;
  LeEmBlocos(caminho, [&](std::string_view bloco) { c.Acrescenta(bloco); });
  return c.Hex();
}

}  // namespace plataforma
