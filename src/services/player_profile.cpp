/*
 * Brings the stored profile into a state that play can start from, working only through the
 * store's keys. Each repair reads a value, writes a replacement where its test fails and saves by
 * itself, so a caller has nothing to flush. Paying in the credits in play belongs between the
 * range repairs and the balance default.
 */
#include "services/player_profile.h"

#include <algorithm>
#include <cmath>

#include "platform/format.h"
#include "platform/log.h"
#include "services/credit_ledger.h"

namespace services {

double boundedCredits(double v) {
  // Tested first because NaN fails both comparisons in the clamp and would come back unchanged; an
  // infinity does clamp to a limit.
  if (std::isnan(v)) return 0;
  return std::clamp(v, -creditLimit, creditLimit);
}

void PlayerProfile::requireReadableBalance() {
  store_.requireOfCopies([](const std::map<std::string, platform::StoreValue>& values) {
    // With no credits in play a copy passes whatever its balance, as the later repairs can replace
    // that.
    if (!values.count(PendingCredits::key) && !values.count(PendingCredits::legacyStakeKey))
      return true;
    auto b = values.find("balance");
    return b != values.end() && b->second.type == platform::StoreValue::Type::Number &&
           std::isfinite(b->second.number);
  });
}

void PlayerProfile::boundStoredValues() {
  bool changed = false;
  auto repair = [&](const char* key, double repaired) {
    platform::logWarning(std::string("stored \"") + key + "\" is out of range; it becomes " +
                         platform::formatPlain(repaired));
    store_.setNumber(key, repaired);
    changed = true;
  };
  // A number that is not finite (written by a lenient reader) is no number: read as missing, it
  // gets the default of a missing key. A level that passed no test would lock every machine.
  auto raw = [&](const char* key) { return store_.get(key); };
  if (auto v = raw("levelNumber"); v.type == platform::StoreValue::Type::Number) {
    if (!std::isfinite(v.number) || v.number < 1) repair("levelNumber", 1);
    else if (v.number > highestLevel) repair("levelNumber", highestLevel);
  }
  if (auto v = raw("balance"); v.type == platform::StoreValue::Type::Number) {
    // A finite negative balance within the limit is left here, so that credits in play can still
    // be added to it.
    if (!std::isfinite(v.number)) repair("balance", 50000);
    else if (std::fabs(v.number) > creditLimit) repair("balance", boundedCredits(v.number));
  }
  if (auto v = raw("diamond"); v.type == platform::StoreValue::Type::Number) {
    if (!std::isfinite(v.number) || v.number < 0) repair("diamond", 0);
    else if (v.number > creditLimit) repair("diamond", creditLimit);
  }
  if (auto v = raw("totalOpen"); v.type == platform::StoreValue::Type::Number)
    if (!std::isfinite(v.number) || v.number < 0 || v.number > creditLimit) repair("totalOpen", 0);
  if (auto v = raw("lastPlayed"); v.type == platform::StoreValue::Type::Date)
    if (!std::isfinite(v.number) || std::fabs(v.number) > latestDateMs) {
      platform::logWarning("stored \"lastPlayed\" is out of range; it is removed");
      store_.remove("lastPlayed");
      changed = true;
    }
  if (changed) save();
}

void PlayerProfile::normaliseDiamond() {
  auto d = diamond();
  if (!d || *d < 1) {
    setDiamond(0);
    save();
  }
}

void PlayerProfile::normaliseBalanceAndLaunches() {
  auto b = balance();
  if (!b || *b <= 0) {
    setBalance(50000);
    // The ledger gets the difference, not the new balance: from -200 it hears 50200, from a
    // missing balance 50000.
    ledgerCredit(50000 - b.value_or(0), BalanceEntry::startRepair);
    save();
  }
  auto t = totalOpen();
  // A missing count starts at 0, so the second launch stores 1.
  setTotalOpen(t ? *t + 1 : 0);
  save();
}

}  // namespace services
