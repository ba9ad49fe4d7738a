// Prints what the JSON reader answers for the shared cases, and a digest of its answers for many
// doubles as the game writes them and for long decimal texts that each C library must round
// alike (one digest a thousand answers: the web build's output is slow byte by byte). Built
// natively and with Emscripten by scripts/json-agreement.sh, which compares the two outputs.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "../json_cases.h"
#include "platform/json.h"

namespace {
std::string answerTo(std::string_view text) {
  std::string error;
  auto parsed = platform::Json::parse(text, &error);
  return parsed ? parsed->dump() : error;
}

// FNV-1a over a thousand answers, printed with the last text read.
struct Digest {
  uint64_t h = 14695981039346656037ull;
  int count = 0;
  void add(const std::string& text) {
    for (unsigned char c : answerTo(text) + '\n') h = (h ^ c) * 1099511628211ull;
    if (++count % 1000 == 0) {
      std::printf("%016llx after %s\n", static_cast<unsigned long long>(h), text.c_str());
      h = 14695981039346656037ull;
    }
  }
};
}  // namespace

int main() {
  for (const auto& c : json_cases::kAccepted) std::printf("%s\n", answerTo(c.text).c_str());
  for (const auto& c : json_cases::kRefused) std::printf("%s\n", answerTo(c.text).c_str());
  Digest digest;
  std::mt19937_64 bits(7);
  for (int i = 0; i < 30000; ++i) {
    uint64_t b = bits();
    double d;
    std::memcpy(&d, &b, sizeof d);
    digest.add(platform::formatJsonNumber(d));
  }
  for (int i = 0; i < 30000; ++i) {
    // Drawn one by one: the order in which operands of + are evaluated differs between compilers.
    uint64_t whole = bits() % 1000000000, a = bits(), b = bits();
    int exponent = static_cast<int>(bits() % 660) - 330;
    digest.add(std::to_string(whole) + "." + std::to_string(a) + std::to_string(b) + "e" +
               std::to_string(exponent));
  }
}
