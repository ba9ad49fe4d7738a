#pragma once
#include <functional>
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

// What opening a store found in its stored copies.
enum class StoreRecovery {
  none,              // the current copy read (or there was none: a first start)
  restoredLastGood,  // the current copy did not read; the last good copy is in use
  startedNew,        // neither copy read: the store starts empty, both kept aside
};

// A named local key-value store of typed values. save() writes the whole store at once; the
// backend replaces the stored copy atomically, so a save cut short leaves the previous one, and
// keeps the copy it replaced as the last good one. Each copy carries a checksum of its text: a
// copy that does not parse or fails its checksum is set aside (kept under another name) and the
// last good copy is read instead; only when neither reads does the store start empty.
class Store {
 public:
  // A test an owner puts to a copy that read, beyond its checksum (a value the copy cannot do
  // without); a copy that fails it is handled as one that did not read.
  using CopyCheck = std::function<bool(const std::map<std::string, StoreValue>&)>;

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
  // Tries the write a few times; false when the device refused every try (the values stay in
  // memory, unsaved, and onSaveRefused is called).
  bool save();
  bool unsaved() const { return unsaved_; }
  // Called after a save the device refused (the runtime retries it later).
  std::function<void()> onSaveRefused;
  // Called at the start of every save: an owner puts what it keeps in memory into this write.
  std::function<void()> beforeSave;
  static constexpr int saveTries = 3;

  const std::map<std::string, StoreValue>& values() const { return values_; }
  // Reads the stored copies again (what a restart would see).
  void reload();
  // From now on a copy must also pass `check`; the copy in use is checked at once, and when it
  // fails the store goes on from the last good copy that passes, or starts empty.
  void requireOfCopies(CopyCheck check);
  // What the openings so far found: the worst of them.
  StoreRecovery recovery() const { return recovery_; }

  static std::string serialise(const std::map<std::string, StoreValue>& values);
  // Unknown entries are skipped; a document that does not parse gives an empty map and false.
  static bool deserialise(const std::string& text, std::map<std::string, StoreValue>& out);
  // A copy as stored: the serialised values with the checksum of their text as a last member.
  static std::string copyText(const std::map<std::string, StoreValue>& values);
  // The serialised text with its checksum appended as the last member.
  static std::string withChecksum(std::string serialised);
  // Reads a stored copy: false when it does not parse or its checksum does not match. A copy
  // without a checksum (written by earlier builds) reads as it is; a byte-order mark before it
  // and white space after it (an editor's) are no damage.
  static bool readCopy(const std::string& text, std::map<std::string, StoreValue>& out);

 private:
  // serialise(values_), from the entries' texts kept since they last changed.
  std::string serialiseValues();
  bool readable(const std::optional<std::string>& text, std::map<std::string, StoreValue>& out);
  Backend& backend_;
  std::string name_;
  std::map<std::string, StoreValue> values_;
  std::map<std::string, std::string> encoded_;  // entries' texts in serialise(), by key
  size_t lastSize_ = 0;                         // the last copy's length, reserved for the next
  CopyCheck check_;
  StoreRecovery recovery_ = StoreRecovery::none;
  bool unsaved_ = false;
};

}  // namespace platform
