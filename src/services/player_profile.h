#pragma once
#include <optional>
#include <string>

#include "platform/store.h"

namespace services {

// The player's persisted profile, the store "myScoresObject". Every change is saved at once by the
// operation that makes it. A stored value of another type than the key's (a text where a number
// belongs) reads as missing, so the start-up repair replaces it instead of carrying it into play.
class PlayerProfile {
 public:
  static constexpr const char* storeName = "myScoresObject";
  // Credits in play in a double-or-nothing game, kept until they are in the balance.
  static constexpr const char* stakeKey = "donStake";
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

  void setBalance(double v) { store_.setNumber("balance", v); }
  void setDiamond(double v) { store_.setNumber("diamond", v); }
  void setLevelNumber(double v) { store_.setNumber("levelNumber", v); }
  void setTotalOpen(double v) { store_.setNumber("totalOpen", v); }
  void setLastPlayed(double epochMs) { store_.setDate("lastPlayed", epochMs); }
  void setNotificationStatus(bool on) { store_.setBool("notificationStatus", on); }
  void setRatedStatus(const std::string& v) { store_.setString("ratedStatus", v); }
  void setSoundStatus(const std::string& v) { store_.setString("soundStatus", v); }
  void setQuickSpin(bool on) { store_.setBool("quickSpin", on); }

  // A failed save is not reported; the values stay in memory for the run.
  void save() { store_.save(); }

  // Start-up repairs, each saving: diamonds below 1 (or missing) become 0 ...
  void normaliseDiamond();
  // ... credits left in play by an earlier run go back into the balance, then a balance of 0 or
  // less (or missing) becomes 50000, and the launch count advances.
  void normaliseBalanceAndLaunches();

  platform::Store& store() { return store_; }

 private:
  // Before the balance is repaired, so that the repair sees the balance the player really holds.
  void returnInterruptedStake();
  platform::Store& store_;
};

}  // namespace services
