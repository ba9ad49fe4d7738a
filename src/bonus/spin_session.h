#pragma once
// The spin session: one value per machine visit holding everything a spin is from the tap to the
// moment its last credit is in the balance: the stake, the drawn stops, the win, what is owed and
// to which credit, and the phase. Phases change only through its methods; it draws nothing, and
// the machine screen presents it (starts the animations a phase change asks for, forwards taps).
//
// Every phase change writes the session's stored form (`spinSessions`, beside the credits in
// play) into the profile's store; the caller saves it in the same write as the balance it changes.
// A start-up after a lost run reads it back (settleStoredSessions): what was owed is paid as live
// play would have paid it, and a visit that was still open (a wheel owed, an open pick, a won
// multiplier) opens its machine again with that bonus shown.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"
#include "rules/machine_id.h"
#include "rules/machine_rules.h"

namespace platform {
class Random;
class Store;
}  // namespace platform
namespace services {
class PlayerProfile;
}

namespace bonus {

struct BonusState;

enum class SpinPhase {
  idle,             // no spin under way
  reels,            // staked, stops drawn, the reels turn; the spin's credit is owed
  evaluated,        // reel 3 has stopped: the pay is worked out
  counting,         // the spin's win counts up
  wheelWaiting,     // the wheel is up, its sector not drawn (the separate wheel waits for a press)
  wheelDrawn,       // the sector is drawn: its prize is owed until its count-up ends
  crazyRespin,      // the free respin is owed, waiting or running
  doubleOrNothing,  // a stake is on the card
};
const char* spinPhaseName(SpinPhase p);

// What the end of a count-up leads to.
enum class AfterCountUp {
  startWheel,        // reel 3 rests on the wheel stop: the wheel comes up
  keepLocked,        // a wheel or a crazy respin holds the controls: nothing changes
  startCrazyRespin,  // a small win on the crazy-respin machine: the free respin follows
  unlock,            // the spin is over: the controls are free
};

// What a spin's win is paid times: doubled in a doubled-win period, times a pending pick
// multiplier.
struct PayFactors {
  bool doubled = false;
  std::optional<double> multiplier;
};
// The one place a win becomes what it pays.
double paidAmount(double win, const PayFactors& factors);

// A wheel sector drawn uniformly from the random source: 0 to 11.
int drawWinId(platform::Random& random);

// What the decision reads at the end of a count-up.
struct CountUpEnd {
  double amount = 0;        // what the count-up credited
  uint64_t owed = 0;        // its credit (0: none)
  double bet = 0;           // the bet in force
  bool onStage = true;      // the machine is still in front
  bool pickOpen = false;    // a multiplier pick is open over the machine
  bool wheelPrize = false;  // the count-up of a collected wheel prize
};

class SpinSession {
 public:
  static constexpr const char* key = "spinSessions";

  SpinSession() = default;
  SpinSession(const SpinSession&) = delete;
  SpinSession& operator=(const SpinSession&) = delete;

  // Binds the session to the profile and the machine of the visit. `pick` is read when the
  // session is written (the pick and its multiplier stay in the bonus state); `streak` gives the
  // run's count of ended count-ups. A visit the last start-up left to be resumed on this machine
  // is taken over: its bet, progressive jackpot, pick, multiplier and owed wheel come back.
  struct Resumed {
    double bet = 0;
    double progressive = 0;
    bool wheel = false;  // a wheel owed: shown again to be spun
    bool pickOpen = false;
    double multiplier = 0;            // 0: none
    std::vector<double> wheelValues;  // dealt for the owed wheel
  };
  std::optional<Resumed> attach(services::PlayerProfile& profile, rules::MachineId id,
                                const BonusState& pick, std::function<int()> streak);

  // --- phase changes (each writes the stored form; "saves" where the method saves itself) ---

  // The tap of a paid spin: the stake leaves the balance, the stops are fixed and the spin's win
  // is owed at what it would pay now (`factor`: doubling and multiplier). Saves, unless `save` is
  // false (a spin whose deal is asked for saves when its values are in: redeal).
  void start(double bet, const std::array<double, 3>& stops, const PayFactors& factors,
             double progressive, bool save = true);
  // The spin's dealt stops replace those drawn at the tap: what it owes follows them, at the
  // factors of the tap. Saves.
  void redeal(const std::array<double, 3>& stops, const PayFactors& factors);
  // The values dealt for the wheel won, kept until its sector is drawn (a start-up after a lost
  // run draws it from them too). Saves.
  void wheelDealt(const std::vector<double>& values);
  const std::vector<double>& wheelValues() const { return wheelValues_; }
  // The waiting crazy respin starts its reels (no stake, the same stops). Saves.
  void startRespin();
  // A reel has stopped on `value` (after a nudge, the nudged value); reel 3 ends the reels (its
  // stored form is saved with the settlement: no credit moves in between).
  void reelStopped(int reel, double value);
  // The spin (or the crazy respin) settles: the win times the factor in force now is what its
  // count-up pays; the credit follows it. Returns the amount. Saves.
  double settle(const PayFactors& factors);
  // The end of any count-up on the machine: the decision, and the session's change that goes
  // with it (a wheel started, a crazy respin owed at `respinFactor`, the spin over). The caller
  // saves (the count-up's credit goes into the balance in the same write).
  AfterCountUp countUpEnded(const CountUpEnd& end, const PayFactors& respin);
  // The wheel comes up (after its decision, or started on its own).
  void wheelStarted();
  // The wheel's sector is drawn: its prize is owed, with the diamonds of `bet`. Saves.
  void wheelDrawn(double prize, double bet);
  // The wheel's prize is fixed when it stops (the jackpot may have grown). Saves when it changed.
  void wheelPrizeFixed(double prize);
  // The credit the wheel's count-up puts into the balance; it stays the wheel's until that
  // count-up ends.
  uint64_t wheelCredit() const { return wheelCredit_; }
  // Double-or-nothing: the stake (then the payout) is the credit `owed`.
  void donOpened(uint64_t owed);
  void donClosed();
  // The pick opened or a multiplier was won: only the stored form changes; the caller saves.
  void pickChanged() { write(); }
  // The visit ends (the player left); work under way runs on out of sight.
  void visitEnded();

  // --- what the presentation reads ---
  SpinPhase phase() const { return phase_; }
  bool spinning() const { return phase_ == SpinPhase::reels || phase_ == SpinPhase::evaluated; }
  bool crazy() const { return crazy_; }
  bool wheelUp() const { return wheelUp_; }
  double bet() const { return bet_; }
  const std::array<double, 3>& drawnStops() const { return drawn_; }
  // What each reel shows: its last stop (-1 on reel 3 once the wheel came up).
  const std::array<std::optional<double>, 3>& shown() const { return shown_; }
  void setShown(int reel, double value) { shown_[static_cast<size_t>(reel - 1)] = value; }
  // The stop a reel lands on: the drawn one, or in a crazy respin the one it shows.
  double landingStop(int reel) const;
  double win() const { return win_; }
  rules::MachineId machine() const { return id_; }
  // The progressive jackpot on the screen when the spin under way was bought.
  double progressiveAtTap() const { return progressive_; }
  // Whether the last ended count-up left a crazy respin free to follow (the machine in front and
  // no pick open), the win itself aside.
  bool lastEndLeftRespinFree() const { return lastEndFree_; }
  uint64_t spinCredit() const { return spinCredit_; }
  // The settled spin's credit while its count-up runs.
  uint64_t countingCredit() const { return countingCredit_; }

  // --- the pure decisions, shared with the start-up's recovery ---
  // Whether a count-up of `amount` on `id` at `bet` is followed by a crazy respin.
  static bool crazyRespinFollows(rules::MachineId id, double amount, double bet);
  // A wheel sector's prize at `bet`: its bets, or the jackpot sector's progressive amount.
  static double wheelPrize(const rules::WheelSector& sector, double progressive, double bet);
  // The spin's own win on three stops at `bet`, after the machine's reel feature.
  static double winOn(rules::MachineId id, const std::array<double, 3>& stops, double bet);

 private:
  void write();
  bool holdsNothing() const;
  uint64_t owe(const std::string& source, double amount, double bet);

  services::PlayerProfile* profile_ = nullptr;
  const BonusState* pick_ = nullptr;
  std::function<int()> streak_;
  rules::MachineId id_ = rules::MachineId::gameOne;
  int visit_ = 0;
  bool left_ = false;

  SpinPhase phase_ = SpinPhase::idle;
  double bet_ = 0;
  std::array<double, 3> drawn_{};
  std::array<std::optional<double>, 3> shown_;
  double win_ = 0;          // the pay rules' win on the drawn stops, at the spin's bet
  bool doubled_ = false;    // the tap fell in a doubled-win period
  double progressive_ = 0;  // the jackpot on the screen at the tap
  bool wheelUp_ = false;
  bool crazy_ = false;
  bool lastEndFree_ = false;
  uint64_t spinCredit_ = 0;      // the spin's (or the respin's) credit, until it settles
  uint64_t countingCredit_ = 0;  // the settled spin's credit, until its count-up ends
  uint64_t respinCredit_ = 0;    // the credit of the waiting or running crazy respin
  uint64_t wheelCredit_ = 0;
  uint64_t donCredit_ = 0;
  std::vector<double> wheelValues_;
  // The stored sessions' text as this session last wrote it, and the entries in it that are not
  // this visit's (their texts, comma-joined): a write that finds the same text in the store goes
  // on from these instead of parsing it again.
  std::string storedText_;
  std::string othersText_;
};

// Start-up: the credits a lost run left in play are paid once and the stored sessions settled as
// live play would have gone on: every ended count-up advances the lost run's streak (its 25th
// opens the pick and earns no diamonds, the others earn diamonds and may level up), a small win on
// the crazy-respin machine pays its respin, a wheel owed by a visit the player had left is turned
// out of sight (its sector drawn from `random`) and paid. A visit still open is kept to be resumed
// (see SpinSession::attach). Returns the credits added; `resumeOn` is the machine to open again.
struct Recovery {
  double added = 0;
  std::optional<rules::MachineId> resumeOn;
};
Recovery settleStoredSessions(services::PlayerProfile& profile, platform::Random& random);

}  // namespace bonus
