// The secret a device receives when it registers: 32 random bytes from the operating system,
// sent once as hex. The server keeps only its SHA-256, so that a copy of the store lets no one
// post as a player.
#pragma once

#include <string>
#include <string_view>

namespace slots_server {

// The header a device's requests carry its token in.
inline constexpr const char* kTokenHeader = "X-Device-Token";

// A fresh token: 64 lower-case hex digits. Throws std::runtime_error when the operating system
// gives no random bytes.
std::string newDeviceToken();
// The stored form of a token: its SHA-256 as 64 lower-case hex digits.
std::string tokenHash(std::string_view token);
// Whether a header's value looks like a token (so that no odd bytes reach the store).
bool wellFormedToken(std::string_view token);

// Lower-case hex of bytes.
std::string toHex(const unsigned char* bytes, std::size_t n);

}  // namespace slots_server
