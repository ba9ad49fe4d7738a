#include "platform/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
// Rounds to three decimals and splits into a whole-number text and a fraction text.
void split(double value, std::string& whole, std::string& frac, bool& negative) {
  char buf[64];
  // From 2^40 on a thousandth is near the last bits of a double, and scaling by 1000 would move
  // the whole part; such values are shown as whole numbers.
  if (std::fabs(value) >= 1099511627776.0) {
    negative = value < 0;
    std::snprintf(buf, sizeof buf, "%.0f", std::fabs(std::round(value)));
    whole = buf;
    frac.clear();
    return;
  }
  double r = std::round(value * 1000.0) / 1000.0;
  negative = r < 0;
  r = std::fabs(r);
  double w = std::floor(r);
  std::snprintf(buf, sizeof buf, "%.0f", w);
  whole = buf;
  long f = std::lround((r - w) * 1000.0);
  frac.clear();
  if (f > 0) {
    std::snprintf(buf, sizeof buf, "%03ld", f);
    frac = buf;
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
  }
}
}  // namespace

std::string formatGrouped(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-∞" : "∞");
  std::string whole, frac;
  bool negative;
  split(value, whole, frac, negative);
  std::string out;
  int n = static_cast<int>(whole.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += whole[static_cast<size_t>(i)];
  }
  if (!frac.empty()) out += "." + frac;
  return (negative && out != "0") ? "-" + out : out;
}

std::string formatPlain(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
  if (value == std::floor(value) && std::fabs(value) < 1e21) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", value);
    return buf;
  }
  char buf[40];
  for (int prec = 1; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  return buf;
}

}  // namespace platform
