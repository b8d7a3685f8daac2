#include "support/Referencia.h"

#include <gtest/gtest.h>
#include <zlib.h>

#ifdef _WIN32
#include <windows.h>
// windows.h first: wincrypt.h needs its types.
#include <wincrypt.h>
#else
#include <openssl/evp.h>
#endif

namespace apoio {
namespace {

std::string Hex(const unsigned char* md, std::size_t n) {
  std::string hex;
  for (std::size_t i = 0; i < n; ++i) {
    hex += "0123456789ABCDEF"[md[i] >> 4];
    hex += "0123456789ABCDEF"[md[i] & 0xF];
  }
  return hex;
}

}  // namespace

#ifdef _WIN32

// The old CryptoAPI, not the BCrypt the program uses.
std::optional<std::string> DecodificaBase64(std::string_view texto) {
  if (texto.empty()) return std::string();
  DWORD n = 0;
  if (!CryptStringToBinaryA(texto.data(), static_cast<DWORD>(texto.size()), CRYPT_STRING_BASE64, nullptr, &n,
                            nullptr, nullptr))
    return std::nullopt;
  std::string bytes(n, '\0');
  if (!CryptStringToBinaryA(texto.data(), static_cast<DWORD>(texto.size()), CRYPT_STRING_BASE64,
                            reinterpret_cast<BYTE*>(bytes.data()), &n, nullptr, nullptr))
    return std::nullopt;
  bytes.resize(n);
  return bytes;
}

std::string Md5Referencia(std::string_view dados) {
  HCRYPTPROV provedor = 0;
  HCRYPTHASH hash = 0;
  unsigned char md[16] = {};
  DWORD n = sizeof md;
  if (CryptAcquireContextW(&provedor, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
    if (CryptCreateHash(provedor, CALG_MD5, 0, 0, &hash)) {
      CryptHashData(hash, reinterpret_cast<const BYTE*>(dados.data()), static_cast<DWORD>(dados.size()), 0);
      CryptGetHashParam(hash, HP_HASHVAL, md, &n, 0);
      CryptDestroyHash(hash);
    }
    CryptReleaseContext(provedor, 0);
  }
  return Hex(md, n);
}

#else

std::optional<std::string> DecodificaBase64(std::string_view texto) {
  std::string bytes(texto.size() / 4 * 3, '\0');
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                      reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock keeps the padding's zero bytes.
  std::size_t enchimento = 0;
  for (std::size_t i = texto.size(); i > 0 && texto[i - 1] == '='; --i) ++enchimento;
  bytes.resize(static_cast<std::size_t>(n) - enchimento);
  return bytes;
}

std::string Md5Referencia(std::string_view dados) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(dados.data(), dados.size(), md, &n, EVP_md5(), nullptr);
  return Hex(md, n);
}

#endif

}  // namespace apoio

namespace apoio {

std::size_t DeflateNivel6(std::string_view dados) {
  z_stream zs{};
  deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string saida(deflateBound(&zs, static_cast<uLong>(dados.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  zs.avail_in = static_cast<uInt>(dados.size());
  zs.next_out = reinterpret_cast<Bytef*>(saida.data());
  zs.avail_out = static_cast<uInt>(saida.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  const std::size_t n = zs.total_out;
  deflateEnd(&zs);
  return n;
}

}  // namespace apoio
