// The password never reaches a file the run writes.
#pragma once

#include <string>
#include <string_view>

namespace aplicacao {

constexpr std::string_view kMascara = "***";

// `texto` with every occurrence of `segredo` replaced by "***": as it stands, and
// in the escaped forms the requests carry it in (XML text, a JSON string), so
// that a service echoing a request shows none of them. An empty secret changes
// nothing.
std::string SemSegredo(std::string texto, std::string_view segredo);

}  // namespace aplicacao
