#pragma once
// machineScreen: the one screen frame of all twelve machines. A machine is this frame bound to its
// own artwork class and driven by its data: the rules (reel constants, stop draw, pay rules, reel
// features) and the frame settings of machine_settings.h.
//
// The work is split by concern:
//   machine_screen.cpp  set-up on arrival, layout, controls, bet ladder, control lock, side controls
//   spin_cycle.cpp      moveReel, spinReel, finishSpin, startFastSpin
//   settlement.cpp      checkPayout, presentation, countWin, countOver, replayWin
//
// The spin itself (stake, stops, what is owed, its phase and every decision of its settlement) is
// the visit's bonus::SpinSession, `session`: the screen presents it, starting the animations a
// phase change asks for and forwarding the player's taps.
//   reel_features.cpp   gameFour's nudge, gameTwelve's crazy respin
//   pay_chart_page.cpp  the pay chart page, drawn from the pay rules, and its odds page
//   autoplay_panel.cpp  the autoplay panel's choices
//   prize_wheel.cpp     activateSpinWheel, spinOver, removeSpinWheel, the prize page and collect
//   wheel_screen.cpp    the separate wheel screen of gameEleven and gameTwelve
//   autoplay_screen.cpp autoplay on the screen: start, stop, the next spin, its panel; quick spin
//   celebration.cpp     the full-screen celebration of a big win
//
// Lifetime: the shell drops the screen when the player leaves, but a spin or count-up under way
// runs on out of sight. Every timer and tween that will call back into the screen is given the
// screen's shared_ptr as its owner (or holds it), so the screen lives until that work is done.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bonus/host.h"
#include "bonus/spin_session.h"
#include "machine/autoplay.h"
#include "machine/celebration.h"
#include "machine/machine_settings.h"
#include "machine/prize_wheel.h"
#include "machine/spin_timing.h"
#include "platform/clock.h"
#include "platform/display_object.h"
#include "platform/element_cache.h"
#include "platform/runtime.h"
#include "rules/machine_rules.h"
#include "shell/machine_page.h"

namespace machine {

using platform::DisplayObject;

class MachineScreen : public shell::MachinePage,
                      public bonus::Host,
                      public std::enable_shared_from_this<MachineScreen> {
 public:
  MachineScreen(rules::MachineId id, shell::MachineParent& parent);
  ~MachineScreen() override;

  // --- what the shell uses ---
  rules::MachineId id() const override { return machineRules.id; }
  DisplayObject::Ptr view() override { return view_; }
  void meOnStage() override;
  void removed() override;
  // owed: the credit owed that the count-up's end puts into the balance (0: none written).
  void countWin(double amount, uint64_t owed = 0) override;
  bool hasPayChart() const override { return settings.payChart; }
  void openPayChart() override;
  bool closeOwnOverlay() override;
  void showQuickSpin(bool on) override;
  void showSoundFrame(int frame) override;
  platform::Json stateFields() const override;
  // The doubled-win countdown (timerDisp) in place of the video button.
  void showCountdown(bool on) override;
  void showSecondsLeft(int seconds) override;
  void openAutoplayPanel() override;
  void deactivated() override { stopAutoplay(); }

  // --- what the bonus games and levels use (src/bonus) ---
  platform::Runtime& runtime() override { return rt; }
  services::PlayerProfile& profile() override { return prnt.ddSo; }
  services::VerifiedPlay& verifiedPlay() override { return prnt.verifiedPlay(); }
  bonus::BonusState& bonusState() override { return bonusState_; }
  bonus::SpinSession& spinSession() override { return session; }
  std::weak_ptr<bonus::Host> weakHost() override { return weak_from_this(); }
  double win() const override { return winMoney; }
  void setWin(double amount) override { winMoney = amount; }
  double bet() const override { return betMoney; }
  double screenAspect() const override { return aspect; }
  void adForMini(bool gameClosed) override { prnt.adForMini(gameClosed); }
  void loadInterAds() override { prnt.loadInterAds(); }
  void showInterAds() override { prnt.showInterAds(); }
  int advanceSpinStreak() override { return ++prnt.totalSpins; }
  Elsewhere elsewhere() override {
    return {[&parent = prnt](const std::string& className) { return parent.addOnTop(className); },
            [&parent = prnt](double amount, uint64_t owed) {
              parent.creditWherever(amount, owed, services::WinSource::levelUp,
                                    services::BalanceEntry::levelUpLeft);
            }};
  }

  // --- the machine's data ---
  const rules::MachineRules& machineRules;
  const MachineSettings& settings;
  shell::MachineParent& prnt;
  platform::Runtime& rt;

  // --- screen state, by the game's names ---
  std::array<double, 10> betArray;
  int betId = 0;
  double betMoney = 3;
  double winMoney = 0;
  double winMoneyAnim = 0;
  double aspect = 0;
  int totalSpin = 0;
  std::optional<double> oddRandom, oddWinRandom;
  std::string animType = "small";
  double progressiveVal = 50;
  int winId = 0;
  DisplayObject::Ptr payChartPage;
  bonus::SpinSession session;

  std::shared_ptr<platform::Timer> progressiveTimer;
  std::array<std::shared_ptr<platform::Timer>, 3> reelSpinTime;  // reel1SpinTime .. reel3SpinTime
  std::shared_ptr<platform::SoundChannel> spinSound;             // held only where it is cut
  std::shared_ptr<platform::SoundChannel> winCountSound;         // the looping count sound

  // --- set-up, controls, bet ladder (machine_screen.cpp) ---
  void resizeLayout();
  void alterBet(const std::string& pressedName);
  void maxAndSpin();
  void disableButton() override;
  void enableButton();
  bool controlsLocked() const { return locked_; }
  void closePayChart();
  void openSettingPage();
  void showVideo();
  void updateProgressive();
  void showBet();
  void showCredit(double amount) override;

  // --- spin cycle (spin_cycle.cpp) ---
  void moveReel();
  void spinReel(int reel);
  void finishSpin(int reel);
  void startFastSpin();

  // --- settlement (settlement.cpp) ---
  void checkPayout(double n1, double n2, double n3);
  // The doubling and the pending pick multiplier in force now.
  bonus::PayFactors payFactors() const;
  void beepSymbol();
  void animateFull();
  // wheelPrize: the count-up of a collected wheel prize, the one whose end frees the controls
  // that the wheel holds.
  void countOver(double amount, bool wheelPrize = false, uint64_t owed = 0);
  // The steps of countOver: the credit in one save, what follows it, the end sound.
  void creditCountUp(double amount, uint64_t owed);
  void startWhatComesNext(bonus::AfterCountUp next);
  void endCountSound(double amount);
  void replayWin() override;
  void checkSpinStreak();

  // --- autoplay and quick spin (autoplay_screen.cpp) ---
  // Starts autoplay with its first spin; false (nothing started) while a spin or bonus is under
  // way or the balance cannot pay the bet.
  bool startAutoplay(const AutoplayLimits& limits);
  // Autoplay ends; a spin under way still settles as usual.
  void stopAutoplay();
  void closeAutoplayPanel();
  bool quickSpinOn() const { return prnt.ddSo.quickSpin(); }
  Autoplay autoplay;
  DisplayObject::Ptr autoplayPanel;
  const SpinTiming* timing = &normalSpin;  // chosen at each spin's start

  // --- celebration (celebration.cpp) ---
  void celebrate(double amount);
  void skipCelebration();
  void celebrationCounted();
  CelebrationTier celebrationTier = CelebrationTier::none;
  DisplayObject::Ptr celebrationPage;
  bool countSkipped = false;  // the count-up jumps to its end at its next step

  // --- prize wheel (prize_wheel.cpp) ---
  void activateSpinWheel();
  void spinOver();
  // The sector is drawn: its prize is owed from now on (one save).
  void wheelPrizeDrawn(const rules::WheelSector& prize);
  double prizeFor(const rules::WheelSector& prize) const;
  void removeSpinWheel(const rules::WheelSector& prize);
  void collectWheelPrize();
  bool wheelUp() const { return session.wheelUp(); }
  PrizeWheelState prizeWheel;

  // --- reel features (reel_features.cpp) ---
  void checkNudge(double n1, double n2, double n3);
  void activateCrazy();

  // Elements by dotted path below the screen; null when the artwork lacks one.
  DisplayObject* el(std::string_view path) const override { return elements_.find(path); }
  DisplayObject::Ptr elPtr(std::string_view path) const override;
  DisplayObject::Ptr reel(int n) const { return elPtr("reel" + std::to_string(n)); }
  // The reel's y with stop value v on the pay line.
  double stopPosition(double v) const { return machineRules.reels.stopBase - v * 200; }
  bool onStage() const { return onStage_ && !removed_; }

  // The wheel's deal is asked for and not yet in: its press waits.
  bool wheelDealWaiting = false;

 private:
  // A short vibration as a reel stops, a longer one on a celebrated win; with the sound switch only.
  static constexpr int reelStopBuzzMs = 20;
  void buzz(int ms) {
    if (prnt.soundStatus == "on") rt.device().vibrate(ms);
  }
  // meOnStage's steps, in their order.
  void layoutByShape();
  void setReelWindows();
  void wireControls();
  void showFirstTexts();
  void hideUntilNeeded();
  void pulseBadge();
  void showLevel();
  void startProgressiveJackpot();
  // moveReel's steps.
  void lowerBetToBalance();
  void clearLastWin();
  void takeStake(bool saveLater);
  void hideSpinLights();
  void startReels();
  void playSpinSound(bool crazy);
  void drawSpinOdds();
  void hideWinLights();
  // Verified play: the spin's (or the respin's) deal, asked at the tap; the reels stop only once
  // its values are in (or the device drew the play itself).
  void askSpinDeal(bool crazy, bool forced);
  void spinDealt(bool crazy, const std::vector<double>* values);
  bool dealWaiting_ = false;
  std::array<bool, 3> stopDeferred_{};  // a reel's stop came due while the deal was awaited
  bonus::PayFactors tapFactors_;        // what the spin's win was owed at, at the tap
  // The wheel's deal, asked when the wheel is won, and what waits for it.
  void askWheelDeal(std::function<void()> then);
  void turnInMachineWheel();
  // removeSpinWheel's steps.
  double wheelPrizeAmount(const rules::WheelSector& prize);
  void showPrizePage(double amount, bool counted);
  void drawLevel();
  void hidePresentation();
  void stepCount(double amount, bool wheelPrize, uint64_t owed);
  // The next step of a count-up, 50 ms on.
  void scheduleCountStep(double amount, bool wheelPrize, uint64_t owed);
  // The win field, and a celebration's amount, show winMoneyAnim.
  void showCountedWin();
  void countWheelPrize(double amount, uint64_t owed);
  std::array<double, 3> drawOutcome();
  void startWheelLight();
  void leaveWheel();
  void settle(const std::array<double, 3>& compared);
  // A visit the last start-up kept open comes back: its bet, jackpot, pick, multiplier, wheel.
  void resume(const bonus::SpinSession::Resumed& r);
  std::optional<bonus::SpinSession::Resumed> resumed_;
  void showSymbolAnimations(const std::array<double, 3>& compared);
  void winLight();
  void shakeReels();
  // Autoplay's steps.
  void spinTapped();
  void afterCountUp(double amount);
  void autoplayNext();
  void showAutoplayLeft();
  bool playerBusyElsewhere() const;
  std::shared_ptr<platform::Timer> autoplayTimer_;

  DisplayObject::Ptr view_;
  // The elements looked up by path: the same few, many times a spin.
  mutable platform::ElementCache elements_{*view_};
  bonus::BonusState bonusState_;
  bool locked_ = false;
  bool onStage_ = false;
  bool removed_ = false;
};

}  // namespace machine
