#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"

namespace platform {

class Backend;

// A typed value of the store. A key never written reads as Missing.
struct StoreValue {
  enum class Type { Missing, Number, String, Bool, Date };
  Type type = Type::Missing;
  double number = 0;  // Number, and Date as ms since the epoch
  std::string text;
  bool flag = false;

  static StoreValue ofNumber(double v) {
    StoreValue s;
    s.type = Type::Number;
    s.number = v;
    return s;
  }
  static StoreValue ofString(std::string v) {
    StoreValue s;
    s.type = Type::String;
    s.text = std::move(v);
    return s;
  }
  static StoreValue ofBool(bool v) {
    StoreValue s;
    s.type = Type::Bool;
    s.flag = v;
    return s;
  }
  static StoreValue ofDate(double ms) {
    StoreValue s;
    s.type = Type::Date;
    s.number = ms;
    return s;
  }
  bool missing() const { return type == Type::Missing; }
};

// A named local key-value store of typed values. save() writes the whole store at once; the
// backend replaces the stored copy atomically, so a save cut short leaves the previous one.
class Store {
 public:
  Store(Backend& backend, std::string name);

  const std::string& name() const { return name_; }
  StoreValue get(const std::string& key) const;
  // Typed reads: a value of another type than asked reads as missing.
  std::optional<double> number(const std::string& key) const;
  std::optional<std::string> string(const std::string& key) const;
  std::optional<bool> boolean(const std::string& key) const;
  std::optional<double> date(const std::string& key) const;

  void set(const std::string& key, StoreValue value);
  void setNumber(const std::string& key, double v) { set(key, StoreValue::ofNumber(v)); }
  void setString(const std::string& key, std::string v) {
    set(key, StoreValue::ofString(std::move(v)));
  }
  void setBool(const std::string& key, bool v) { set(key, StoreValue::ofBool(v)); }
  void setDate(const std::string& key, double ms) { set(key, StoreValue::ofDate(ms)); }
  void remove(const std::string& key);
  bool save();  // false when the device refused; the values stay in memory

  const std::map<std::string, StoreValue>& values() const { return values_; }
  // Reads the stored copy again (what a restart would see).
  void reload();

  static std::string serialise(const std::map<std::string, StoreValue>& values);
  // Unknown entries are skipped; a document that does not parse gives an empty map and false.
  static bool deserialise(const std::string& text, std::map<std::string, StoreValue>& out);

 private:
  Backend& backend_;
  std::string name_;
  std::map<std::string, StoreValue> values_;
};

}  // namespace platform
