#include "platform/json.h"

#include "platform/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
const Json nullJson;
const std::string emptyString;
const Json::Array emptyArray;
const Json::Object emptyObject;

class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}

  Json document() {
    Json v = value();
    skipSpace();
    if (i_ != t_.size()) fail("trailing characters");
    return failed_ ? Json() : v;
  }
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

 private:
  // Records the first fault and jumps to the end, so every loop above unwinds at once
  // (no exceptions: the web build runs without them).
  void fail(const char* what) {
    if (!failed_) {
      failed_ = true;
      error_ = std::string("JSON: ") + what + " at offset " + std::to_string(i_);
    }
    i_ = t_.size();
  }
  void skipSpace() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
  }
  bool take(char c) {
    skipSpace();
    if (i_ < t_.size() && t_[i_] == c) { ++i_; return true; }
    return false;
  }
  void expect(char c) {
    if (!take(c)) fail((std::string("expected '") + c + "'").c_str());
  }
  bool word(std::string_view w) {
    if (t_.substr(i_, w.size()) == w) { i_ += w.size(); return true; }
    return false;
  }

  Json value() {
    if (++depth_ > 200) fail("nesting too deep");
    skipSpace();
    if (i_ >= t_.size()) {
      fail("unexpected end");
      --depth_;
      return Json();
    }
    Json out;
    char c = t_[i_];
    if (c == '{') {
      ++i_;
      Json::Object o;
      if (!take('}')) {
        do {
          skipSpace();
          std::string k = string();
          expect(':');
          o[k] = value();
        } while (take(','));
        expect('}');
      }
      out = Json(std::move(o));
    } else if (c == '[') {
      ++i_;
      Json::Array a;
      if (!take(']')) {
        do { a.push_back(value()); } while (take(','));
        expect(']');
      }
      out = Json(std::move(a));
    } else if (c == '"') {
      out = Json(string());
    } else if (word("true")) {
      out = Json(true);
    } else if (word("false")) {
      out = Json(false);
    } else if (word("null")) {
      out = Json();
    } else {
      out = Json(number());
    }
    --depth_;
    return out;
  }

  double number() {
    size_t start = i_;
    if (i_ < t_.size() && (t_[i_] == '-' || t_[i_] == '+')) ++i_;
    while (i_ < t_.size() && (isdigit(static_cast<unsigned char>(t_[i_])) || t_[i_] == '.' ||
                              t_[i_] == 'e' || t_[i_] == 'E' || t_[i_] == '-' || t_[i_] == '+'))
      ++i_;
    if (start == i_) {
      fail("unexpected character");
      return 0;
    }
    std::string s(t_.substr(start, i_ - start));
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) fail("bad number");
    return d;
  }

  static void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) { out += static_cast<char>(0xC0 | (cp >> 6)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) {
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

  unsigned hex4() {
    if (i_ + 4 > t_.size()) {
      fail("bad escape");
      return 0;
    }
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      char h = t_[i_++];
      v <<= 4;
      if (h >= '0' && h <= '9') v |= h - '0';
      else if (h >= 'a' && h <= 'f') v |= h - 'a' + 10;
      else if (h >= 'A' && h <= 'F') v |= h - 'A' + 10;
      else {
        fail("bad escape");
        return 0;
      }
    }
    return v;
  }

  std::string string() {
    if (i_ >= t_.size() || t_[i_] != '"') {
      fail("expected string");
      return "";
    }
    ++i_;
    std::string out;
    while (true) {
      if (i_ >= t_.size()) {
        fail("unterminated string");
        return "";
      }
      char c = t_[i_++];
      if (c == '"') break;
      if (c != '\\') { out += c; continue; }
      if (i_ >= t_.size()) {
        fail("bad escape");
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
        case 'u': {
          unsigned cp = hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && word("\\u")) {
            unsigned lo = hex4();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          appendUtf8(out, cp);
          break;
        }
        default:
          fail("bad escape");
          return "";
      }
    }
    return out;
  }

  std::string_view t_;
  size_t i_ = 0;
  int depth_ = 0;
  bool failed_ = false;
  std::string error_;
};

void dumpTo(const Json& j, std::string& out);
}  // namespace

const std::string& Json::asString() const { return isString() ? std::get<3>(v_) : emptyString; }
const Json::Array& Json::asArray() const { return isArray() ? *std::get<4>(v_) : emptyArray; }
const Json::Object& Json::asObject() const { return isObject() ? *std::get<5>(v_) : emptyObject; }

Json::Array& Json::array() {
  if (!isArray()) v_ = std::make_shared<Array>();
  return *std::get<4>(v_);
}
Json::Object& Json::object() {
  if (!isObject()) v_ = std::make_shared<Object>();
  return *std::get<5>(v_);
}

const Json& Json::operator[](const std::string& key) const {
  if (!isObject()) return nullJson;
  auto& o = *std::get<5>(v_);
  auto it = o.find(key);
  return it == o.end() ? nullJson : it->second;
}

bool Json::has(const std::string& key) const {
  return isObject() && std::get<5>(v_)->count(key) > 0;
}

std::string Json::str(const std::string& key, const std::string& fallback) const {
  const Json& v = (*this)[key];
  return v.isString() ? v.asString() : fallback;
}

std::string formatJsonNumber(double d) { return std::isfinite(d) ? formatPlain(d) : "null"; }

std::string jsonQuote(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

namespace {
void dumpTo(const Json& j, std::string& out) {
  if (j.isNull()) out += "null";
  else if (j.isBool()) out += j.asBool() ? "true" : "false";
  else if (j.isNumber()) out += formatJsonNumber(j.asNumber());
  else if (j.isString()) out += jsonQuote(j.asString());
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
      out += jsonQuote(k);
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
