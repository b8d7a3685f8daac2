// MD5 digests (RFC 1321).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace plataforma {

// 32 upper-case hexadecimal digits.
std::string Md5Hex(std::string_view dados);
std::string Md5HexArquivo(const std::string& caminho);

// A digest taken as the bytes pass, for data that is never held whole.
class Md5Continuo {
 public:
  Md5Continuo();
  ~Md5Continuo();
  Md5Continuo(const Md5Continuo&) = delete;
  Md5Continuo& operator=(const Md5Continuo&) = delete;

  void Acrescenta(std::string_view dados);
  // Ends the digest; afterwards it starts over.
  std::string Hex();

 private:
  struct Estado;
  std::unique_ptr<Estado> estado_;
};

}  // namespace plataforma
