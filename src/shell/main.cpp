#include "shell/main.h"

#include <utility>

#include "bonus/spin_session.h"
#include "platform/format.h"
#include "platform/log.h"
#include "services/ad_manager.h"
#include "services/ad_pacing.h"
#include "services/config.h"
#include "services/credit_ledger.h"
#include "services/doubled_win.h"
#include "services/leaderboard.h"
#include "services/verified_play.h"
#include "shell/hourly_bonus.h"
#include "shell/lobby.h"

namespace shell {

using platform::DisplayObject;

Main::Main(platform::Runtime& runtime)
    : MachineParent(runtime, runtime.store(PlayerProfile::storeName)),
      view(DisplayObject::create(platform::Kind::Container, "Main")),
      hourlyBonus(std::make_unique<HourlyBonus>(*this)) {
  doubledWin = std::make_unique<services::DoubledWin>(rt.clock, doubleTimerActive);
  adPacing =
      std::make_unique<services::AdPacing>([this] { loadInterAds(); }, [this] { showInterAds(); });
  // A store that holds nothing and read without damage is a new game, journaled from its start.
  const bool newGame =
      ddSo.store().values().empty() && ddSo.store().recovery() == platform::StoreRecovery::none;
  // The copy of the profile in use is settled first: every read below sees the one that stays.
  ddSo.requireReadableBalance();
  verified = std::make_unique<services::VerifiedPlay>(rt, ddSo.store());
  verified->runStarted(newGame && ddSo.store().recovery() == platform::StoreRecovery::none);
  // The sound switch is kept in the profile, so a player who muted the game finds it muted.
  if (ddSo.soundStatus().value_or("on") == "off") soundStatus = "off";
  rt.notices.activate = [this] { handleActivate(); };
  rt.notices.deactivate = [this] { handleDeactivate(); };
  rt.notices.key = [this](platform::KeyEvent& e) { handleKeys(e); };
  rt.notices.turned = [this](bool sideways) { handleTurned(sideways); };
  scorePost = std::make_unique<services::ScorePost>(rt, ddSo.store());
  scorePost->setVerifiedPlay(verified.get());
  rt.notices.connection = [this](bool online) {
    if (!online) return;
    if (verified->verifiable()) scorePost->registerNow(rt.device().testDeviceId());
    scorePost->connectionBack();
  };
  // Registered before the first play, every play of a new game can be dealt.
  if (verified->verifiable()) scorePost->registerNow(rt.device().testDeviceId());
  rt.notices.savesFailing = [this] { tellPlayer(savesFailingNotice); };
  auto& dev = rt.device();
  if (dev.dialogsAvailable() && dev.notificationsAvailable()) {
    dev.registerNotifications();
    // Either notice (arrived while running, or resumed from it) cancels the reminder; the next
    // collection of the hourly bonus schedules it again.
    rt.notices.notification = [this](bool) { onNotification(); };
  }
}

Main::~Main() { rt.notices = {}; }

void Main::meOnStage() {
  auto& stage = rt.stage;
  stage.scaleMode = platform::ScaleMode::NoScale;
  stage.alignTop = true;
  aspect = stage.stageHeight() / stage.stageWidth();
  stage.fullScreen = true;
  rt.device().setFullScreen(true);
  stage.scaleMode = platform::ScaleMode::ShowAll;
  applySoundSwitch();

  // Stored numbers out of range are repaired before anything reads them.
  ddSo.boundStoredValues();
  ddSo.normaliseDiamond();
  addSplashScreen();
  // Credits a run that ended left owed are paid first, so that the repair below sees the balance
  // the player really holds; the lobby tells the player when it opens.
  const auto recovery = bonus::settleStoredSessions(ddSo, rt.random);
  creditsAddedAtStart_ = recovery.added;
  resumeOn_ = recovery.resumeOn;
  ddSo.normaliseBalanceAndLaunches();

  services::AdManager::Outcomes outcomes;
  outcomes.noVideo = [this] { showToast(); };
  outcomes.videoFinished = [this](double value) { onVideoAdFinished(value); };
  adSelector = std::make_shared<services::AdManager>(rt, std::move(outcomes));
  adSelector->meOnStage();

  auto& dev = rt.device();
  if (dev.socialAvailable() && dev.socialSupportsFacebook())
    dev.socialInitialise(services::config().facebookAppId, "");
}

DisplayObject::Ptr Main::addOnTop(const std::string& className) {
  DisplayObject::Ptr page;
  if (rt.library.hasClass(className)) {
    page = rt.create(className);
  } else {
    platform::logWarning("artwork class \"" + className + "\" is missing; an empty page stands in");
    page = DisplayObject::create();
  }
  page->name = className;
  view->addChild(page);
  return page;
}

void Main::addSplashScreen() {
  auto splash = addOnTop("splashScreen");
  splashPage = splash;
  keepModalOnTop();
  splash->x = rt.stage.stageWidth() / 2;
  if (aspect >= 2) splash->y = 80;
  if (auto bar = splash->childPtr("loadingBar")) {
    bar->setWidth(0);
    rt.tweens.tween(bar, 4, {platform::to("width", 325)});
  }
  std::weak_ptr<Main> self = weak_from_this();
  rt.clock.after(4000, [self, splash] {
    auto m = self.lock();
    if (!m) return;
    m->addLobby();
    splash->removeFromParent();
    m->rt.tweens.killTweensOf(splash->find("loadingBar"));
  });
}

void Main::addLobby() {
  whatsOpen = "lobby";
  if (lobbyPage) lobbyPage->removed();
  lobbyPage = std::make_shared<Lobby>(*this);
  auto& lobby = *lobbyPage;
  view->addChild(lobby.view);
  keepModalOnTop();
  lobby.view->x = 480;
  lobby.layout();
  if (auto* m = lobby.el("hourlyBonusMc")) m->visible = false;
  lobby.showCredits(ddSo.balanceOr0());
  lobby.applyUnlocks();
  rt.announce("Lobby. Balance " + platform::formatGrouped(ddSo.balanceOr0()) + " credits, level " +
              platform::formatPlain(ddSo.levelNumber().value_or(1)));
  hourlyBonus->checkHourlyBonus();
  if (auto* b = lobby.el("settingsBtn"))
    b->onTap = [this](platform::TapEvent&) { openSettingPage(false); };
  lobby.updateLevel();
  loadInterAds();
  lobby.startWheels();
  if (creditsAddedAtStart_ > 0) showCreditsAdded(std::exchange(creditsAddedAtStart_, 0));
  if (!storeRecoveryTold_) {
    storeRecoveryTold_ = true;
    switch (ddSo.store().recovery()) {
      case platform::StoreRecovery::none: break;
      case platform::StoreRecovery::restoredLastGood: tellPlayer(restoredNotice); break;
      case platform::StoreRecovery::startedNew: tellPlayer(startedNewNotice); break;
    }
  }
  // The saved switch also silences the lobby.
  if (ddSo.soundStatus().value_or("") == "off") rt.sound.setVolume(0);
  // A machine visit a lost run left open (a wheel owed, a pick, a multiplier) goes on at once.
  if (auto id = std::exchange(resumeOn_, std::nullopt)) openGame(*id);
}

void Main::openGame(rules::MachineId id) {
  whatsOpen = "machine";
  if (lobbyPage) {
    lobbyPage->view->removeFromParent();
    lobbyPage->removed();
    lobbyPage.reset();
  }
  gameOnePage = createMachinePage(id, *this);
  auto v = gameOnePage->view();
  view->addChild(v);
  keepModalOnTop();
  v->x = rt.stage.stageWidth() / 2;
  gameOnePage->meOnStage();
  showInterAds();
}

void Main::gotoLobby(platform::TapEvent*) {
  removeSettingPage();
  if (gameOnePage) {
    auto page = std::move(gameOnePage);
    doubledWin->machineLeft(page.get());  // the period runs on without its countdown
    page->view()->removeFromParent();
    page->removed();
  }
  addSplashScreen();
}

void Main::keepModalOnTop() {
  // A modal over the shell stays above the screen that replaces the one it opened on: hidden
  // under it, its turn would never end.
  auto page = rt.modals.shownPage();
  if (page && page->parent() == view.get()) view->addChild(page);
}

void Main::handleTurned(bool sideways) {
  if (sideways && !turnPage) {
    turnPage = addOnTop("turnPhone");
    turnPage->x = rt.stage.stageWidth() / 2;
    // Its backdrop covers the whole screen, as wide as a phone held sideways shows, not only the
    // design area's column.
    if (auto* backdrop = turnPage->getChildAt(0)) {
      const platform::Rect seen = rt.stage.visibleArea();
      backdrop->x = seen.x - turnPage->x;
      backdrop->y = seen.y;
      backdrop->setWidth(seen.w);
      backdrop->setHeight(seen.h);
    }
    rt.setPaused(true);
    rt.announce("Turn your phone upright to play");
  } else if (!sideways && turnPage) {
    turnPage->removeFromParent();
    turnPage.reset();
    rt.setPaused(false);
  }
}

void Main::handleKeys(platform::KeyEvent& e) {
  e.preventDefault();
  if (turnPage) return;  // nothing moves until the phone is upright
  // Back answers the rate prompt first, as "later".
  if (ratePopUpPage && ratePopUpPage->parent()) handleRate("laterBtn");
  else if (leaderBoardOn) closeLeaderBoard();
  else if (settingPage) removeSettingPage();
  else if (whatsOpen == "lobby") askExit();
  else if (gameOnePage && !gameOnePage->closeOwnOverlay()) gotoLobby();
}

void Main::askExit() {
  platform::DialogRequest d{"EXIT?", "Are you sure you want to exit?", {"YES", "NO"}};
  rt.showDialog(d, [this](const std::string& label) {
    if (label == "YES") rt.device().exitApp();
  });
}

void Main::handleActivate() {
  rt.device().keepAwake(true);
  if (soundStatus == "on") rt.sound.setVolume(1);
}

void Main::handleDeactivate() {
  if (gameOnePage) gameOnePage->deactivated();
  rt.device().keepAwake(false);
  rt.sound.setVolume(0);
}

void Main::applySoundSwitch() { rt.sound.setVolume(soundStatus == "on" ? 1 : 0); }

// --- settings overlay ---

void Main::openSettingPage(bool fromMachine) {
  removeSettingPage();
  auto page = addOnTop("settings");
  settingPage = page;
  page->x = rt.stage.stageWidth() / 2;
  auto* sound = page->getChildByName("soundOnOff");
  if (sound && soundStatus == "off") sound->gotoAndStop(2);
  auto* notify = page->getChildByName("notificationBtn");
  if (notify) notify->gotoAndStop(ddSo.notificationsOn() ? 1 : 2);
  auto wire = [&](const char* name, const std::function<void()>& fn) {
    if (auto* b = page->getChildByName(name)) b->onTap = [fn](platform::TapEvent&) { fn(); };
  };
  wire("soundOnOff", [this] { changeSoundStatus(); });
  wire("leaderBoard", [this] { showLeaderBoard(); });
  wire("notificationBtn", [this] { toggleNotification(); });
  wire("paychartBtn", [this] { openPaychart(); });
  wire("lobbyBtn", [this] { gotoLobby(); });
  wire("reviewBtn", [this] { openRatePage(); });
  wire("blackArea", [this] { removeSettingPage(); });
  wire("quickSpinBtn", [this] { setQuickSpin(!ddSo.quickSpin()); });
  wire("autoplayBtn", [this] {
    removeSettingPage();
    if (gameOnePage) gameOnePage->openAutoplayPanel();
  });
  if (auto* quick = page->getChildByName("quickSpinBtn"))
    quick->gotoAndStop(ddSo.quickSpin() ? 1 : 2);
  auto hide = [&](const char* name) {
    if (auto* b = page->getChildByName(name)) b->visible = false;
  };
  auto* menuBg = page->getChildByName("menuBg");
  if (!fromMachine) {
    hide("lobbyBtn");
    hide("leaderBoard");
    hide("paychartBtn");
    if (menuBg) menuBg->gotoAndStop(2);
  } else {
    if (menuBg) menuBg->gotoAndStop(1);
    hide("notificationBtn");
    hide("reviewBtn");
  }
  // The play options belong to a machine.
  if (!fromMachine) {
    hide("quickSpinBtn");
    hide("autoplayBtn");
  }
  if (menuBg) {
    menuBg->mouseEnabled = false;
    menuBg->mouseChildren = false;
  }
}

void Main::removeSettingPage() {
  if (!settingPage) return;
  settingPage->removeFromParent();
  settingPage.reset();
}

void Main::openPaychart() {
  removeSettingPage();
  if (gameOnePage && gameOnePage->hasPayChart()) gameOnePage->openPayChart();
}

void Main::changeSoundStatus(platform::TapEvent*) {
  soundStatus = soundStatus == "on" ? "off" : "on";
  int frame = soundStatus == "on" ? 1 : 2;
  rt.sound.setVolume(soundStatus == "on" ? 1 : 0);
  if (gameOnePage) gameOnePage->showSoundFrame(frame);
  if (settingPage)
    if (auto* s = settingPage->getChildByName("soundOnOff")) s->gotoAndStop(frame);
  ddSo.setSoundStatus(soundStatus);
  ddSo.save();
}

void Main::setQuickSpin(bool on) {
  ddSo.setQuickSpin(on);
  ddSo.save();
  if (gameOnePage) gameOnePage->showQuickSpin(on);
  if (settingPage)
    if (auto* q = settingPage->getChildByName("quickSpinBtn")) q->gotoAndStop(on ? 1 : 2);
}

bool Main::overlayOpen() const {
  return settingPage || leaderBoardOn || (ratePopUpPage && ratePopUpPage->parent());
}

void Main::toggleNotification() {
  bool on = ddSo.notificationsOn();
  ddSo.setNotificationStatus(!on);
  ddSo.save();
  if (settingPage)
    if (auto* n = settingPage->getChildByName("notificationBtn")) n->gotoAndStop(on ? 2 : 1);
  if (on && rt.device().notificationsAvailable()) rt.device().cancelAllNotifications();
}

void Main::scheduleHoulyNotification() {
  if (!rt.device().notificationsAvailable()) return;
  platform::NotificationRequest n;
  n.id = HourlyBonus::DAILY_NOTIFICATION_ID;
  n.firstDueWallMs = rt.wallClockMs() + HourlyBonus::hourMs;
  n.repeatIntervalMs = 24 * HourlyBonus::hourMs;
  n.title = "Quellomar Casino";
  n.body = "Hourly Bonus ready! Collect Now";
  n.actionLabel = "Play Now";
  n.payload = {{"coins", "2"}};
  rt.device().scheduleNotification(n);
}

void Main::onNotification() {
  if (rt.device().notificationsAvailable())
    rt.device().cancelNotification(HourlyBonus::DAILY_NOTIFICATION_ID);
}

// --- leaderboard ---

void Main::showLeaderBoard(platform::TapEvent*) {
  leaderBoardOn = true;
  int opening = ++leaderBoardOpening;
  auto backdrop = addOnTop("loading");
  backdrop->name = "leaderClose";
  backdrop->alpha = 1;
  backdrop->onTap = [this](platform::TapEvent&) { closeLeaderBoard(); };
  auto close = addOnTop("closeButtonBtn");
  close->name = "closeButtonMc";
  close->x = 496;
  close->y = 220;
  close->onTap = [this](platform::TapEvent&) { closeLeaderBoard(); };
  const std::string deviceId = rt.device().testDeviceId();
  if (!rt.device().online()) {
    // No page can load: a card of the game's own says so, and the post waits for the connection.
    // The page's frame and its "loading" stay hidden: nothing is on its way.
    close->visible = false;
    for (const char* part : {"pageFrame", "loadingText"})
      if (auto* p = backdrop->getChildByName(part)) p->visible = false;
    auto card = addOnTop("leaderboardOffline");
    card->x = 480;
    if (auto* b = card->find("closeBtn"))
      b->onTap = [this](platform::TapEvent&) { closeLeaderBoard(); };
    rt.announce("The leaderboard needs a connection");
    scorePost->send(ddSo.balanceOr0(), ddSo.levelNumber().value_or(0), deviceId, nullptr);
    return;
  }
  // The page is read after the post is stored, so that it ranks the balance just posted; the
  // "loading" backdrop shows meanwhile. Closed before the answer: no page.
  scorePost->send(
      ddSo.balanceOr0(), ddSo.levelNumber().value_or(0), deviceId, [this, opening, deviceId] {
        if (leaderBoardOn && opening == leaderBoardOpening)
          rt.device().showWebView(services::leaderboardPageUrl(ddSo.balanceOr0(), deviceId),
                                  {100, 290, 770, 1000});
      });
}

void Main::closeLeaderBoard() {
  // Only a close of an open leaderboard counts for the interstitials.
  if (!leaderBoardOn) return;
  leaderBoardOn = false;
  if (auto* b = view->getChildByName("leaderClose")) b->removeFromParent();
  if (auto* c = view->getChildByName("closeButtonMc")) c->removeFromParent();
  if (auto* o = view->getChildByName("leaderboardOffline")) o->removeFromParent();
  rt.device().closeWebView();
  adPacing->leaderboardClosed();  // the first close loads an interstitial, the next shows it
}

// --- ads ---

void Main::loadInterAds(platform::TapEvent*) {
  if (adSelector) adSelector->loadInterAds();
}

void Main::showInterAds(platform::TapEvent*) {
  if (adSelector) adSelector->showInterAds();
}

void Main::adForMini(bool gameClosed) { adPacing->adForMini(gameClosed); }

void Main::displayIncentivizedAd(double before, double after, MachinePage* machine) {
  // Held weakly, and only the machine in front: the countdown must never reach a screen that is
  // gone by the time the video closes.
  std::weak_ptr<MachinePage> asker;
  if (machine && gameOnePage.get() == machine) asker = gameOnePage;
  doubledWin->askedBy(asker);
  if (adSelector) adSelector->showVideo(before, after);
  else showToast();
}

void Main::onVideoAdFinished(double value) { doubledWin->onVideoAdFinished(value); }

void Main::showToast() {
  auto toast = addOnTop("noVideoToast");
  toast->x = 480;
  toast->y = 1340;
  // Each notice is removed by its own timer, which holds only the notice.
  rt.clock.after(2500, [toast] { toast->removeFromParent(); });
}

void Main::showCreditsAdded(double amount) {
  auto notice = addOnTop("creditsAddedToast");
  notice->x = 480;
  notice->y = 1340;
  if (auto* t = notice->find("creditsAddedText"))
    t->text = "WELCOME BACK! +" + platform::formatGrouped(amount) + " CREDITS ADDED";
  rt.clock.after(creditsAddedShownMs, [notice] { notice->removeFromParent(); });
}

const platform::DialogRequest Main::restoredNotice{
    "Saved game restored",
    "Your last save could not be read, so your game goes on from the save before it.",
    {"OK"}};
const platform::DialogRequest Main::startedNewNotice{
    "New game started",
    "Your saved game could not be read, so a new one has started. The damaged copies are kept on "
    "this device.",
    {"OK"}};
const platform::DialogRequest Main::savesFailingNotice{
    "Progress cannot be saved",
    "This device refuses to save the game (its storage may be full or blocked). You can play on, "
    "but what happens from now on is lost when the game closes, unless the device lets the game "
    "save again.",
    {"OK"}};

void Main::tellPlayer(const platform::DialogRequest& notice) {
  if (!rt.showDialog(notice, [](const std::string&) {}))
    rt.announce(notice.title + ". " + notice.message);
}

void Main::openMessageBox() {
  platform::DialogRequest d{"No Credits", "Heres a bonus 10k credits", {"Thank You"}};
  // The gift is owed from the moment it is offered.
  const uint64_t owed = ddSo.credits().add(services::credit::gift, giftCredits);
  ddSo.save();
  // However the dialog is dismissed, the gift is counted up on the machine in front. Should the
  // player have left it meanwhile, the credits go straight into the balance rather than be lost.
  rt.showDialog(d, [this, owed](const std::string&) {
    creditWherever(giftCredits, owed, services::WinSource::gift, services::BalanceEntry::gift);
  });
}

void Main::creditWherever(double amount, uint64_t owed, services::WinSource award,
                          services::BalanceEntry entry) {
  if (gameOnePage) {
    services::ledgerAward(amount, award);
    gameOnePage->countWin(amount, owed);
  } else {
    ddSo.setBalance(ddSo.balanceOr0() + amount);
    services::ledgerCredit(amount, entry);
    if (owed) ddSo.credits().remove(owed);
    ddSo.save();
    if (lobbyPage) lobbyPage->showCredits(ddSo.balanceOr0());
  }
}

void Main::openRatePage(platform::TapEvent*) {
  if (ddSo.totalOpen().value_or(0) >= 1 && !ratePopUpPage && !ratePageAsked && !ddSo.rated()) {
    ratePageAsked = true;
    // Over the shell, so it waits its turn on any screen.
    rt.modals.requestPage("ratePage", [this] {
      auto page = addOnTop("ratePage");
      page->x = 480;
      ratePopUpPage = page;
      rt.announce("Enjoying the game? Please rate us 5 stars!");
      for (const char* name : {"laterBtn", "neverBtn", "reviewBtn"})
        if (auto* b = page->getChildByName(name))
          b->onTap = [this](platform::TapEvent& e) { handleRate(e.currentTarget->name); };
      return page;
    });
  }
  removeSettingPage();
}

void Main::handleRate(const std::string& name) {
  if (name == "reviewBtn") rt.device().openUrl(services::config().storePage);
  if (name == "neverBtn" || name == "reviewBtn") {
    ddSo.setRatedStatus("rated");
    ddSo.save();
  }
  if (ratePopUpPage) ratePopUpPage->removeFromParent();  // stays remembered: once per run
  rt.modals.poll();  // the next in line opens now, whatever closed it (a tap, the back key)
}

platform::Json Main::stateFields() const {
  platform::Json s;
  s.set("whatsOpen", whatsOpen);
  s.set("aspect", aspect);
  s.set("realHeight", realHeight);
  s.set("settingPage", settingPage != nullptr);
  s.set("leaderBoardOn", leaderBoardOn);
  s.set("turned", turnPage != nullptr);
  s.set("totalSpins", totalSpins);
  s.set("doubleTimerActive", doubleTimerActive);
  s.set("doubleTimeLeft", doubledWin->doubleTimeLeft);
  s.set("mini", adPacing->mini);
  s.set("leaderAds", adPacing->leaderAds);
  s.set("soundStatus", soundStatus);
  s.set("gameOnePage", gameOnePage
                           ? platform::Json(std::string(rules::machineName(gameOnePage->id())))
                           : platform::Json());
  s.set("volume", rt.sound.volume());
  s.set("modalShown", rt.modals.shownName());
  platform::Json waiting;
  waiting.array();
  for (const auto& n : rt.modals.waitingNames()) waiting.push(n);
  s.set("modalsWaiting", waiting);
  s.set("bonusAmountWon", hourlyBonus->bonusAmountWon);
  if (adSelector) {
    s.set("selectedPerson", adSelector->selectedPerson);
    s.set("interIsShown", adSelector->interIsShown);
  }
  return s;
}

}  // namespace shell
