// MD5 digests (RFC 1321).
#pragma once

#include <string>
#include <string_view>

namespace plataforma {

// 32 upper-case hexadecimal digits.
std::string Md5Hex(std::string_view dados);
std::string Md5HexArquivo(const std::string& caminho);

}  // namespace plataforma
