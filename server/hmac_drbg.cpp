#include "hmac_drbg.h"

#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <string>

namespace slots_server {

namespace {

using Block = std::array<unsigned char, 32>;

// HMAC-SHA-256 of the concatenation of the parts.
Block hmac(const Block& key, std::initializer_list<std::string_view> parts) {
  // HMAC_CTX is deprecated in OpenSSL 3 but EVP_MAC costs a fetch per call; the one-shot HMAC()
  // wants one buffer, so the parts are joined first.
  std::string joined;
  for (std::string_view p : parts) joined.append(p);
  Block out{};
  unsigned int n = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), out.data(), &n) ||
      n != out.size())
    throw std::runtime_error("HMAC-SHA-256 failed");
  return out;
}

std::string_view view(const Block& b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

std::string systemBytes(std::size_t n) {
  std::string out(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("the operating system gave no random bytes for the dealer");
  return out;
}

}  // namespace

HmacDrbg::HmacDrbg(std::string_view entropy, std::string_view nonce,
                   std::string_view personalization) {
  key_.fill(0x00);
  value_.fill(0x01);
  std::string seed(entropy);
  seed.append(nonce);
  seed.append(personalization);
  update(seed);
  counter_ = 1;
}

HmacDrbg HmacDrbg::fromSystem(std::string_view personalization) {
  return HmacDrbg(systemBytes(32), systemBytes(16), personalization);
}

// HMAC_DRBG_Update with provided data a || b || c.
void HmacDrbg::update(std::string_view a, std::string_view b, std::string_view c) {
  const char zero = 0x00, one = 0x01;
  key_ = hmac(key_, {view(value_), {&zero, 1}, a, b, c});
  value_ = hmac(key_, {view(value_)});
  if (a.empty() && b.empty() && c.empty()) return;
  key_ = hmac(key_, {view(value_), {&one, 1}, a, b, c});
  value_ = hmac(key_, {view(value_)});
}

void HmacDrbg::reseed(std::string_view entropy, std::string_view additional) {
  update(entropy, additional);
  counter_ = 1;
}

void HmacDrbg::reseedFromSystem() { reseed(systemBytes(32)); }

std::vector<unsigned char> HmacDrbg::generate(std::size_t n, std::string_view additional) {
  if (n > 65536) throw std::invalid_argument("HMAC_DRBG: at most 65536 bytes a request");
  if (!additional.empty()) update(additional);
  std::vector<unsigned char> out;
  out.reserve(n + value_.size());
  while (out.size() < n) {
    value_ = hmac(key_, {view(value_)});
    out.insert(out.end(), value_.begin(), value_.end());
  }
  out.resize(n);
  update(additional);
  ++counter_;
  return out;
}

}  // namespace slots_server
