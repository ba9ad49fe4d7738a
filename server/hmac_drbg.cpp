/*
 * Produces random bytes from a secret key and value that are replaced through HMAC-SHA-256 as it
 * runs. Seeding, reseeding and generating all go through update, which mixes new input into both.
 * The helpers share one OpenSSL context per thread, so a key set by keyContext holds only until
 * the next keyContext call on that thread. The object has no lock; Dealer calls it under the
 * device's mutex.
 */
#include "hmac_drbg.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace slots_server {

namespace {

using Block = std::array<unsigned char, 32>;

// The HMAC-SHA-256 algorithm, fetched once; a context of it per thread, keyed afresh per call
// (a fetch per call would cost more than the hashing).
EVP_MAC_CTX* macContext() {
  static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  thread_local std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(
      mac ? EVP_MAC_CTX_new(mac) : nullptr, &EVP_MAC_CTX_free);
  if (!ctx) throw std::runtime_error("HMAC-SHA-256 is not available");
  return ctx.get();
}

// Keys the thread's context.
void keyContext(const Block& key) {
  char digest[] = "SHA256";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0),
                         OSSL_PARAM_construct_end()};
  if (EVP_MAC_init(macContext(), key.data(), key.size(), params) != 1)
    throw std::runtime_error("HMAC-SHA-256 failed");
}

// HMAC-SHA-256 of the concatenation of the parts under the key the context holds.
Block keyedHmac(std::initializer_list<std::string_view> parts) {
  EVP_MAC_CTX* ctx = macContext();
  // A null key restarts the computation with the key already set, so keyContext must have run on
  // this thread before.
  bool ok = EVP_MAC_init(ctx, nullptr, 0, nullptr) == 1;  // the same key again
  for (std::string_view p : parts)
    ok = ok && EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(p.data()), p.size()) == 1;
  Block out{};
  std::size_t n = 0;
  if (!ok || EVP_MAC_final(ctx, out.data(), &n, out.size()) != 1 || n != out.size())
    throw std::runtime_error("HMAC-SHA-256 failed");
  return out;
}

Block hmac(const Block& key, std::initializer_list<std::string_view> parts) {
  keyContext(key);
  return keyedHmac(parts);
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
  // Fixed starting values; all that is secret comes from the seed mixed in next.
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
  // The order matters: the value is always recomputed under the new key, and the second round
  // starts from the results of the first.
  key_ = hmac(key_, {view(value_), {&zero, 1}, a, b, c});
  value_ = hmac(key_, {view(value_)});
  // Without input one round is enough; generate ends this way when it has no additional input.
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
  // Mixed in before any output, so the bytes returned depend on it.
  if (!additional.empty()) update(additional);
  std::vector<unsigned char> out;
  out.reserve(n + value_.size());
  // key_ stays the same through the loop, so it is set once; nothing in the loop may call hmac,
  // which would set the key again.
  keyContext(key_);
  while (out.size() < n) {
    value_ = keyedHmac({view(value_)});
    out.insert(out.end(), value_.begin(), value_.end());
  }
  // Output comes in blocks of 32: 96 bytes take three whole blocks, while 8 bytes take one and
  // drop its other 24.
  out.resize(n);
  // Replaces key and value after the output, so the state left behind does not reveal the bytes
  // just returned.
  update(additional);
  ++counter_;
  return out;
}

}  // namespace slots_server
