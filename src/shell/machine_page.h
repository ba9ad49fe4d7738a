#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display_object.h"
#include "platform/json.h"
#include "platform/runtime.h"
#include "rules/machine_id.h"
#include "services/countdown_view.h"
#include "services/credit_ledger.h"
#include "services/player_profile.h"

namespace services {
class VerifiedPlay;
}

namespace shell {

// The profile lives in the services, below every layer that reads it.
using services::PlayerProfile;

class MachinePage;

// What a machine screen may use of the shell, its parent `prnt`: the profile and the values that
// last across machine visits, and the overlays and services the screen calls. The shell `Main`
// implements it.
class MachineParent {
 public:
  MachineParent(platform::Runtime& runtime, platform::Store& profileStore)
      : rt(runtime), ddSo(profileStore) {}
  virtual ~MachineParent() = default;

  platform::Runtime& rt;
  PlayerProfile ddSo;
  double realHeight = 0;
  std::string soundStatus = "on";
  bool doubleTimerActive = false;  // true while a doubled-win period runs
  int totalSpins = 0;              // ended count-ups of the run, on every machine

  // The deals and journal of verified play, for the whole run.
  virtual services::VerifiedPlay& verifiedPlay() = 0;
  virtual void gotoLobby(platform::TapEvent* e = nullptr) = 0;
  virtual void openSettingPage(bool fromMachine) = 0;
  virtual void changeSoundStatus(platform::TapEvent* e = nullptr) = 0;
  virtual void showLeaderBoard(platform::TapEvent* e = nullptr) = 0;
  // The machine in front asks for a rewarded video that turns `valueBeforeView` into
  // `valueAfterView` when watched to its reward.
  virtual void displayIncentivizedAd(double valueBeforeView, double valueAfterView,
                                     MachinePage* machine) = 0;
  virtual void openMessageBox() = 0;
  // Counts an amount up on the machine in front, or, with none in front, puts it straight into the
  // balance (and the lobby's display); either way the credit `owed` (when not 0) is settled. The
  // ledger hears it as the award `award` or the balance entry `entry`.
  virtual void creditWherever(double amount, uint64_t owed, services::WinSource award,
                              services::BalanceEntry entry) = 0;
  // Adds a page of an artwork class on top of the shell and returns it.
  virtual platform::DisplayObject::Ptr addOnTop(const std::string& className) = 0;
  virtual void openRatePage(platform::TapEvent* e = nullptr) = 0;
  virtual void loadInterAds(platform::TapEvent* e = nullptr) = 0;
  virtual void showInterAds(platform::TapEvent* e = nullptr) = 0;
  // A bonus game opened (false) or closed (true).
  virtual void adForMini(bool gameClosed) = 0;
  // An overlay of the shell (settings, leaderboard, rate prompt) is over the machine.
  virtual bool overlayOpen() const { return false; }
};

// What the shell needs of a machine screen. The machine frame implements it; the shell creates
// one per visit through createMachinePage and throws it away on leaving. It also shows the
// doubled-win countdown while the period runs for it.
class MachinePage : public services::CountdownView {
 public:
  virtual ~MachinePage() = default;
  virtual rules::MachineId id() const = 0;
  virtual platform::DisplayObject::Ptr view() = 0;
  // Set-up on arrival, run once the view is on the stage under the shell.
  virtual void meOnStage() = 0;
  // The shell leaves the machine: repeating timers stop; work under way (a spin, a count-up)
  // still runs to its end and credits what it pays.
  virtual void removed() = 0;
  // A count-up of `amount`; `owed`, when not 0, is the credit owed (in the profile's credits in
  // play) that its end puts into the balance.
  virtual void countWin(double amount, uint64_t owed = 0) = 0;
  virtual bool hasPayChart() const = 0;
  virtual void openPayChart() = 0;
  // Frame 1 sound on, frame 2 off.
  virtual void showSoundFrame(int frame) = 0;
  // The screen's own fields by their names, for the driver's `state`.
  virtual platform::Json stateFields() const = 0;
  // The autoplay panel, from the settings overlay's entry.
  virtual void openAutoplayPanel() {}
  // The quick-spin switch changed (or the screen opened): the screen shows whether it is on.
  virtual void showQuickSpin(bool) {}
  // The back key: closes an overlay of the screen's own (pay chart, autoplay panel) and says
  // whether there was one; without one, back leaves the machine.
  virtual bool closeOwnOverlay() { return false; }
  // The page went to the background.
  virtual void deactivated() {}
};

// Builds the machine screen of `id` under the shell `parent` (defined by the machine frame).
std::shared_ptr<MachinePage> createMachinePage(rules::MachineId id, MachineParent& parent);

}  // namespace shell
