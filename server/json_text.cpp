/*
 * Writes JSON strings and numbers, and reads JSON by checking its grammar in place instead of
 * building a tree. A Scanner walks a borrowed view with one cursor; each grammar method reports
 * whether the text matched and leaves the cursor after what it consumed. jsonMembers cuts an
 * object into raw value slices, which jsonStringValue and jsonNumberValue can decode, each
 * checking its slice with a Scanner first.
 */
#include "json_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace slots_server {

void appendJsonString(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (char ch : s) {
    // Where char is signed, UTF-8 bytes above 0x7f are negative and would pass for control
    // characters below.
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

std::string jsonNumber(double v) {
  // Below 2^53 the cast to long long cannot overflow, and 3.0 prints as "3".
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9007199254740992.0)
    return std::to_string(static_cast<long long>(v));
  char buf[32];
  // 17 significant digits read back as the same double. JSON has no NaN or infinity, so those are
  // written as 0.
  std::snprintf(buf, sizeof buf, "%.17g", std::isfinite(v) ? v : 0.0);
  return buf;
}

namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}
  // Borrowed: the scanned text must outlive the scanner.
  std::string_view s_;
  std::size_t i_ = 0;

  void ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }
  bool eat(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool literal(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  bool string() {
    if (!eat('"')) return false;
    while (i_ < s_.size()) {
      auto c = static_cast<unsigned char>(s_[i_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      // The escaped character is consumed here, so \" does not end the string.
      if (c == '\\') {
        if (i_ >= s_.size()) return false;
        char e = s_[i_++];
        if (e == 'u') {
          for (int k = 0; k < 4; ++k, ++i_)
            if (i_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_]))) return false;
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return false;
        }
      }
    }
    return false;
  }
  bool digits() {
    std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return i_ > start;
  }
  bool number() {
    eat('-');
    // A leading zero stands alone: of "01" only the 0 is consumed, and the leftover 1 fails the
    // check of what follows.
    if (eat('0')) {
    } else if (!digits()) {
      return false;
    }
    if (eat('.') && !digits()) return false;
    if (eat('e') || eat('E')) {
      if (!eat('+')) eat('-');
      if (!digits()) return false;
    }
    return true;
  }
  bool value(int depth) {
    // Bounds the recursion, since arrays and objects each pass a greater depth down.
    if (depth > 64 || i_ >= s_.size()) return false;
    char c = s_[i_];
    if (c == '"') return string();
    if (c == '{') return object(depth + 1, nullptr);
    if (c == '[') {
      ++i_;
      ws();
      if (eat(']')) return true;
      for (;;) {
        ws();
        if (!value(depth + 1)) return false;
        ws();
        if (eat(',')) continue;
        return eat(']');
      }
    }
    if (c == 't') return literal("true");
    if (c == 'f') return literal("false");
    if (c == 'n') return literal("null");
    return number();
  }
  // An object; its members' raw values into `members` when given.
  bool object(int depth, std::map<std::string, std::string>* members) {
    if (!eat('{')) return false;
    ws();
    if (eat('}')) return true;
    for (;;) {
      ws();
      std::size_t nameStart = i_;
      if (!string()) return false;
      std::string_view name = s_.substr(nameStart, i_ - nameStart);
      ws();
      if (!eat(':')) return false;
      ws();
      std::size_t start = i_;
      if (!value(depth)) return false;
      if (members) {
        auto decoded = jsonStringValue(name);
        if (!decoded ||
            !members->emplace(*decoded, std::string(s_.substr(start, i_ - start))).second)
          return false;
      }
      ws();
      if (eat(',')) continue;
      return eat('}');
    }
  }
};

}  // namespace

std::optional<std::map<std::string, std::string>> jsonMembers(std::string_view text) {
  Scanner s(text);
  std::map<std::string, std::string> members;
  s.ws();
  if (!s.object(1, &members)) return std::nullopt;
  s.ws();
  if (s.i_ != text.size()) return std::nullopt;
  return members;
}

std::optional<std::string> jsonStringValue(std::string_view raw) {
  Scanner s(raw);
  if (!s.string() || s.i_ != raw.size()) return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
    char c = raw[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    char e = raw[++i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'u': {
        unsigned v = 0;
        std::from_chars(raw.data() + i + 1, raw.data() + i + 5, v, 16);
        out += v < 0x80 ? static_cast<char>(v) : '?';
        i += 4;
        break;
      }
      default: out += e;
    }
  }
  return out;
}

std::optional<double> jsonNumberValue(std::string_view raw) {
  Scanner s(raw);
  // The grammar is checked first because from_chars also takes text that JSON does not, such as
  // "inf" or "nan".
  if (raw.empty() || !s.number() || s.i_ != raw.size()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
  // 1e999 is well-formed but out of a double's range, so it is refused here.
  if (ec != std::errc() || end != raw.data() + raw.size()) return std::nullopt;
  return v;
}

}  // namespace slots_server
