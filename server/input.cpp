/*
 * Turns the raw text of a score post into a ScoreRow, or into a Refusal naming the first rule it
 * broke. Control runs from checkScorePost through decodeForm to checkScoreForm, which hands each
 * field to its own check and copies the results into the row. Callers that already hold decoded
 * fields can enter at checkScoreForm. The functions share no state, and a refusal from an inner
 * check is passed up unchanged.
 */
#include "input.h"

#include <charconv>
#include <cmath>

#include "json_text.h"

namespace slots_server {

namespace {

// Answers -1 for a character that is no hex digit, so callers must test the sign before using the
// result.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // An escape needs two characters after the "%": in "%4", i + 2 is 2 and the size is 2, so it
      // is refused before s[i + 2] could read past the end.
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // "%2F" gives 2 * 16 + 15 = 47, the byte "/". The result may be any byte, zero included, so
      // the checks on each field must judge the decoded text.
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

Checked<std::map<std::string, std::string>> decodeForm(std::string_view body) {
  std::map<std::string, std::string> fields;
  std::size_t pos = 0;
  // With "<=", an empty body or one ending in "&" takes one more turn with an empty pair, which is
  // skipped. After the last pair pos is size + 1, which ends the loop.
  while (pos <= body.size()) {
    std::size_t amp = body.find('&', pos);
    if (amp == std::string_view::npos) amp = body.size();
    std::string_view pair = body.substr(pos, amp - pos);
    pos = amp + 1;
    if (pair.empty()) continue;
    // Only the first "=" splits, so "a=b=c" is "a" with value "b=c". Without any "=", the whole
    // pair is the name and the value is empty.
    std::size_t eq = pair.find('=');
    auto name = percentDecode(pair.substr(0, eq));
    auto value =
        percentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    if (!name || !value) return Refusal{"malformed form encoding"};
    // Names are compared after decoding, so "a=1&%61=2" counts as a duplicate.
    if (!fields.emplace(std::move(*name), std::move(*value)).second)
      return Refusal{"a field is given twice"};
  }
  return fields;
}

Checked<std::string> checkDeviceId(std::string_view id) {
  if (id.empty()) return Refusal{"deviceID is empty"};
  if (id.size() > InputLimits::kDeviceIdBytes) return Refusal{"deviceID is too long"};
  // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where it
  // is unsigned, they fail the second.
  for (char c : id)
    if (c < 0x21 || c > 0x7e) return Refusal{"deviceID has a character outside printable ASCII"};
  return std::string(id);
}

Checked<double> checkScore(std::string_view text) {
  if (text.empty() || text.size() > InputLimits::kScoreChars)
    return Refusal{"score is not a number"};
  std::size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  std::string_view frac = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  // True for empty text, hence the separate tests for an empty whole part and for a dot with
  // nothing after it: ".5" and "5." are both refused. A second dot lands in frac and fails here.
  auto digits = [](std::string_view s) {
    for (char c : s)
      if (c < '0' || c > '9') return false;
    return true;
  };
  if (whole.empty() || !digits(whole) || !digits(frac) ||
      (dot != std::string_view::npos && frac.empty()))
    return Refusal{"score is not a plain decimal number"};
  double v = 0;
  // from_chars alone would also take "-1", "inf" and "nan"; the digit test above has to come first
  // to keep them out. It ignores the locale, so the decimal point is always ".".
  auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    return Refusal{"score is not a number"};
  if (v > InputLimits::kMaxScore) return Refusal{"score is out of range"};
  return v;
}

Checked<int> checkUserData(std::string_view json) {
  if (json.size() > InputLimits::kUserDataBytes) return Refusal{"userData is too long"};
  auto members = jsonMembers(json);
  if (!members) return Refusal{"userData is not a flat JSON object"};
  for (const auto& [name, raw] : *members)
    if (raw.front() == '{' || raw.front() == '[')
      return Refusal{"userData is not a flat JSON object"};
  auto levelText = members->find("levelNumber");
  if (levelText == members->end()) return Refusal{"userData has no levelNumber"};
  int level = -1;
  const std::string& t = levelText->second;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), level);
  // The number must fill the whole text: for "3.0" parsing stops at the dot, so end falls short
  // and it is refused.
  if (ec != std::errc() || end != t.data() + t.size() || level < 0 ||
      level > InputLimits::kMaxLevel)
    return Refusal{"levelNumber is not a small whole number"};
  return level;
}

Checked<ScoreRow> checkScorePost(std::string_view body) {
  // Bounds the encoded size before any decoding work. Decoding never lengthens text, so a body
  // that passes here also passes the sum in checkScoreForm.
  if (body.size() > InputLimits::kBodyBytes) return Refusal{"the form is too long"};
  auto form = decodeForm(body);
  if (auto* r = std::get_if<Refusal>(&form)) return *r;
  return checkScoreForm(std::get<0>(form));
}

Checked<ScoreRow> checkScoreForm(const std::map<std::string, std::string>& fields) {
  std::size_t bytes = 0;
  // Counts unknown fields too, though they are otherwise ignored.
  for (const auto& [name, value] : fields) bytes += name.size() + value.size();
  if (bytes > InputLimits::kBodyBytes) return Refusal{"the form is too long"};
  auto field = [&](const char* name) -> const std::string* {
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
  };
  const std::string* status = field("status");
  const std::string* device = field("deviceID");
  const std::string* score = field("score");
  const std::string* userData = field("userData");
  if (!status || !device || !score || !userData) return Refusal{"a field is missing"};
  if (*status != "postScore") return Refusal{"status is not postScore"};
  ScoreRow row;
  auto id = checkDeviceId(*device);
  if (auto* r = std::get_if<Refusal>(&id)) return *r;
  row.deviceId = std::move(std::get<0>(id));
  auto value = checkScore(*score);
  if (auto* r = std::get_if<Refusal>(&value)) return *r;
  row.score = std::get<0>(value);
  auto level = checkUserData(*userData);
  if (auto* r = std::get_if<Refusal>(&level)) return *r;
  row.level = std::get<0>(level);
  return row;
}

}  // namespace slots_server
