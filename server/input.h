// Checks of everything a client sends: the score post's form and the page path's parts.
// All of it is untrusted; each check answers a value or the reason it was refused.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "store.h"

namespace slots_server {

// Limits on what a client may send.
struct InputLimits {
  static constexpr std::size_t kBodyBytes = 2048;  // a score post's whole form body
  static constexpr std::size_t kDeviceIdBytes =
      128;  // ad-client device ids are 32 to 64 characters
  static constexpr std::size_t kUserDataBytes = 256;
  static constexpr std::size_t kScoreChars = 24;
  static constexpr double kMaxScore = 1e15;  // every whole score below it is exact in a double
  static constexpr int kMaxLevel = 9999;
};

struct Refusal {
  std::string reason;  // short, for the 400 answer; never echoes the input
};

template <class T>
using Checked = std::variant<T, Refusal>;

// Decodes an application/x-www-form-urlencoded body ("+" is a space, %XX a byte). Refuses
// malformed escapes and a field given twice.
Checked<std::map<std::string, std::string>> decodeForm(std::string_view body);

// A device id: 1 to kDeviceIdBytes printable ASCII characters, no spaces.
Checked<std::string> checkDeviceId(std::string_view id);

// A score or balance: plain decimal digits with an optional fraction ("50000", "12.5"); no sign,
// exponent, grouping, hex, inf or nan; at most kMaxScore.
Checked<double> checkScore(std::string_view text);

// userData: a JSON object of scalar members with an integer member "levelNumber" in
// [0, kMaxLevel]; other scalar members are ignored. Answers the level.
Checked<int> checkUserData(std::string_view json);

// The whole score post: status "postScore", deviceID, score, userData.
Checked<ScoreRow> checkScorePost(std::string_view body);
// The same, from its decoded fields (their names and values at most kBodyBytes).
Checked<ScoreRow> checkScoreForm(const std::map<std::string, std::string>& fields);

}  // namespace slots_server
