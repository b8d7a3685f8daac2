/*
 * Computes MD5 digests through Windows CNG for TMd5Continuo. TContexto owns one algorithm provider
 * and one hash object. Its Acrescenta feeds bytes in, and its Hex finishes the hash and turns the
 * 16-byte digest into hexadecimal. TMd5Continuo holds an optional TContexto and drops it after
 * each Hex. It builds a fresh one on the next call, so one object can produce digest after digest.
 */
#include "platform/Resumo.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <optional>

#include "platform/windows/Largo.h"

namespace plataforma {
namespace {

class TContexto {
 public:
  // A constructor that throws runs no destructor, so Libera is called here to release a provider
  // that opened before CreateHash failed.
  TContexto() {
    NTSTATUS estado = BCryptOpenAlgorithmProvider(&algoritmo_, BCRYPT_MD5_ALGORITHM, nullptr, 0);
    if (estado >= 0) estado = BCryptCreateHash(algoritmo_, &hash_, nullptr, 0, nullptr, 0, 0);
    if (estado < 0) {
      Libera();
      const auto codigo = static_cast<unsigned long>(estado);
      throw EResumo(static_cast<long>(codigo), windows::TextoErro(codigo, L"ntdll.dll"));
    }
  }
  ~TContexto() { Libera(); }
  TContexto(const TContexto&) = delete;
  TContexto& operator=(const TContexto&) = delete;

  void Acrescenta(std::string_view bloco) {
    // BCryptHashData takes at most 4 GiB at a time.
    while (!bloco.empty()) {
      const ULONG n = bloco.size() > 0x40000000 ? 0x40000000 : static_cast<ULONG>(bloco.size());
      BCryptHashData(hash_, reinterpret_cast<PUCHAR>(const_cast<char*>(bloco.data())), n, 0);
      bloco.remove_prefix(n);
    }
  }

  // Upper case, high nibble first: a byte 0xA7 gives "A7", so the result is always 32 characters.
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
  // Nulling the handles makes a second call do nothing.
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

struct TMd5Continuo::Interno {
  // A finished BCrypt hash takes no more data: the next digest gets a new one when it starts.
  TContexto& Contexto() {
    if (!contexto) contexto.emplace();
    return *contexto;
  }
  std::optional<TContexto> contexto{std::in_place};
};

TMd5Continuo::TMd5Continuo() : interno_(std::make_unique<Interno>()) {}
TMd5Continuo::~TMd5Continuo() = default;

void TMd5Continuo::Acrescenta(std::string_view dados) {
  if (!dados.empty()) interno_->Contexto().Acrescenta(dados);
}

// With no data added since the last digest, this is the digest of empty input.
std::string TMd5Continuo::Hex() {
  std::string hex = interno_->Contexto().Hex();
  interno_->contexto.reset();
  return hex;
}

}  // namespace plataforma
