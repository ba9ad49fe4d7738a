#include "platform/store.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/backend.h"
#include "platform/log.h"

namespace platform {

namespace {

using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

// Built at the first checksum, not at compile time: as constants the 8 KB of tables would go
// out with the web build's module, where they hardly compress.
CrcTables makeCrcTables() {
  CrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (size_t k = 1; k < 8; ++k)
    for (size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

// CRC-32 (the polynomial of zip and PNG): it catches every flipped bit and every burst of up to 32.
// Eight bytes a step through eight tables (the copy is summed on every save, several a spin).
uint32_t crc32(const std::string& text) {
  static const CrcTables tables = makeCrcTables();
  const auto& t = tables;
  auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(text[i])); };
  uint32_t c = 0xFFFFFFFFu;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    const uint32_t one = c ^ (byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24);
    const uint32_t two = byte(i + 4) | byte(i + 5) << 8 | byte(i + 6) << 16 | byte(i + 7) << 24;
    c = t[7][one & 0xFF] ^ t[6][(one >> 8) & 0xFF] ^ t[5][(one >> 16) & 0xFF] ^ t[4][one >> 24] ^
        t[3][two & 0xFF] ^ t[2][(two >> 8) & 0xFF] ^ t[1][(two >> 16) & 0xFF] ^ t[0][two >> 24];
  }
  for (; i < text.size(); ++i) c = t[0][(c ^ byte(i)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string hex8(uint32_t v) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out(8, '0');
  for (size_t i = 8; i-- > 0; v >>= 4) out[i] = digits[v & 0xF];
  return out;
}

// The checksum is the copy's last member, over the text of the copy without it.
const std::string checksumMember = "\"#crc32\":\"";
constexpr size_t checksumDigits = 8;

}  // namespace

Store::Store(Backend& backend, std::string name) : backend_(backend), name_(std::move(name)) {
  reload();
}

bool Store::readable(const std::optional<std::string>& text,
                     std::map<std::string, StoreValue>& out) {
  return text && readCopy(*text, out) && (!check_ || check_(out));
}

void Store::reload() {
  values_.clear();
  encoded_.clear();
  std::map<std::string, StoreValue> read;
  auto current = backend_.readStore(name_, StoreCopy::current);
  if (readable(current, read)) {
    values_ = std::move(read);
    return;
  }
  // Kept aside, the unreadable copy can neither be read again nor become the last good one.
  if (current) backend_.setAsideStore(name_, StoreCopy::current);
  auto last = backend_.readStore(name_, StoreCopy::lastGood);
  StoreRecovery found = StoreRecovery::none;
  if (readable(last, read)) {
    values_ = std::move(read);
    found = StoreRecovery::restoredLastGood;
  } else {
    if (last) backend_.setAsideStore(name_, StoreCopy::lastGood);
    if (current || last) found = StoreRecovery::startedNew;
  }
  if (found == StoreRecovery::restoredLastGood)
    logWarning("the store \"" + name_ + "\" did not read; its last good copy is in use");
  else if (found == StoreRecovery::startedNew)
    logWarning("neither copy of the store \"" + name_ +
               "\" read; it starts empty, both kept aside");
  if (found > recovery_) recovery_ = found;
}

void Store::requireOfCopies(CopyCheck check) {
  check_ = std::move(check);
  if (!check_(values_)) reload();
}

StoreValue Store::get(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? StoreValue{} : it->second;
}

namespace {
// The value of `key` when it has type `t` (read in place: the balance is read several times a
// spin).
const StoreValue* typed(const std::map<std::string, StoreValue>& values, const std::string& key,
                        StoreValue::Type t) {
  auto it = values.find(key);
  return it == values.end() || it->second.type != t ? nullptr : &it->second;
}
}  // namespace

std::optional<double> Store::number(const std::string& key) const {
  auto* v = typed(values_, key, StoreValue::Type::Number);
  if (!v || !std::isfinite(v->number)) return std::nullopt;
  return v->number;
}

std::optional<std::string> Store::string(const std::string& key) const {
  auto* v = typed(values_, key, StoreValue::Type::String);
  if (!v) return std::nullopt;
  return v->text;
}

std::optional<bool> Store::boolean(const std::string& key) const {
  auto* v = typed(values_, key, StoreValue::Type::Bool);
  if (!v) return std::nullopt;
  return v->flag;
}

std::optional<double> Store::date(const std::string& key) const {
  auto* v = typed(values_, key, StoreValue::Type::Date);
  if (!v || !std::isfinite(v->number)) return std::nullopt;
  return v->number;
}

void Store::set(const std::string& key, StoreValue value) {
  // Emptied, not erased: the entry's text is written again in the room it had.
  if (auto e = encoded_.find(key); e != encoded_.end()) e->second.clear();
  if (value.missing()) values_.erase(key);
  else values_[key] = std::move(value);
}

void Store::remove(const std::string& key) {
  encoded_.erase(key);
  values_.erase(key);
}

bool Store::save() {
  if (beforeSave) beforeSave();
  const std::string text = withChecksum(serialiseValues());
  for (int i = 0; i < saveTries; ++i)
    if (backend_.writeStore(name_, text)) {
      unsaved_ = false;
      return true;
    }
  if (!unsaved_) logWarning("the store \"" + name_ + "\" could not be saved; it is tried again");
  unsaved_ = true;
  if (onSaveRefused) onSaveRefused();
  return false;
}

std::string Store::copyText(const std::map<std::string, StoreValue>& values) {
  return withChecksum(serialise(values));
}

std::string Store::withChecksum(std::string text) {
  const std::string sum = hex8(crc32(text));
  text.pop_back();  // the closing brace
  if (text.size() > 1) text += ',';
  text += checksumMember;
  text += sum;
  text += "\"}";
  return text;
}

bool Store::readCopy(const std::string& stored, std::map<std::string, StoreValue>& out) {
  out.clear();
  size_t begin = stored.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  size_t end = stored.size();
  while (end > begin && (stored[end - 1] == ' ' || stored[end - 1] == '\n' ||
                         stored[end - 1] == '\r' || stored[end - 1] == '\t'))
    --end;
  std::string text = stored.substr(begin, end - begin);
  const size_t tail = checksumMember.size() + checksumDigits + 2;
  if (text.size() >= tail + 1 &&
      text.compare(text.size() - tail, checksumMember.size(), checksumMember) == 0 &&
      text.compare(text.size() - 2, 2, "\"}") == 0) {
    const std::string sum = text.substr(text.size() - checksumDigits - 2, checksumDigits);
    text.erase(text.size() - tail);
    if (!text.empty() && text.back() == ',') text.pop_back();
    text += '}';
    if (hex8(crc32(text)) != sum) return false;
  } else if (text.find(checksumMember) != std::string::npos) {
    return false;  // a checksum out of its place: the text around it was damaged
  }
  return deserialise(text, out);
}

namespace {

// One entry of the serialised store, `"key":{"type":"number","value":50000}`, appended to `out`
// after a comma unless it is the first; nothing for Missing.
void appendMember(std::string& out, const std::string& key, const StoreValue& v) {
  const char* type = nullptr;
  switch (v.type) {
    case StoreValue::Type::Number: type = "number"; break;
    case StoreValue::Type::String: type = "string"; break;
    case StoreValue::Type::Bool: type = "boolean"; break;
    case StoreValue::Type::Date: type = "date"; break;
    case StoreValue::Type::Missing: return;
  }
  if (out.size() > 1) out += ',';
  appendJsonQuoted(out, key);
  out += ":{\"type\":\"";
  out += type;
  out += "\",\"value\":";
  switch (v.type) {
    case StoreValue::Type::String: appendJsonQuoted(out, v.text); break;
    case StoreValue::Type::Bool: out += v.flag ? "true" : "false"; break;
    default: out += formatJsonNumber(v.number);
  }
  out += '}';
}

}  // namespace

std::string Store::serialise(const std::map<std::string, StoreValue>& values) {
  // The same text as the Json document {"key":{"type":"number","value":50000},...} with its
  // members in key order, written straight out.
  std::string out = "{";
  for (auto& [k, v] : values) appendMember(out, k, v);
  out += '}';
  return out;
}

std::string Store::serialiseValues() {
  // It runs on every save, several a spin, while a save changes a few values: each entry is
  // encoded once after it changes (set empties its text, remove drops it).
  std::string out;
  out.reserve(lastSize_);
  out += '{';
  auto e = encoded_.begin();
  for (auto& [k, v] : values_) {
    while (e != encoded_.end() && e->first < k) e = encoded_.erase(e);
    if (e == encoded_.end() || e->first != k) {
      e = encoded_.emplace_hint(e, k, "");
      e->second.reserve(k.size() + v.text.size() + v.text.size() / 4 + 48);
    }
    if (e->second.empty()) {  // new or changed since: kept with the comma before it, which is
      // left out before the first member
      e->second += ',';
      appendMember(e->second, k, v);
    }
    if (e->second.size() > 1) out.append(e->second, out.size() > 1 ? 0 : 1, std::string::npos);
    ++e;
  }
  encoded_.erase(e, encoded_.end());
  out += '}';
  lastSize_ = out.size() + checksumMember.size() + checksumDigits + 3;
  return out;
}

bool Store::deserialise(const std::string& text, std::map<std::string, StoreValue>& out) {
  out.clear();
  auto parsed = Json::parse(text);
  if (!parsed || !parsed->isObject()) return false;
  const Json& doc = *parsed;
  for (auto& [k, e] : doc.asObject()) {
    std::string t = e.str("type");
    const Json& v = e["value"];
    // The stated type and the JSON value must agree: an entry of type "number" holding "5" in
    // quotes is skipped, and the rest still load.
    if (t == "number" && v.isNumber()) out[k] = StoreValue::ofNumber(v.asNumber());
    else if (t == "string" && v.isString()) out[k] = StoreValue::ofString(v.asString());
    else if (t == "boolean" && v.isBool()) out[k] = StoreValue::ofBool(v.asBool());
    else if (t == "date" && v.isNumber()) out[k] = StoreValue::ofDate(v.asNumber());
  }
  return true;
}

}  // namespace platform
