// HMAC_DRBG with SHA-256 (NIST SP 800-90A, 10.1.2): the dealer's generator. Deterministic given
// its inputs, so that it can be checked against published known answers; the dealer seeds it
// from the operating system.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace slots_server {

class HmacDrbg {
 public:
  // Instantiate: entropy input, nonce and personalization string, each as raw bytes.
  HmacDrbg(std::string_view entropy, std::string_view nonce, std::string_view personalization);
  // Seeded from the operating system: 32 bytes of entropy and a 16-byte nonce. Throws
  // std::runtime_error when it gives none.
  static HmacDrbg fromSystem(std::string_view personalization);

  void reseed(std::string_view entropy, std::string_view additional = {});
  // Generate: `n` bytes (at most 65536 a call, as the standard bounds a request).
  std::vector<unsigned char> generate(std::size_t n, std::string_view additional = {});
  // Generates done since the last (re)seed; past 2^48 the standard asks for a reseed.
  std::uint64_t reseedCounter() const { return counter_; }
  // Reseeds from the operating system.
  void reseedFromSystem();

 private:
  void update(std::string_view a, std::string_view b = {}, std::string_view c = {});
  std::array<unsigned char, 32> key_{}, value_{};
  std::uint64_t counter_ = 1;
};

}  // namespace slots_server
