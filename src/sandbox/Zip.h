// Reading the archive a submission carries, straight from memory.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

class ZipInvalido : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ZipMemoria {
 public:
  // The bytes must outlive the object. Throws ZipInvalido when they are not an archive.
  explicit ZipMemoria(std::string_view bytes);
  ~ZipMemoria();
  ZipMemoria(const ZipMemoria&) = delete;
  ZipMemoria& operator=(const ZipMemoria&) = delete;

  std::vector<std::string> Nomes() const;

  // The uncompressed content of an entry, checked against its CRC. Throws
  // ZipInvalido when it cannot be read or would exceed `limite` bytes (the
  // recorded size is not trusted).
  std::string Le(std::size_t indice, std::size_t limite) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sandbox
