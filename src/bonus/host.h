#pragma once
// What the bonus games and levels need of the machine screen they open on, and the state they
// keep there. The machine screen implements Host; the bonus layer knows nothing else of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display_object.h"

namespace platform {
class Runtime;
}
namespace services {
class PlayerProfile;
class VerifiedPlay;
}  // namespace services

namespace bonus {

class DONGame;
class SpinSession;

// The bonus games' and levels' state on one machine screen.
struct BonusState {
  platform::DisplayObject::Ptr miniGamePage;  // the multiplier pick while it is open
  platform::DisplayObject::Ptr congratsPage;  // the pick's confirmation while it is open
  std::shared_ptr<DONGame> donGame;           // double-or-nothing while it is open
  bool shouldOpenLevelUpPage = false;         // a level-up waits for its message
  int countUpsUnderWay = 0;                   // started and not yet credited
  bool singleMultiplier = false;              // a picked multiplier waits for the next win
  double singleMultiplierVal = 0;
  bool pickDealing = false;    // a box was pressed and its deal is awaited
  double diamondRequired = 0;  // diamonds for the next level
};

class Host {
 public:
  virtual ~Host() = default;

  virtual platform::Runtime& runtime() = 0;
  virtual services::PlayerProfile& profile() = 0;
  // The deals of verified play: a bonus game's draw asks for its values first.
  virtual services::VerifiedPlay& verifiedPlay() = 0;
  virtual BonusState& bonusState() = 0;
  // The visit's spin session, told of the phases the bonus games change.
  virtual SpinSession& spinSession() = 0;
  // Held by the games' timers and taps, which must not keep a left screen from going.
  virtual std::weak_ptr<Host> weakHost() = 0;

  // The latest count-up (the stake of double-or-nothing) and the bet in force.
  virtual double win() const = 0;
  virtual void setWin(double amount) = 0;
  virtual double bet() const = 0;
  // The screen's height over its width; from 2 the screen is stretched.
  virtual double screenAspect() const = 0;

  // The count-up that credits a win, and what goes with it; `owed`, when not 0, is the credit owed
  // (in the profile's credits in play) that its end puts into the balance.
  virtual void countWin(double amount, uint64_t owed = 0) = 0;
  virtual void replayWin() = 0;
  virtual void disableButton() = 0;
  virtual void showCredit(double amount) = 0;

  // Elements by dotted path below the screen; null when the artwork lacks one.
  virtual platform::DisplayObject::Ptr view() = 0;
  virtual platform::DisplayObject* el(std::string_view path) const = 0;
  virtual platform::DisplayObject::Ptr elPtr(std::string_view path) const = 0;

  // The ad pacing hooks: a bonus game opened (false) or closed (true); an interstitial to load or
  // to show around a level-up.
  virtual void adForMini(bool gameClosed) = 0;
  virtual void loadInterAds() = 0;
  virtual void showInterAds() = 0;
  // One more ended count-up in the run's spin streak, on whichever machine; the new count.
  virtual int advanceSpinStreak() = 0;
  // What a message needs when its turn comes after this screen has gone: the shell's top layer,
  // and a credit wherever the player is by then (the machine in front, or straight into the
  // balance), settling the credit `owed` in the profile. Both live for the run.
  struct Elsewhere {
    std::function<platform::DisplayObject::Ptr(const std::string& className)> addOnTop;
    std::function<void(double amount, uint64_t owed)> credit;  // a level-up's reward
  };
  virtual Elsewhere elsewhere() = 0;
};

}  // namespace bonus
