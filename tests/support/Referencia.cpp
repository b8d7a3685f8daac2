/*
 * Checks the program's output against code it does not use itself. Base64 and MD5 come from
 * CryptoAPI on Windows and from OpenSSL elsewhere, and raw deflate sizes come from zlib. ZIP
 * archives are read in two ways: LeZip goes through libzip and fails as a whole if any entry
 * cannot be read, while LeZipDeUmaEntrada parses the local header, end record and central header
 * by hand so the two copies of the fields can be compared. Both MD5 paths share the Hex helper.
 */
#include "support/Referencia.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
// windows.h first: wincrypt.h needs its types.
#include <wincrypt.h>
#else
#include <openssl/evp.h>
#endif

namespace apoio {
namespace {

// Each byte becomes two upper-case digits, high nibble first; for example 0x3F gives "3F".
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
  // Empty text gives empty bytes without calling the API.
  if (texto.empty()) return std::string();
  // The first call, with a null buffer, only sets n to the size needed. The second call fills the
  // buffer and sets n to the count actually written, which the resize keeps.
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
  // If the context or the hash cannot be created, md stays zero-filled and n stays 16, so the
  // result is 32 zero digits.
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
  // Four Base64 characters decode to at most three bytes; for example, 8 characters reserve 6.
  // EVP_DecodeBlock returns a negative count on invalid input.
  std::string bytes(texto.size() / 4 * 3, '\0');
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                      reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock keeps the padding's zero bytes.
  std::size_t enchimento = 0;
  // Counts the trailing '=' signs. A final block ending in one '=' is reported as 3 bytes and
  // trimmed to 2.
  for (std::size_t i = texto.size(); i > 0 && texto[i - 1] == '='; --i) ++enchimento;
  bytes.resize(static_cast<std::size_t>(n) - enchimento);
  return bytes;
}

std::string Md5Referencia(std::string_view dados) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  // EVP_Digest sets n to the digest length, 16 for MD5, so Hex sees exactly the digest.
  EVP_Digest(dados.data(), dados.size(), md, &n, EVP_md5(), nullptr);
  return Hex(md, n);
}

#endif

}  // namespace apoio

namespace apoio {

std::size_t DeflateNivel6(std::string_view dados) {
  z_stream zs{};
  // Window bits of -15 give a raw stream with no zlib header or checksum. Memory level 8 and the
  // default strategy are zlib's usual settings, so the size matches a plain level-6 deflate.
  deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound leaves enough room for one Z_FINISH call to finish, which the EXPECT_EQ checks.
  std::string saida(deflateBound(&zs, static_cast<uLong>(dados.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  zs.avail_in = static_cast<uInt>(dados.size());
  zs.next_out = reinterpret_cast<Bytef*>(saida.data());
  zs.avail_out = static_cast<uInt>(saida.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  // total_out is read before deflateEnd frees the stream's state.
  const std::size_t n = zs.total_out;
  deflateEnd(&zs);
  return n;
}

}  // namespace apoio

namespace apoio {

std::optional<std::string> DecodificaBase64EmLinhas(std::string texto) {
  // CR and LF are removed anywhere in the text, not only at line ends.
  std::erase(texto, '\r');
  std::erase(texto, '\n');
  return DecodificaBase64(texto);
}

std::optional<std::vector<EntradaZip>> LeZip(const std::string& bytes) {
  zip_error_t erro;
  zip_error_init(&erro);
  // With flag 0 libzip does not free the buffer, so `bytes` must outlive the archive, which ends
  // at zip_discard below.
  zip_source_t* fonte = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &erro);
  zip_t* z = fonte ? zip_open_from_source(fonte, ZIP_RDONLY | ZIP_CHECKCONS, &erro) : nullptr;
  zip_error_fini(&erro);
  if (!z) {
    // When opening fails, the source is still owned here. On success the archive owns it and
    // zip_discard releases both.
    if (fonte) zip_source_free(fonte);
    return std::nullopt;
  }
  // Starts as an empty list. Any failed entry resets it, which also ends the loop, so the result
  // is all entries or nothing.
  std::optional<std::vector<EntradaZip>> entradas{std::in_place};
  for (zip_int64_t i = 0; entradas && i < zip_get_num_entries(z, 0); ++i) {
    const auto indice = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    // A failed stat leaves f null, so the entry counts as unread.
    zip_file_t* f = zip_stat_index(z, indice, 0, &st) == 0 ? zip_fopen_index(z, indice, 0) : nullptr;
    EntradaZip e{st.name ? st.name : "", st.comp_method, st.comp_size, std::string(st.size, '\0')};
    // Empty entries skip zip_fread; any other entry must yield exactly st.size bytes.
    const bool lida =
        f && (st.size == 0 || zip_fread(f, e.conteudo.data(), st.size) == static_cast<zip_int64_t>(st.size));
    // The CRC is checked when the entry is closed after being read whole.
    const bool fechada = f && zip_fclose(f) == 0;
    if (lida && fechada)
      entradas->push_back(std::move(e));
    else
      entradas.reset();
  }
  zip_discard(z);
  return entradas;
}

namespace {

// Reads little-endian, last byte first; for example, the bytes 50 4B 03 04 give 0x04034b50.
std::uint32_t Le(std::string_view b, std::size_t em, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(b[em + static_cast<std::size_t>(i)]);
  return v;
}

// The fields from the general-purpose bits to the uncompressed size, laid out
// alike in both headers from `em`.
CamposZip Campos(std::string_view b, std::size_t em) {
  // From `em`: flags, method, time and date at 2 bytes each, then CRC, compressed size and
  // uncompressed size at 4 bytes each, 20 bytes in all.
  return {static_cast<std::uint16_t>(Le(b, em, 2)),
          static_cast<std::uint16_t>(Le(b, em + 2, 2)),
          static_cast<std::uint16_t>(Le(b, em + 4, 2)),
          static_cast<std::uint16_t>(Le(b, em + 6, 2)),
          Le(b, em + 8, 4),
          Le(b, em + 12, 4),
          Le(b, em + 16, 4)};
}

}  // namespace

std::optional<ZipDeUmaEntrada> LeZipDeUmaEntrada(std::string_view b) {
  // The fixed sizes of the local header, central header and end record. Anything shorter than
  // their sum, 98 bytes, cannot hold one entry.
  constexpr std::size_t kLocal = 30, kCentral = 46, kFim = 22;
  if (b.size() < kLocal + kCentral + kFim || Le(b, 0, 4) != 0x04034b50) return std::nullopt;
  // Taking the last 22 bytes as the end record means an archive with a comment fails the signature
  // check that follows.
  const std::size_t fim = b.size() - kFim;  // no archive comment
  // Offset 10 of the end record holds the total number of entries, which must be 1.
  if (Le(b, fim, 4) != 0x06054b50 || Le(b, fim + 10, 2) != 1) return std::nullopt;
  ZipDeUmaEntrada z;
  // Local fields start after the signature and the version needed. In the central header they
  // start at offset 8, past the signature and both version fields.
  z.local = Campos(b, 6);
  // Data ends after the 30-byte header, the name (length at offset 26), the extra field (length at
  // 28) and the compressed bytes. For example, name 9, extra 0 and compressed size 100 give 139.
  z.fimDados = kLocal + Le(b, 26, 2) + Le(b, 28, 2) + std::uint64_t{z.local.compactado};
  z.inicioDiretorio = Le(b, fim + 16, 4);
  // The central header must fit before the end record and start with its own signature.
  if (z.inicioDiretorio + kCentral > fim || Le(b, z.inicioDiretorio, 4) != 0x02014b50) return std::nullopt;
  z.central = Campos(b, z.inicioDiretorio + 8);
  return z;
}

}  // namespace apoio
