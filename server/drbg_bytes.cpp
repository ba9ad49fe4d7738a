// slots-drbg-bytes: the dealer's generator (HMAC_DRBG, SHA-256, seeded from the operating system
// and reseeded as the dealer reseeds it) written to stdout as raw bytes until stdout closes, for
// statistical test suites: `slots-drbg-bytes | dieharder -a -g 200`.
//   slots-drbg-bytes [BYTES]   stops after BYTES when given
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "dealer.h"
#include "hmac_drbg.h"

int main(int argc, char** argv) {
  unsigned long long limit = 0;
  if (argc > 1) {
    char* end = nullptr;
    limit = std::strtoull(argv[1], &end, 10);
    if (!end || *end || limit == 0) {
      std::fputs("usage: slots-drbg-bytes [BYTES]\n", stderr);
      return 2;
    }
  }
  try {
    slots_server::DealerOptions options;
    auto drbg = slots_server::HmacDrbg::fromSystem("slots-drbg-bytes");
    unsigned long long written = 0;
    for (;;) {
      if (drbg.reseedCounter() >= options.reseedEvery) drbg.reseedFromSystem();
      std::vector<unsigned char> block = drbg.generate(65536);
      std::size_t n = block.size();
      if (limit && limit - written < n) n = static_cast<std::size_t>(limit - written);
      if (std::fwrite(block.data(), 1, n, stdout) != n) return 0;  // the reader has gone
      written += n;
      if (limit && written >= limit) return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "slots-drbg-bytes: %s\n", e.what());
    return 1;
  }
}
