/*
 * Decodes base64 and compares secrets, with CryptoAPI on Windows and OpenSSL elsewhere, chosen at
 * compile time. Both decoders first screen the text with SoAlfabeto, so the same characters are
 * refused on either platform.
 */
#include "sandbox/Cripto.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: wincrypt.h needs its types.
#include <wincrypt.h>
#else
#include <openssl/crypto.h>
#include <openssl/evp.h>
#endif

#include <memory>

namespace sandbox {

namespace {

// Only which characters occur is checked here, not where "=" stands.
bool SoAlfabeto(std::string_view texto) {
  for (char c : texto) {
    const bool alfabeto = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '+' || c == '/' || c == '=';
    if (!alfabeto && c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

}  // namespace

#ifdef _WIN32

std::optional<std::string> DecodificaBase64(std::string_view texto) {
  if (!SoAlfabeto(texto)) return std::nullopt;
  if (texto.empty()) return std::string();
  // CryptoAPI takes a last group cut short as if it were whole.
  std::size_t caracteres = 0;
  // White space is not counted: "QUJD\r\nRA==" has 8 characters and passes, while "QUJDRA=" has 7
  // and is refused.
  for (char c : texto) caracteres += c != ' ' && c != '\t' && c != '\r' && c != '\n';
  if (caracteres % 4 != 0) return std::nullopt;
  // CryptoAPI, which skips white space as the schema allows.
  DWORD n = 0;
  // The first call, with no buffer, only reports in n the size needed. The second fills the buffer
  // and sets n to the bytes written, which the resize keeps.
  if (!CryptStringToBinaryA(texto.data(), static_cast<DWORD>(texto.size()), CRYPT_STRING_BASE64, nullptr, &n,
                            nullptr, nullptr))
    return std::nullopt;
  std::string saida(n, '\0');
  if (!CryptStringToBinaryA(texto.data(), static_cast<DWORD>(texto.size()), CRYPT_STRING_BASE64,
                            reinterpret_cast<BYTE*>(saida.data()), &n, nullptr, nullptr))
    return std::nullopt;
  saida.resize(n);
  return saida;
}

bool IguaisSecreto(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Every byte is looked at: the time does not say where they differ.
  volatile unsigned char diferenca = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diferenca = diferenca | static_cast<unsigned char>(a[i] ^ b[i]);
  return diferenca == 0;
}

#else

std::optional<std::string> DecodificaBase64(std::string_view texto) {
  // OpenSSL would stop quietly at a "-" (a PEM boundary); only the alphabet and white space are allowed.
  if (!SoAlfabeto(texto)) return std::nullopt;
  std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> contexto(EVP_ENCODE_CTX_new(),
                                                                           EVP_ENCODE_CTX_free);
  if (!contexto) throw std::bad_alloc();
  EVP_DecodeInit(contexto.get());
  // Sized for at most 3 bytes from every 4 characters, plus a margin.
  std::string saida(texto.size() / 4 * 3 + 80, '\0');
  std::size_t escrito = 0;
  constexpr std::size_t kBloco = 1 << 20;
  // EVP_DecodeUpdate takes an int length, so the text goes in 1 MiB pieces. The context carries a
  // partial group from one piece to the next.
  for (std::size_t i = 0; i < texto.size(); i += kBloco) {
    const std::size_t n = std::min(kBloco, texto.size() - i);
    int produzido = 0;
    if (EVP_DecodeUpdate(contexto.get(), reinterpret_cast<unsigned char*>(saida.data() + escrito), &produzido,
                         reinterpret_cast<const unsigned char*>(texto.data() + i), static_cast<int>(n)) < 0)
      return std::nullopt;
    escrito += static_cast<std::size_t>(produzido);
  }
  int produzido = 0;
  if (EVP_DecodeFinal(contexto.get(), reinterpret_cast<unsigned char*>(saida.data() + escrito), &produzido) <
      0)
    return std::nullopt;
  escrito += static_cast<std::size_t>(produzido);
  saida.resize(escrito);
  return saida;
}

bool IguaisSecreto(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Empty inputs are equal without calling CRYPTO_memcmp.
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

#endif

}  // namespace sandbox
