#include "services/pending_credits.h"

#include <algorithm>
#include <cmath>

#include "platform/json.h"
#include "platform/log.h"
#include "platform/store.h"
#include "services/player_profile.h"

namespace services {

namespace {

// All or nothing: one bad entry makes the whole record unreadable, so a caller never gets a
// partial list.
std::optional<std::vector<PendingCredit>> parse(const std::string& text) {
  auto doc = platform::Json::parse(text);
  if (!doc || !doc->isArray()) return std::nullopt;
  std::vector<PendingCredit> out;
  for (const auto& e : doc->asArray()) {
    PendingCredit c;
    const double id = e.num("id", 0);
    c.source = e.str("source");
    // A stored amount out of range is read as the nearest credit count the balance can hold.
    c.amount = boundedCredits(e.num("amount", 0));
    c.diamonds = std::max(0.0, boundedCredits(e.num("diamonds", 0)));
    // Below 2^53 a double holds every whole number exactly, so a whole id survives the cast and
    // the way back in write. The negated test also turns away NaN; a missing id reads as 0 and
    // fails.
    if (!(id >= 1 && id < 9007199254740992.0) || c.amount < 0) return std::nullopt;
    c.id = static_cast<uint64_t>(id);
    out.push_back(std::move(c));
  }
  return out;
}

// The record is read several times a spin and changes once or twice: the last text read or
// written and what it holds are kept, one per thread (a game runs on one thread).
struct Remembered {
  std::string text;
  std::optional<std::vector<PendingCredit>> credits = parse(text);
};
Remembered& remembered() {
  thread_local Remembered last;
  return last;
}

const std::optional<std::vector<PendingCredit>>& parseRemembered(const std::string& text) {
  auto& last = remembered();
  if (text != last.text) {
    last.credits = parse(text);
    last.text = text;
  }
  return last.credits;
}

}  // namespace

std::vector<PendingCredit> PendingCredits::all() const {
  const auto& values = store_.values();
  auto it = values.find(key);
  if (it == values.end() || it->second.type != platform::StoreValue::Type::String) return {};
  const auto& credits = parseRemembered(it->second.text);
  return credits ? *credits : std::vector<PendingCredit>{};
}

void PendingCredits::write(const std::vector<PendingCredit>& credits) {
  if (credits.empty()) {
    store_.remove(key);
    return;
  }
  // Written straight out, each credit's keys in order (as a dumped Json array of objects).
  std::string text = "[";
  platform::JsonObjectText e;
  for (const auto& c : credits) {
    if (text.size() > 1) text += ',';
    text += e.number("amount", c.amount)
                .number("diamonds", c.diamonds)
                .number("id", static_cast<double>(c.id))
                .text("source", c.source)
                .take();
  }
  text += ']';
  // What was written is what the next read finds: it needs no parsing.
  auto& last = remembered();
  last.text = text;
  last.credits = credits;
  store_.setString(key, std::move(text));
}

uint64_t PendingCredits::add(const std::string& source, double amount, double diamonds) {
  auto credits = all();
  uint64_t id = 1;
  // One above the highest id present: 3 and 7 give 8, an empty list gives 1. Once the highest
  // credit is removed its number is given out again, so a holder must forget the id of a removed
  // credit.
  for (const auto& c : credits) id = std::max(id, c.id + 1);
  credits.push_back({id, source, std::max(0.0, boundedCredits(amount)), std::max(0.0, diamonds)});
  write(credits);
  return id;
}

void PendingCredits::setAmount(uint64_t id, double amount, std::optional<double> diamonds) {
  auto credits = all();
  for (auto& c : credits)
    if (c.id == id) {
      c.amount = std::max(0.0, boundedCredits(amount));
      if (diamonds) c.diamonds = std::max(0.0, *diamonds);
      write(credits);
      return;
    }
}

std::optional<PendingCredit> PendingCredits::find(uint64_t id) const {
  for (auto& c : all())
    if (c.id == id) return c;
  return std::nullopt;
}

// add appends and the other changes keep the order, so the first match is the oldest.
std::optional<PendingCredit> PendingCredits::oldest(const std::string& source) const {
  for (auto& c : all())
    if (c.source == source) return c;
  return std::nullopt;
}

bool PendingCredits::remove(uint64_t id) {
  auto credits = all();
  auto it = std::find_if(credits.begin(), credits.end(),
                         [id](const PendingCredit& c) { return c.id == id; });
  if (it == credits.end()) return false;
  credits.erase(it);
  write(credits);
  return true;
}

std::vector<PendingCredit> PendingCredits::takeAll() {
  std::vector<PendingCredit> out;
  if (auto text = store_.string(key)) {
    if (auto credits = parse(*text)) out = std::move(*credits);
    else
      platform::logWarning(std::string("stored \"") + key +
                           "\" does not read as credits in play; it is dropped");
  } else if (!store_.get(key).missing()) {
    platform::logWarning(std::string("stored \"") + key + "\" is not a text; it is dropped");
  }
  // Removed even when it did not read, and in memory only: the caller saves after paying the
  // returned credits into the balance.
  store_.remove(key);
  // Earlier builds kept only a double-or-nothing game's credits, as a number of their own.
  if (auto stake = store_.number(legacyStakeKey); stake && *stake > 0)
    out.push_back({0, credit::doubleOrNothing, boundedCredits(*stake), 0});
  store_.remove(legacyStakeKey);
  return out;
}

}  // namespace services
