// MD5 digests (RFC 1321).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plataforma {

// The system's library would not start an MD5 digest. The facts only; the
// caller words the message.
class EResumo : public std::runtime_error {
 public:
  EResumo(long codigo, std::string textoBiblioteca)
      : std::runtime_error("MD5: " + textoBiblioteca),
        codigo_(codigo),
        textoBiblioteca_(std::move(textoBiblioteca)) {}
  long Codigo() const { return codigo_; }  // OpenSSL's error code, or the NTSTATUS on Windows
  const std::string& TextoBiblioteca() const { return textoBiblioteca_; }

 private:
  long codigo_;
  std::string textoBiblioteca_;
};

// 32 upper-case hexadecimal digits.
std::string Md5Hex(std::string_view dados);
std::string Md5HexArquivo(const std::string& caminho);

// A digest taken as the bytes pass, for data that is never held whole.
class TMd5Continuo {
 public:
  TMd5Continuo();
  ~TMd5Continuo();
  TMd5Continuo(const TMd5Continuo&) = delete;
  TMd5Continuo& operator=(const TMd5Continuo&) = delete;

  void Acrescenta(std::string_view dados);
  // Ends the digest; afterwards it starts over.
  std::string Hex();

 private:
  struct Interno;
  std::unique_ptr<Interno> interno_;
};

}  // namespace plataforma
