/*
 * Picks the stored form of a file to send for an Accept-Encoding header. chooseEncoding cuts the
 * header at commas, has qValue turn an item's parameters into thousandths, and compares brotli,
 * gzip and identity as whole numbers. siblingSuffix and encodingToken then turn the choice into a
 * file name ending and a header value. The parsing works on views into the caller's text and keeps
 * no state between calls.
 */
#include "accept_encoding.h"

#include <array>
#include <cctype>
#include <string>

namespace slots_server {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// "q=0.5" in thousandths; a malformed q-value counts as 0 (refused), the safe reading.
int qValue(std::string_view params) {
  // Without a q parameter a coding has full weight.
  int q = 1000;
  while (!params.empty()) {
    std::size_t semi = params.find(';');
    std::string_view p = trim(params.substr(0, semi));
    params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
    if (p.size() < 2 || (p[0] != 'q' && p[0] != 'Q') || p[1] != '=') continue;
    std::string_view v = trim(p.substr(2));
    // Five characters at most, as in "0.125", so frac never has more than three digits.
    if (v.empty() || v.size() > 5 || (v[0] != '0' && v[0] != '1')) return 0;
    int whole = v[0] - '0', frac = 0, digits = 0;
    if (v.size() > 1) {
      if (v[1] != '.') return 0;
      for (char c : v.substr(2)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        frac = frac * 10 + (c - '0');
        ++digits;
      }
    }
    while (digits++ < 3) frac *= 10;
    // The padding above makes "0.5" 500: frac goes from 5 to 50 to 500.
    q = whole * 1000 + frac;
    // "1.5" has a valid shape but gives 1500, so it is refused here.
    if (q > 1000) return 0;
  }
  return q;
}

}  // namespace

std::string_view siblingSuffix(Encoding e) {
  return e == Encoding::Brotli ? ".br" : e == Encoding::Gzip ? ".gz" : "";
}

std::string_view encodingToken(Encoding e) {
  return e == Encoding::Brotli ? "br" : e == Encoding::Gzip ? "gzip" : "";
}

Encoding chooseEncoding(std::string_view header, bool haveBrotli, bool haveGzip) {
  // q-values of br, gzip, identity; -1 while not named.
  std::array<int, 3> q{-1, -1, -1};
  int star = -1;
  while (!header.empty()) {
    std::size_t comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    std::size_t semi = item.find(';');
    std::string_view coding = trim(item.substr(0, semi));
    int v = semi == std::string_view::npos ? 1000 : qValue(item.substr(semi + 1));
    if (equalsNoCase(coding, "br")) q[0] = v;
    else if (equalsNoCase(coding, "gzip") || equalsNoCase(coding, "x-gzip")) q[1] = v;
    else if (equalsNoCase(coding, "identity")) q[2] = v;
    else if (coding == "*") star = v;
  }
  // A coding's own entry goes before "*": "br;q=0.5, *;q=0.8" gives br 500 and gz 800, so gzip
  // wins if both files exist.
  int br = q[0] >= 0 ? q[0] : star >= 0 ? star : 0;
  int gz = q[1] >= 0 ? q[1] : star >= 0 ? star : 0;
  // Identity is acceptable unless refused by name or by a "*" that refuses what is not named.
  int id = q[2] >= 0 ? q[2] : star == 0 ? 0 : 1;
  if (!haveBrotli) br = 0;
  if (!haveGzip) gz = 0;
  // Identity that is not named weighs only 1, so even "gzip;q=0.001" beats it.
  if (br > 0 && br >= gz && br >= id) return Encoding::Brotli;
  if (gz > 0 && gz >= id) return Encoding::Gzip;
  return Encoding::Identity;
}

}  // namespace slots_server
