// The sentence the result file shows for a failure.
#pragma once

#include <exception>
#include <string>

// File failures come from the platform as facts (what, which file, the system's
// text); they are worded here, the same on every system. Other failures carry
// their sentence already.
std::string DescreveFalha(const std::exception& e);
