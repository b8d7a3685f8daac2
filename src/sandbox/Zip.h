// Reading the archive a submission carries, straight from memory.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

class EZipInvalido : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TZipMemoria {
 public:
  // The bytes must outlive the object. Throws EZipInvalido when they are not an archive.
  explicit TZipMemoria(std::string_view bytes);
  ~TZipMemoria();
  TZipMemoria(const TZipMemoria&) = delete;
  TZipMemoria& operator=(const TZipMemoria&) = delete;

  std::vector<std::string> Nomes() const;

  // The uncompressed content of an entry, checked against its CRC. Throws
  // EZipInvalido when it cannot be read or would exceed `limite` bytes (the
  // recorded size is not trusted).
  std::string Le(std::size_t indice, std::size_t limite) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sandbox
