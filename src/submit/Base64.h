// Base64 as XML Schema's base64Binary is written in the requests.
#pragma once

#include <string>
#include <string_view>

namespace submissao {

// Standard alphabet with "=" padding, in lines of 76 characters, each full line
// followed by CR LF; a shorter last line has no line break.
std::string CodificaBase64(std::string_view bytes);

}  // namespace submissao
