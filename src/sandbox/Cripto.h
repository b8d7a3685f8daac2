// The few cryptographic helpers the service needs beyond the platform's MD5.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

// XML Schema base64Binary as clients send it: the standard alphabet with "="
// padding, white space (line breaks above all) anywhere. Nothing when the text
// holds another character or does not decode.
std::optional<std::string> DecodificaBase64(std::string_view texto);

// Compares secrets in a time that does not depend on where they differ.
bool IguaisSecreto(std::string_view a, std::string_view b);

}  // namespace sandbox
