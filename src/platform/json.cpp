#include "platform/json.h"

#include "platform/format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {

namespace {
// The accessors return references, so a miss needs something lasting to refer to. With no "a" in
// doc, doc["a"]["b"] gives nullJson at both steps.
const Json nullJson;
const std::string emptyString;
const Json::Array emptyArray;
const Json::Object emptyObject;

// A strict reader of RFC 8259 JSON. It takes only what the grammar allows (no leading '+' or
// zeros, no bare '.', no NaN), refuses numbers a double cannot hold, unpaired surrogates, raw
// control characters and malformed UTF-8, so every text it accepts means one thing.
class Parser {
 public:
  // The text is viewed, not copied, and must outlive the parser.
  explicit Parser(std::string_view t) : t_(t) {}

  Json document() {
    Json v = value();
    skipSpace();
    // In "1 2" the number ends at offset 1 and the space is skipped, so the fault is reported at
    // offset 2.
    if (i_ != t_.size()) fail("trailing characters");
    return failed_ ? Json() : v;
  }
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

 private:
  // Records the first fault with the offset of the byte at fault and jumps to the end, so every
  // loop above unwinds at once (no exceptions: the web build runs without them).
  void fail(const char* what) { failAt(what, i_); }
  // For faults that lie before i_, such as the start of an unterminated string.
  void failAt(const char* what, size_t offset) {
    if (!failed_) {
      failed_ = true;
      error_ = std::string("JSON: ") + what + " at offset " + std::to_string(offset);
    }
    i_ = t_.size();
  }
  bool atEnd() const { return i_ >= t_.size(); }
  // '\0' matches no character of the grammar, so callers can compare without a bounds check;
  // atEnd() tells the end from a real NUL in the text.
  char peek() const { return atEnd() ? '\0' : t_[i_]; }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  void skipSpace() {
    while (!atEnd() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
  }
  // Spaces are skipped even when the character is not there, so afterwards i_ is at the next token
  // or the end.
  bool take(char c) {
    skipSpace();
    if (peek() == c && !atEnd()) {
      ++i_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    // The built message is a temporary that lives until fail() returns, and fail() copies it into
    // error_.
    if (!take(c)) fail(atEnd() ? "unexpected end" : (std::string("expected '") + c + "'").c_str());
  }
  // What follows the word is not looked at: "truex" yields true, and document() then faults at
  // offset 4.
  bool word(std::string_view w) {
    if (t_.substr(i_, w.size()) == w) {
      i_ += w.size();
      return true;
    }
    return false;
  }

  Json value() {
    skipSpace();
    if (atEnd()) {
      fail("unexpected end");
      return Json();
    }
    // Bounds the recursion, and so the stack. A value inside 200 open arrays would be the 201st
    // level and is refused, while 200 arrays with the innermost empty pass.
    if (depth_ == kMaxDepth) {
      fail("nesting too deep");
      return Json();
    }
    ++depth_;
    Json out;
    char c = t_[i_];
    // The readers called here start on the first character of their value, not after it.
    if (c == '{') out = object();
    else if (c == '[') out = array();
    else if (c == '"') out = Json(string());
    else if (c == '-' || isDigit(c)) out = Json(number());
    else if (word("true")) out = Json(true);
    else if (word("false")) out = Json(false);
    else if (word("null")) out = Json();
    else fail("unexpected character");
    --depth_;
    return out;
  }

  Json object() {
    ++i_;
    Json::Object o;
    // The empty object is handled apart because a key must follow each comma: in {"a":1,} string()
    // meets '}' and faults.
    if (take('}')) return Json(std::move(o));
    do {
      skipSpace();
      std::string k = string();
      expect(':');
      o[std::move(k)] = value();  // a repeated key keeps its last value
    } while (take(','));
    expect('}');
    return Json(std::move(o));
  }

  Json array() {
    ++i_;
    Json::Array a;
    // As with objects, only an empty array may close here: in [1,] value() meets ']' and faults at
    // offset 3.
    if (take(']')) return Json(std::move(a));
    do { a.push_back(value()); } while (take(','));
    expect(']');
    return Json(std::move(a));
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? checked here; strtod then converts the
  // checked text (correctly rounded in both builds' C libraries, which the web build needs
  // because its C++ library has no floating-point from_chars).
  double number() {
    size_t start = i_;
    if (peek() == '-') ++i_;
    if (peek() == '0') {
      ++i_;
      if (isDigit(peek())) {
        fail("leading zero in a number");
        return 0;
      }
    } else if (!digits()) {
      return 0;
    }
    const size_t wholeEnd = i_;
    if (peek() == '.') {
      ++i_;
      if (!digits()) return 0;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++i_;
      if (peek() == '+' || peek() == '-') ++i_;
      if (!digits()) return 0;
    }
    // A whole number of at most 19 digits fits in 64 bits, and its conversion to a double rounds
    // to nearest as strtod does (the dealt values and the stored counts are such numbers).
    if (i_ == wholeEnd) {
      const bool negative = t_[start] == '-';
      const size_t first = start + (negative ? 1 : 0);
      if (i_ - first <= 19) {
        uint64_t v = 0;
        for (size_t k = first; k < i_; ++k) v = v * 10 + static_cast<uint64_t>(t_[k] - '0');
        const double d = static_cast<double>(v);
        return negative ? -d : d;
      }
    }
    std::string s(t_.substr(start, i_ - start));
    double d = std::strtod(s.c_str(), nullptr);
    // Too small a number rounds to zero, as every reader does; too large has no double.
    if (!std::isfinite(d)) failAt("number out of range", start);
    return d;
  }
  bool digits() {
    if (!isDigit(peek())) {
      fail(atEnd() ? "unexpected end" : "expected a digit");
      return false;
    }
    while (isDigit(peek())) ++i_;
    return true;
  }

  // Splits the code point into six-bit groups under a lead byte that tells the length. U+00E9
  // becomes C3 A9: 0xE9 >> 6 is 3, and 0xE9 & 0x3F is 0x29. Callers pass no surrogates.
  static void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // The four hex digits after "\u"; false (with the fault recorded) when they are not.
  bool hex4(unsigned& v) {
    v = 0;
    for (int k = 0; k < 4; ++k) {
      char h = peek();
      // Each digit shifts the earlier ones up by four bits: "00e9" goes 0, 0, 0xe, 0xe9.
      v <<= 4;
      if (h >= '0' && h <= '9') v |= static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f') v |= static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') v |= static_cast<unsigned>(h - 'A' + 10);
      else {
        fail(atEnd() ? "unexpected end" : "bad \\u escape");
        return false;
      }
      ++i_;
    }
    return true;
  }

  // A \u escape (i_ just past the 'u'); a high surrogate must be followed by an escaped low one.
  bool unicodeEscape(std::string& out) {
    // The offset of the backslash, where the surrogate faults are reported.
    size_t start = i_ - 2;
    unsigned cp = 0;
    if (!hex4(cp)) return false;
    if (cp >= 0xDC00 && cp < 0xE000) {
      failAt("lone low surrogate", start);
      return false;
    }
    if (cp >= 0xD800 && cp < 0xDC00) {
      unsigned lo = 0;
      if (!word("\\u") || !hex4(lo)) {
        if (!failed_) failAt("high surrogate without a low one", start);
        return false;
      }
      if (lo < 0xDC00 || lo >= 0xE000) {
        failAt("high surrogate without a low one", start);
        return false;
      }
      // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and
      // the largest pair gives 0x10FFFF.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
    }
    appendUtf8(out, cp);
    return true;
  }

  // One UTF-8 character starting at i_ (its lead byte >= 0x80): the shortest form only, no
  // encoded surrogates, nothing above U+10FFFF.
  bool utf8(std::string& out) {
    size_t start = i_;
    auto b = static_cast<unsigned char>(t_[i_]);
    // How many bytes follow the lead byte; -1 marks 0x80 to 0xBF, which cannot start a character.
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    unsigned cp = more == 3 ? (b & 0x07u) : more == 2 ? (b & 0x0Fu) : (b & 0x1Fu);
    // The last byte needed must lie inside the text, or the loop below would read past its end.
    bool ok = more > 0 && b <= 0xF4 && start + static_cast<size_t>(more) < t_.size();
    for (int k = 1; ok && k <= more; ++k) {
      auto c = static_cast<unsigned char>(t_[start + static_cast<size_t>(k)]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // The least code point that needs each length, indexed by more. C0 AF decodes to 0x2F, below
    // 0x80, so it is refused as an overlong form.
    static constexpr unsigned kLeast[] = {0, 0x80, 0x800, 0x10000};
    // ok must be tested first: with more at -1 the index into kLeast would be out of range.
    if (!ok || cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
      failAt("invalid UTF-8", start);
      return false;
    }
    out.append(t_.substr(start, static_cast<size_t>(more) + 1));
    i_ += static_cast<size_t>(more) + 1;
    return true;
  }

  std::string string() {
    // Checked here because object() calls this for a key without looking at the character first.
    if (peek() != '"' || atEnd()) {
      fail(atEnd() ? "unexpected end" : "expected string");
      return "";
    }
    // Kept so that an unterminated string is reported at its opening quote and not at the end of
    // the text.
    size_t start = i_++;
    std::string out;
    while (true) {
      if (atEnd()) {
        failAt("unterminated string", start);
        return "";
      }
      char c = t_[i_];
      if (c == '"') {
        ++i_;
        return out;
      }
      if (static_cast<unsigned char>(c) < 0x20) {
        fail("control character in string");
        return "";
      }
      if (static_cast<unsigned char>(c) >= 0x80) {
        // utf8() has already moved i_ past the character, so the loop must not step again.
        if (!utf8(out)) return "";
        continue;
      }
      ++i_;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (atEnd()) {
        failAt("unterminated string", start);
        return "";
      }
      char e = t_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
          if (!unicodeEscape(out)) return "";
          break;
        // Both the backslash and the letter are consumed by now; two back is the backslash.
        default: failAt("bad escape", i_ - 2); return "";
      }
    }
  }

  static constexpr int kMaxDepth = 200;
  std::string_view t_;
  size_t i_ = 0;
  int depth_ = 0;
  bool failed_ = false;
  std::string error_;
};

void dumpTo(const Json& j, std::string& out);
}  // namespace

// The numbers in std::get are positions in the variant v_: 3 the string, 4 the array, 5 the
// object. Reordering its alternatives breaks these accessors, and the type test must come before
// the get.
const std::string& Json::asString() const { return isString() ? std::get<3>(v_) : emptyString; }
const Json::Array& Json::asArray() const { return isArray() ? *std::get<4>(v_) : emptyArray; }
const Json::Object& Json::asObject() const { return isObject() ? *std::get<5>(v_) : emptyObject; }

// Unlike asArray(), this changes the value: anything that is not an array is dropped for an empty
// one, and the reference returned can be written to. object() does the same for objects.
Json::Array& Json::array() {
  if (!isArray()) v_ = std::make_shared<Array>();
  return *std::get<4>(v_);
}
Json::Object& Json::object() {
  if (!isObject()) v_ = std::make_shared<Object>();
  return *std::get<5>(v_);
}

// A missing key, a stored null and a value that is no object all read as null; has() tells a
// stored null from a missing key.
const Json& Json::operator[](const std::string& key) const {
  if (!isObject()) return nullJson;
  auto& o = *std::get<5>(v_);
  auto it = o.find(key);
  return it == o.end() ? nullJson : it->second;
}

bool Json::has(const std::string& key) const {
  return isObject() && std::get<5>(v_)->count(key) > 0;
}

// The fallback also covers a value of another type: for {"n":5}, str("n", "x") gives "x".
std::string Json::str(const std::string& key, const std::string& fallback) const {
  const Json& v = (*this)[key];
  return v.isString() ? v.asString() : fallback;
}

// JSON has no text for NaN or the infinities, and the parser would refuse formatPlain's words for
// them.
std::string formatJsonNumber(double d) { return std::isfinite(d) ? formatPlain(d) : "null"; }

void appendJsonNumber(std::string& out, double d) {
  // A whole number (a credit, an id, a count) is written here without a text of its own.
  if (d == std::floor(d) && std::fabs(d) < 9e15 && !(d == 0 && std::signbit(d))) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(d));
    out.append(buf, end);
    return;
  }
  out += formatJsonNumber(d);
}

namespace {
// The bytes that a quoted text cannot hold as they are: '"', '\\' and the control characters.
constexpr std::array<bool, 256> needsEscape = [] {
  std::array<bool, 256> e{};
  for (int c = 0; c < 0x20; ++c) e[static_cast<size_t>(c)] = true;
  e['"'] = e['\\'] = true;
  return e;
}();
}  // namespace

void appendJsonQuoted(std::string& out, std::string_view s) {
  // Most texts (keys, names) need no escape and are copied whole. The others (a stored document
  // quoted inside the store, on every save) are written in place into room for the worst case.
  size_t i = 0;
  while (i < s.size() && !needsEscape[static_cast<unsigned char>(s[i])]) ++i;
  const size_t at = out.size();
  if (i == s.size()) {  // one growth for the text and its quotes
    out.resize(at + s.size() + 2);
    char* p = &out[at];
    *p = '"';
    std::memcpy(p + 1, s.data(), s.size());
    p[s.size() + 1] = '"';
    return;
  }
  out.resize(at + 1 + i + (s.size() - i) * 6 + 1);
  char* const begin = &out[at];
  char* p = begin;
  *p++ = '"';
  std::memcpy(p, s.data(), i);
  p += i;
  static constexpr char hex[] = "0123456789abcdef";
  for (; i < s.size(); ++i) {
    const char ch = s[i];
    const auto c = static_cast<unsigned char>(ch);
    if (!needsEscape[c]) {
      *p++ = ch;
      continue;
    }
    *p++ = '\\';
    switch (c) {
      case '"': *p++ = '"'; break;
      case '\\': *p++ = '\\'; break;
      case '\n': *p++ = 'n'; break;
      case '\r': *p++ = 'r'; break;
      case '\t': *p++ = 't'; break;
      default:
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = hex[c >> 4];
        *p++ = hex[c & 0xF];
    }
  }
  *p++ = '"';
  out.resize(at + static_cast<size_t>(p - begin));
}

std::string jsonQuote(std::string_view s) {
  std::string out;
  appendJsonQuoted(out, s);
  return out;
}

void JsonObjectText::open(std::string_view key) {
  if (out_.empty()) out_.reserve(256);  // room for the usual record at once
  out_ += out_.empty() ? '{' : ',';
  appendJsonQuoted(out_, key);
  out_ += ':';
}

JsonObjectText& JsonObjectText::number(std::string_view key, double v) {
  open(key);
  appendJsonNumber(out_, v);
  return *this;
}

JsonObjectText& JsonObjectText::flag(std::string_view key, bool v) {
  open(key);
  out_ += v ? "true" : "false";
  return *this;
}

JsonObjectText& JsonObjectText::text(std::string_view key, std::string_view v) {
  open(key);
  appendJsonQuoted(out_, v);
  return *this;
}

JsonObjectText& JsonObjectText::null(std::string_view key) {
  open(key);
  out_ += "null";
  return *this;
}

JsonObjectText& JsonObjectText::raw(std::string_view key, std::string_view json) {
  open(key);
  out_ += json;
  return *this;
}

std::string JsonObjectText::take() {
  if (out_.empty()) out_ = '{';
  out_ += '}';
  return std::exchange(out_, std::string());
}

namespace {
void dumpTo(const Json& j, std::string& out) {
  if (j.isNull()) out += "null";
  else if (j.isBool()) out += j.asBool() ? "true" : "false";
  else if (j.isNumber()) out += formatJsonNumber(j.asNumber());
  else if (j.isString()) appendJsonQuoted(out, j.asString());
  else if (j.isArray()) {
    out += '[';
    bool first = true;
    for (auto& e : j.asArray()) {
      if (!first) out += ',';
      first = false;
      dumpTo(e, out);
    }
    out += ']';
  } else {
    out += '{';
    bool first = true;
    for (auto& [k, v] : j.asObject()) {
      if (!first) out += ',';
      first = false;
      appendJsonQuoted(out, k);
      out += ':';
      dumpTo(v, out);
    }
    out += '}';
  }
}
}  // namespace

std::string Json::dump() const {
  std::string out;
  dumpTo(*this, out);
  return out;
}

// On success *error is left untouched. The text "null" gives an optional that holds a null Json,
// which differs from the nullopt of a failure.
std::optional<Json> Json::parse(std::string_view text, std::string* error) {
  Parser p(text);
  Json doc = p.document();
  if (p.failed()) {
    if (error) *error = p.error();
    return std::nullopt;
  }
  return doc;
}

}  // namespace platform
