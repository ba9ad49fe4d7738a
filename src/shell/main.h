#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/display_object.h"
#include "platform/json.h"
#include "platform/runtime.h"
#include "rules/machine_id.h"
#include "shell/machine_page.h"

namespace services {
class AdManager;
class AdPacing;
class DoubledWin;
class ScorePost;
class VerifiedPlay;
}  // namespace services

namespace shell {

class Lobby;
class HourlyBonus;

// The shell: the root screen, alive for the whole run. It holds the profile, moves the player
// between the splash screen, the lobby and one machine at a time, places overlays above them, and
// answers the device's keys and lifecycle notices. The profile and the values a machine shares
// with it are in MachineParent, the part of the shell a machine screen sees.
class Main : public MachineParent, public std::enable_shared_from_this<Main> {
 public:
  explicit Main(platform::Runtime& rt);
  ~Main();

  platform::DisplayObject::Ptr view;  // "Main", on the stage

  // --- screen flow ---
  std::string whatsOpen;  // "", "lobby", "machine"
  std::shared_ptr<MachinePage> gameOnePage;
  std::shared_ptr<Lobby> lobbyPage;
  platform::DisplayObject::Ptr splashPage;
  double aspect = 0;
  platform::DisplayObject::Ptr settingPage;
  bool leaderBoardOn = false;
  int leaderBoardOpening = 0;  // counts openings, so a late post answer finds its own
  std::shared_ptr<services::AdManager> adSelector;
  std::unique_ptr<HourlyBonus> hourlyBonus;

  // --- what lasts across machine visits ---
  std::unique_ptr<services::DoubledWin> doubledWin;  // the period, its ticker and countdown
  std::unique_ptr<services::AdPacing> adPacing;      // bonus-game and leaderboard interstitials
  std::unique_ptr<services::ScorePost> scorePost;    // the leaderboard's post, kept while offline
  std::unique_ptr<services::VerifiedPlay> verified;  // deals and the journal
  services::VerifiedPlay& verifiedPlay() override { return *verified; }

  void meOnStage();
  void addSplashScreen();
  void addLobby();
  void openGame(rules::MachineId id);
  void openGameOne() { openGame(rules::MachineId::gameOne); }
  void openGameTwo() { openGame(rules::MachineId::gameTwo); }
  void openGameThree() { openGame(rules::MachineId::gameThree); }
  void openGameFour() { openGame(rules::MachineId::gameFour); }
  void openGameFive() { openGame(rules::MachineId::gameFive); }
  void openGameSix() { openGame(rules::MachineId::gameSix); }
  void openGameSeven() { openGame(rules::MachineId::gameSeven); }
  void openGameEight() { openGame(rules::MachineId::gameEight); }
  void openGameNine() { openGame(rules::MachineId::gameNine); }
  void openGameTen() { openGame(rules::MachineId::gameTen); }
  void openGameEleven() { openGame(rules::MachineId::gameEleven); }
  void openGameTwelve() { openGame(rules::MachineId::gameTwelve); }
  void gotoLobby(platform::TapEvent* e = nullptr) override;

  void handleKeys(platform::KeyEvent& e);
  // A phone held sideways: the game waits under the "turn your phone" page, its clock paused.
  void handleTurned(bool sideways);
  platform::DisplayObject::Ptr turnPage;
  void handleActivate();
  void handleDeactivate();

  // --- overlays and services the screens call ---
  void openSettingPage(bool fromMachine) override;
  void removeSettingPage();
  void openPaychart();
  void changeSoundStatus(platform::TapEvent* e = nullptr) override;
  // The quick-spin switch, kept in the profile; a spin under way keeps its own timing.
  void setQuickSpin(bool on);
  bool overlayOpen() const override;
  void toggleNotification();
  void scheduleHoulyNotification();
  void onNotification();
  void showLeaderBoard(platform::TapEvent* e = nullptr) override;
  void closeLeaderBoard();
  void displayIncentivizedAd(double valueBeforeView, double valueAfterView,
                             MachinePage* machine) override;
  void openMessageBox() override;
  void creditWherever(double amount, uint64_t owed, services::WinSource award,
                      services::BalanceEntry entry) override;
  void openRatePage(platform::TapEvent* e = nullptr) override;
  void loadInterAds(platform::TapEvent* e = nullptr) override;
  void showInterAds(platform::TapEvent* e = nullptr) override;
  // A bonus game opened (false) or closed (true): every opening loads an interstitial, every
  // second close shows it.
  void adForMini(bool gameClosed) override;
  void onVideoAdFinished(double value);
  // The notice that no rewarded video can be shown now.
  void showToast();
  // The notice of credits a run that ended had left owed, paid at this start-up.
  void showCreditsAdded(double amount);
  // What the store found at start-up (told when the lobby first opens) and saves the device
  // keeps refusing (told at once), each in a dialog with one button.
  static const platform::DialogRequest restoredNotice, startedNewNotice, savesFailingNotice;
  void tellPlayer(const platform::DialogRequest& notice);
  static constexpr double giftCredits = 10000;
  static constexpr double creditsAddedShownMs = 3000;
  void handleRate(const std::string& buttonName);
  platform::DisplayObject::Ptr ratePopUpPage;  // the rate prompt of this run, kept once shown
  bool ratePageAsked = false;                  // asked for, shown or waiting its turn

  // Adds a page on top of the shell and returns it.
  platform::DisplayObject::Ptr addOnTop(const std::string& className) override;

  // The shell's fields by their names, for the driver's `state`.
  platform::Json stateFields() const;

 private:
  void askExit();
  void keepModalOnTop();
  void applySoundSwitch();
  double creditsAddedAtStart_ = 0;            // shown when the lobby first opens
  std::optional<rules::MachineId> resumeOn_;  // the machine the first lobby opens again
  bool storeRecoveryTold_ = false;
};

}  // namespace shell
