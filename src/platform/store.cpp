/*
 * Keeps a named set of typed values in memory and exchanges it with the backend as one JSON text.
 * Construction loads that text through reload(), and the typed readers all go through get().
 * Changes stay in memory until save() writes the whole map.
 */
#include "platform/store.h"

#include <cmath>

#include "platform/backend.h"

namespace platform {

Store::Store(Backend& backend, std::string name) : backend_(backend), name_(std::move(name)) {
  reload();
}

// Drops unsaved changes, since the map is cleared before reading. With no stored text the store is
// simply empty; text that fails to parse also leaves it empty, and the backend is told to set that
// copy aside.
void Store::reload() {
  values_.clear();
  auto text = backend_.readStore(name_);
  if (text && !deserialise(*text, values_)) {
    values_.clear();
    backend_.setAsideStore(name_);
  }
}

StoreValue Store::get(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? StoreValue{} : it->second;
}

std::optional<double> Store::number(const std::string& key) const {
  auto v = get(key);
  // An infinity or NaN counts as absent, so a caller gets a finite number or nothing.
  if (v.type != StoreValue::Type::Number || !std::isfinite(v.number)) return std::nullopt;
  return v.number;
}

std::optional<std::string> Store::string(const std::string& key) const {
  auto v = get(key);
  if (v.type != StoreValue::Type::String) return std::nullopt;
  return v.text;
}

std::optional<bool> Store::boolean(const std::string& key) const {
  auto v = get(key);
  if (v.type != StoreValue::Type::Bool) return std::nullopt;
  return v.flag;
}

std::optional<double> Store::date(const std::string& key) const {
  auto v = get(key);
  if (v.type != StoreValue::Type::Date || !std::isfinite(v.number)) return std::nullopt;
  return v.number;
}

void Store::set(const std::string& key, StoreValue value) {
  // Setting a missing value erases the key, so it then reads like a key never written.
  if (value.missing()) values_.erase(key);
  else values_[key] = std::move(value);
}

void Store::remove(const std::string& key) { values_.erase(key); }

bool Store::save() { return backend_.writeStore(name_, serialise(values_)); }

std::string Store::serialise(const std::map<std::string, StoreValue>& values) {
  // Written straight out (it runs on every save, several a spin): the same text as the Json document
  // {"key":{"type":"number","value":50000},...} with its members in key order.
  std::string out = "{";
  for (auto& [k, v] : values) {
    const char* type = nullptr;
    std::string value;
    switch (v.type) {
      case StoreValue::Type::Number:
        type = "number";
        value = formatJsonNumber(v.number);
        break;
      case StoreValue::Type::String:
        type = "string";
        value = jsonQuote(v.text);
        break;
      case StoreValue::Type::Bool:
        type = "boolean";
        value = v.flag ? "true" : "false";
        break;
      case StoreValue::Type::Date:
        type = "date";
        value = formatJsonNumber(v.number);
        break;
      // Goes on to the next entry of the map, so neither a comma nor a key is written for this
      // one.
      case StoreValue::Type::Missing: continue;
    }
    // The text starts as a lone brace, so a length above 1 means an entry is already there.
    if (out.size() > 1) out += ',';
    out += jsonQuote(k);
    out += ":{\"type\":\"";
    out += type;
    out += "\",\"value\":";
    out += value;
    out += '}';
  }
  out += '}';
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
