/*
 * Makes device tokens, hashes them for storage and checks their form, with toHex writing both
 * tokens and hashes.
 */
#include "device_token.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace slots_server {

std::string toHex(const unsigned char* bytes, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    // High half first: 0x3f becomes "3f".
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

std::string newDeviceToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1)
    throw std::runtime_error("the operating system gave no random bytes for a device token");
  return toHex(bytes, sizeof bytes);
}

// No salt goes in, so the same token always gives the same hash and can be compared with the
// stored one.
std::string tokenHash(std::string_view token) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(token.data(), token.size(), digest, &n, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return toHex(digest, n);
}

// Upper-case digits are refused: newDeviceToken never writes them, and they would hash
// differently.
bool wellFormedToken(std::string_view token) {
  if (token.size() != 64) return false;
  for (char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace slots_server
