// The sentence the result file shows for a failure.
#pragma once

#include <exception>
#include <string>

namespace aplicacao {

// The platform's failures come as facts (what, on what, the system's or the
// library's text); they are worded here, or by the layer that owns the case,
// the same on every system. Other failures carry their sentence already.
std::string DescreveFalha(const std::exception& e);

}  // namespace aplicacao
