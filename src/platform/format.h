#pragma once
#include <string>

namespace platform {

// en-US digit grouping: 50000 -> "50,000", -1234567 -> "-1,234,567"; fractions keep up to three
// digits ("1,234.5").
std::string formatGrouped(double value);

// Plain digits without grouping: 10000 -> "10000".
std::string formatPlain(double value);

}  // namespace platform
