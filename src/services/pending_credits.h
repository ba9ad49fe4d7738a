#pragma once
// Credits owed to the player and not yet in the balance, kept in the profile beside it.
//
// A credit is written here in the same save that makes it owed (the stake of a spin together with
// what the spin will pay, a drawn wheel prize, a collected hourly bonus, a double-or-nothing stake
// or payout ...), and leaves in the same save that puts it into the balance. So whenever the app
// stops, the stored profile holds every credit either in the balance or here, never in both and
// never in neither; the next start-up pays what is left here (bonus::settleStoredSessions).
//
// The record is one stored text, a JSON array of {"id", "source", "amount", "diamonds"}: `amount`
// is what the credit pays, `diamonds` what its count-up would have earned (0 for a credit that
// does not count up on a machine).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Store;
}

namespace services {

class PlayerProfile;

// The credit names the game writes; kept in the record, so that a left-over credit says what it was.
namespace credit {
constexpr const char* spin = "spin";
constexpr const char* crazyRespin = "crazyRespin";
constexpr const char* wheelPrize = "wheelPrize";
constexpr const char* levelUp = "levelUp";
constexpr const char* gift = "gift";
constexpr const char* hourlyBonus = "hourlyBonus";
constexpr const char* doubleOrNothing = "doubleOrNothing";
}  // namespace credit

struct PendingCredit {
  uint64_t id = 0;
  std::string source;
  double amount = 0;
  double diamonds = 0;
};

// A view of the record in a store. Every change is made in memory only: the caller saves it
// together with the balance it belongs to.
class PendingCredits {
 public:
  static constexpr const char* key = "creditsInPlay";
  // The key that held credits kept in a double-or-nothing game by earlier builds.
  static constexpr const char* legacyStakeKey = "donStake";

  explicit PendingCredits(platform::Store& store) : store_(store) {}

  // Adds a credit and returns its id (never 0).
  uint64_t add(const std::string& source, double amount, double diamonds = 0);
  // The amount once it is fixed; nothing when the credit is gone.
  void setAmount(uint64_t id, double amount, std::optional<double> diamonds = std::nullopt);
  std::optional<PendingCredit> find(uint64_t id) const;
  // The oldest credit of a source.
  std::optional<PendingCredit> oldest(const std::string& source) const;
  // Removes the credit; false when there is none of that id (id 0 included).
  bool remove(uint64_t id);
  std::vector<PendingCredit> all() const;
  bool empty() const { return all().empty(); }

  // Reads and removes every credit left by an earlier run, including an old double-or-nothing
  // stake; a record that does not read is dropped and logged.
  std::vector<PendingCredit> takeAll();

 private:
  void write(const std::vector<PendingCredit>& credits);
  platform::Store& store_;
};

}  // namespace services
