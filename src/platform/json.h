#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// A small JSON value: enough for the artwork library, the store file and the driver's answers.
class Json {
 public:
  using Array = std::vector<Json>;
  using Object = std::map<std::string, Json>;

  Json() = default;  // null
  Json(std::nullptr_t) {}
  Json(bool b) : v_(b) {}
  Json(double d) : v_(d) {}
  Json(int i) : v_(static_cast<double>(i)) {}
  Json(long i) : v_(static_cast<double>(i)) {}
  Json(long long i) : v_(static_cast<double>(i)) {}
  Json(unsigned i) : v_(static_cast<double>(i)) {}
  Json(const char* s) : v_(std::string(s)) {}
  Json(std::string s) : v_(std::move(s)) {}
  Json(std::string_view s) : v_(std::string(s)) {}
  Json(Array a) : v_(std::make_shared<Array>(std::move(a))) {}
  Json(Object o) : v_(std::make_shared<Object>(std::move(o))) {}

  bool isNull() const { return v_.index() == 0; }
  bool isBool() const { return v_.index() == 1; }
  bool isNumber() const { return v_.index() == 2; }
  bool isString() const { return v_.index() == 3; }
  bool isArray() const { return v_.index() == 4; }
  bool isObject() const { return v_.index() == 5; }

  bool asBool(bool fallback = false) const { return isBool() ? std::get<1>(v_) : fallback; }
  double asNumber(double fallback = 0) const { return isNumber() ? std::get<2>(v_) : fallback; }
  const std::string& asString() const;
  const Array& asArray() const;
  const Object& asObject() const;
  Array& array();    // turns a null into an empty array
  Object& object();  // turns a null into an empty object

  // Object member or null when absent (or when this is not an object).
  const Json& operator[](const std::string& key) const;
  bool has(const std::string& key) const;
  double num(const std::string& key, double fallback) const {
    return (*this)[key].asNumber(fallback);
  }
  std::string str(const std::string& key, const std::string& fallback = "") const;
  bool flag(const std::string& key, bool fallback) const { return (*this)[key].asBool(fallback); }
  void set(const std::string& key, Json value) { object()[key] = std::move(value); }
  void push(Json value) { array().push_back(std::move(value)); }

  std::string dump() const;
  // Nothing when the text is not strict JSON (RFC 8259, UTF-8, numbers a double holds); `error`
  // then names the fault and the byte offset where it lies ("JSON: bad escape at offset 7").
  static std::optional<Json> parse(std::string_view text, std::string* error = nullptr);

 private:
  std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Array>,
               std::shared_ptr<Object>>
      v_;
};

// A JSON object written straight into text, member by member: for answers and stored records of
// a fixed shape, where building a tree to dump it would cost more than the rest of the work.
// Members come out in the order written; where the text must equal Json::dump's, write them in
// key order.
class JsonObjectText {
 public:
  JsonObjectText& number(std::string_view key, double v);
  JsonObjectText& flag(std::string_view key, bool v);
  JsonObjectText& text(std::string_view key, std::string_view v);
  JsonObjectText& null(std::string_view key);
  // A value already written as JSON.
  JsonObjectText& raw(std::string_view key, std::string_view json);
  // The object's text; the writer is empty again after it.
  std::string take();

 private:
  void open(std::string_view key);
  std::string out_;
};

// Shortest text that reads back as the same double ("50000", "0.5"); null when not finite.
std::string formatJsonNumber(double d);
// formatJsonNumber(d) appended to `out`.
void appendJsonNumber(std::string& out, double d);
std::string jsonQuote(std::string_view s);
// jsonQuote(s) appended to `out`.
void appendJsonQuoted(std::string& out, std::string_view s);

}  // namespace platform
