#include "platform/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
// "%.0f" of a whole number, without printf where it fits a 64-bit integer (credits are whole
// numbers and are formatted several times a spin).
std::string wholeText(double w) {
  if (std::fabs(w) < 9e15 && !(w == 0 && std::signbit(w))) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(w));
    return std::string(buf, end);
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", w);
  return buf;
}

// Rounds to three decimals and splits into a whole-number text and a fraction text.
void split(double value, std::string& whole, std::string& frac, bool& negative) {
  // From 2^40 on a thousandth is near the last bits of a double, and scaling by 1000 would move
  // the whole part; such values are shown as whole numbers.
  if (std::fabs(value) >= 1099511627776.0) {
    negative = value < 0;
    whole = wholeText(std::fabs(std::round(value)));
    frac.clear();
    return;
  }
  double r = std::round(value * 1000.0) / 1000.0;
  negative = r < 0;
  r = std::fabs(r);
  double w = std::floor(r);
  whole = wholeText(w);
  long f = std::lround((r - w) * 1000.0);
  frac.clear();
  if (f > 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%03ld", f);
    frac = buf;
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
  }
}
}  // namespace

std::string formatGrouped(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-∞" : "∞");
  if (value == std::floor(value) && std::fabs(value) < 9e15) {
    // A whole number (every credit count, on every step of a count-up), grouped straight from
    // its digits: the text the general case below gives it.
    char digits[24];
    auto [end, ec] =
        std::to_chars(digits, digits + sizeof digits, static_cast<long long>(std::fabs(value)));
    const auto n = static_cast<size_t>(end - digits);
    char out[40];
    size_t k = 0;
    if (value < 0) out[k++] = '-';
    for (size_t i = 0; i < n; ++i) {
      if (i > 0 && (n - i) % 3 == 0) out[k++] = ',';
      out[k++] = digits[i];
    }
    return std::string(out, k);
  }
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
  if (!std::isfinite(value))
    return std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
  if (value == std::floor(value) && std::fabs(value) < 1e21) return wholeText(value);
  // Whole eighths below 2^40 (the reels' half stops): exact in three decimals at most, and each
  // text with a digit fewer is another double there, so the exact text is also the shortest.
  if (const double eighths = value * 8;
      eighths == std::floor(eighths) && std::fabs(value) < 1099511627776.0) {
    static constexpr const char* fractions[] = {"",   ".125", ".25", ".375",
                                                ".5", ".625", ".75", ".875"};
    const auto e = static_cast<long long>(std::fabs(eighths));
    std::string out = value < 0 ? "-" : "";
    out += wholeText(static_cast<double>(e / 8));
    out += fractions[e % 8];
    return out;
  }
  char buf[40];
  for (int prec = 1; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  return buf;
}

}  // namespace platform
