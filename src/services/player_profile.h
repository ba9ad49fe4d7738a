#pragma once
#include <optional>
#include <string>

#include "platform/store.h"
#include "services/pending_credits.h"

namespace services {

// Credits are whole numbers held in doubles, exact up to 2^53; the balance never goes beyond.
constexpr double creditLimit = 9007199254740992.0;
// Not finite reads as 0; beyond the limit as the limit.
double boundedCredits(double v);
// The highest level a player can reach: a level needs at least 75 count-ups (900 diamonds at
// most 12 a count-up), so this is centuries of play; its reward stays an exact credit count.
constexpr double highestLevel = 100000000;
// Dates the store can hold: the range of a JavaScript Date, +-8.64e15 ms around the epoch.
constexpr double latestDateMs = 8.64e15;

// The player's persisted profile, the store "myScoresObject". Every change is saved at once by the
// operation that makes it. A stored value of another type than the key's (a text where a number
// belongs) reads as missing, so the start-up repair replaces it instead of carrying it into play.
class PlayerProfile {
 public:
  static constexpr const char* storeName = "myScoresObject";
  explicit PlayerProfile(platform::Store& store) : store_(store) {}

  std::optional<double> balance() const { return store_.number("balance"); }
  std::optional<double> diamond() const { return store_.number("diamond"); }
  std::optional<double> levelNumber() const { return store_.number("levelNumber"); }
  std::optional<double> totalOpen() const { return store_.number("totalOpen"); }
  std::optional<double> lastPlayed() const { return store_.date("lastPlayed"); }  // ms since epoch
  std::optional<bool> notificationStatus() const { return store_.boolean("notificationStatus"); }
  std::optional<std::string> ratedStatus() const { return store_.string("ratedStatus"); }
  std::optional<std::string> soundStatus() const { return store_.string("soundStatus"); }
  // The quick-spin switch; off unless the player turned it on.
  bool quickSpin() const { return store_.boolean("quickSpin").value_or(false); }

  // Readers that need a number where the key may be missing use these (missing reads as 0).
  double balanceOr0() const { return balance().value_or(0); }
  double diamondOr0() const { return diamond().value_or(0); }
  // Notifications are on unless the player switched them off.
  bool notificationsOn() const { return notificationStatus().value_or(true); }
  bool rated() const { return ratedStatus().value_or("") == "rated"; }

  // Bounded: the balance is always a finite credit count.
  void setBalance(double v) { store_.setNumber("balance", boundedCredits(v)); }
  void setDiamond(double v) { store_.setNumber("diamond", v); }
  void setLevelNumber(double v) { store_.setNumber("levelNumber", v); }
  void setTotalOpen(double v) { store_.setNumber("totalOpen", v); }
  void setLastPlayed(double epochMs) { store_.setDate("lastPlayed", epochMs); }
  void setNotificationStatus(bool on) { store_.setBool("notificationStatus", on); }
  void setRatedStatus(const std::string& v) { store_.setString("ratedStatus", v); }
  void setSoundStatus(const std::string& v) { store_.setString("soundStatus", v); }
  void setQuickSpin(bool on) { store_.setBool("quickSpin", on); }

  // A failed save is retried by the runtime, which tells the game when it keeps failing; the
  // values stay in memory for the run.
  void save() { store_.save(); }

  // Credits owed and not yet in the balance, in the same store (saved with it).
  PendingCredits credits() { return PendingCredits(store_); }

  // Start-up, before anything reads the profile: a stored copy whose balance does not read while
  // credits are in play cannot be settled (the credits alone would become the balance), so the
  // store goes on from its last good copy, or starts new (platform::Store::recovery says which).
  void requireReadableBalance();

  // Start-up repairs, each saving when it changes something. Stored numbers out of range: a level
  // below 1 becomes 1 and one above the highest reachable that; a balance beyond the credit limit
  // the limit; a launch count below 0 becomes 0; a date out of range is removed ...
  void boundStoredValues();
  // ... diamonds below 1 (or missing) become 0 ...
  void normaliseDiamond();
  // ... and, once the credits a run left in play are in the balance
  // (bonus::settleStoredSessions), a balance of 0 or less (or missing) becomes 50000, and the
  // launch count advances.
  void normaliseBalanceAndLaunches();

  platform::Store& store() { return store_; }

 private:
  platform::Store& store_;
};

}  // namespace services
