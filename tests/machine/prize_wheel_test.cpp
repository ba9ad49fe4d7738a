// The progressive jackpot, the in-machine wheel of gameOne to gameTen, the separate wheel screen of
// gameEleven and gameTwelve, the prize page and its collect, and the wheel decorations.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "machine/prize_wheel.h"
#include "machine/wheel_screen.h"
#include "platform/format.h"
#include "support/machine_support.h"

namespace {

using machine::WheelPhase;
using rules::MachineId;
using testing_support::GameOptions;
using testing_support::MachineGame;

// The random value that draws sector `winId`.
double sectorDraw(int winId) { return (winId + 0.5) / 12; }

// Stops with reel 3 on the machine's wheel stop whose own win is zero, or more than zero.
std::array<double, 3> wheelStops(MachineId id, bool winning) {
  const auto& r = rules::machineRules(id);
  for (int a = 0; a <= r.highestStop; ++a)
    for (int b = 0; b <= r.highestStop; ++b)
      if ((rules::evaluate(id, a, b, r.wheelStop).multiple > 0) == winning)
        return {double(a), double(b), r.wheelStop};
  ADD_FAILURE() << "no stops onto the wheel stop with winning " << winning;
  return {};
}

WheelPhase phase(MachineGame& m) { return m.screen->prizeWheel.phase; }

// Advances in steps of 10 ms until `done` holds, at most `limitMs`.
void runUntil(MachineGame& m, const std::function<bool()>& done, double limitMs = 20000) {
  for (double t = 0; !done() && t < limitMs; t += 10) m.g.advance(10);
  ASSERT_TRUE(done()) << "not reached within " << limitMs << " ms";
}

// Bet-one presses from 3 up to `bet`.
void betUpTo(MachineGame& m, double bet) {
  while (m.screen->betMoney < bet) ASSERT_TRUE(m.tap("buttonCont.betOneBtn"));
  ASSERT_EQ(m.screen->betMoney, bet);
}

// A spin onto the wheel stop (no win of its own) with the wheel's sector scripted after it.
void spinIntoWheel(MachineGame& m, int winId, bool winning = false) {
  m.spinOnto(wheelStops(m.machineId, winning));
  m.g.rt->random.queue({sectorDraw(winId)});
}

int prizePages(MachineGame& m) {
  int n = 0;
  for (auto& c : m.screen->view()->allChildren()) n += c->name == "spinWheelPopUp";
  return n;
}

int soundPlays(const std::vector<platform::Json>& log, const std::string& name,
               const std::string& type = "sound.play") {
  int n = 0;
  for (auto& e : log) n += e.str("type") == type && e.str("name") == name;
  return n;
}

TEST(ProgressiveJackpot, GrowsEveryThirtySecondsPaysAtTheBetAndStartsAgain) {
  MachineGame m(MachineId::gameEight);
  m.g.advance(29990);
  EXPECT_EQ(m.text("jackpotText"), "50");
  m.g.advance(10);  // -> 30 s: the first tick
  EXPECT_EQ(m.text("jackpotText"), "51");
  m.g.advance(10 * 60 * 1000 - 30000);  // -> 10 minutes on the machine
  EXPECT_EQ(m.text("jackpotText"), "70");
  EXPECT_EQ(m.state().num("progressiveVal", 0), 70);

  betUpTo(m, 100);
  spinIntoWheel(m, 4);  // the jackpot sector
  runUntil(m, [&] { return phase(m) == WheelPhase::prizeShown; });
  EXPECT_EQ(m.text("jackpotText"), "50") << "the jackpot starts again once it is won";
  EXPECT_EQ(m.state().num("progressiveVal", 0), 50);
  m.g.advance(1000);
  EXPECT_EQ(m.text("spinWheelPopUp.wheelBonus"), "7,000");
  ASSERT_TRUE(m.tap("spinWheelPopUp.collectBtn"));
  m.runUntilUnlocked();
  EXPECT_EQ(m.balance(), 50000 - 100 + 7000);
  EXPECT_EQ(m.text("winText"), "7,000");
}

TEST(ProgressiveJackpot, IsNotKeptAcrossVisits) {
  MachineGame m(MachineId::gameOne);
  m.g.advance(5 * 60 * 1000);
  ASSERT_EQ(m.text("jackpotText"), "60");
  m.screen.reset();
  m.g.main->gotoLobby();
  m.g.advance(5000);
  m.g.main->openGame(MachineId::gameOne);
  m.screen = std::dynamic_pointer_cast<machine::MachineScreen>(m.g.main->gameOnePage);
  EXPECT_EQ(m.text("jackpotText"), "50");
  EXPECT_EQ(m.state().num("progressiveVal", 0), 50);
  EXPECT_FALSE(m.g.profile().has("progressiveVal"));
}

TEST(PrizeWheel, SectorsPayTheirPrizeAtTheBet) {
  struct Case {
    MachineId id;
    double bet;
    int winId;
    double paid;
  };
  const Case cases[] = {
      {MachineId::gameEight, 3, 8, 120},          // 40 bets
      {MachineId::gameSix, 10, 0, 200},           // 20 bets; wheel stop 5
      {MachineId::gameThree, 50, 4, 2500},        // the jackpot at 50
      {MachineId::gameEleven, 50000, 0, 250000},  // the separate wheel's 5
      {MachineId::gameTwelve, 3, 9, 120},         // the separate wheel's 40
  };
  for (const Case& c : cases) {
    MachineGame m(c.id, 100000);
    SCOPED_TRACE(m.name + " sector " + std::to_string(c.winId));
    betUpTo(m, c.bet);
    spinIntoWheel(m, c.winId);
    runUntil(m, [&] { return m.screen->wheelUp(); });
    const double before = m.balance();
    EXPECT_EQ(before, 100000 - c.bet) << "the spin itself won nothing";
    EXPECT_EQ(m.playOutWheel(), c.paid);
    EXPECT_EQ(m.state().num("winId", -1), c.winId);
    EXPECT_EQ(m.balance(), before + c.paid);
    EXPECT_EQ(m.state().num("winMoney", 0), c.paid);
    EXPECT_EQ(m.state().str("wheelPhase"), "idle");
    EXPECT_EQ(prizePages(m), 0);
    EXPECT_FALSE(m.screen->controlsLocked());
  }
}

TEST(PrizeWheel, InMachineWheelPulsesTurnsAndStops) {
  MachineGame m(MachineId::gameEight);
  m.g.entries();
  spinIntoWheel(m, 7);  // final angle 210, 25 bets
  runUntil(m, [&] { return m.screen->wheelUp(); });
  auto* wheel = m.el("wheel");
  auto* anim = m.el("wheelSpinAnim");
  auto log = m.g.entries();
  bool loaded = false;
  for (auto& e : log) loaded |= e.str("type") == "ad.loadInterstitial";
  EXPECT_TRUE(loaded) << "an interstitial is loaded as the wheel starts";
  EXPECT_TRUE(m.screen->controlsLocked());
  EXPECT_FALSE(m.el("DONbtn")->visible);
  EXPECT_TRUE(anim->visible);
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_EQ(wheel->rotation, 0);

  m.g.advance(250);  // -> top of the pulse
  EXPECT_NEAR(wheel->scaleX, 1.2, 0.02);
  EXPECT_NEAR(wheel->scaleY, 1.2, 0.02);
  EXPECT_EQ(soundPlays(m.g.entries(), "wheelSpinSnd"), 0) << "the sound starts with the turn";
  m.g.advance(260);  // -> the pulse is over, the turn has begun
  EXPECT_DOUBLE_EQ(wheel->scaleX, 1);
  EXPECT_EQ(soundPlays(m.g.entries(), "wheelSpinSnd"), 1);
  m.g.advance(600);  // quintic ease-out: a tenth of the time covers much more than a tenth
  EXPECT_GT(wheel->rotation, 0.35 * (1800 + 210));
  EXPECT_EQ(phase(m), WheelPhase::turning);

  m.g.advance(5500);  // -> past the end of the 6 s turn
  EXPECT_DOUBLE_EQ(wheel->rotation, 1800 + 210);
  EXPECT_EQ(phase(m), WheelPhase::prizeShown);
  log = m.g.entries();
  EXPECT_EQ(soundPlays(log, "wheelSpinEndSnd"), 1);
  EXPECT_FALSE(anim->visible);
  EXPECT_EQ(anim->currentFrame(), 1);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(prizePages(m), 1);
}

TEST(PrizeWheel, PageCountsInTenTicksAndEndsOnTheAmount) {
  MachineGame m(MachineId::gameEight);
  // 35 is no prize on the bet ladder; a bet of 7 makes the 5-bet sector pay it.
  m.screen->betMoney = 7;
  m.g.rt->random.queue({sectorDraw(2)});
  m.screen->activateSpinWheel();
  runUntil(m, [&] { return phase(m) == WheelPhase::prizeShown; });
  EXPECT_EQ(m.text("spinWheelPopUp.wheelBonus"), "0");
  std::vector<std::string> shown;
  for (int tick = 0; tick < 10; ++tick) {
    m.g.advance(100);
    shown.push_back(m.text("spinWheelPopUp.wheelBonus"));
  }
  EXPECT_EQ(shown,
            (std::vector<std::string>{"3", "7", "10", "14", "17", "21", "24", "28", "31", "35"}));
  m.g.advance(1000);
  EXPECT_EQ(m.text("spinWheelPopUp.wheelBonus"), "35");

  // Grouped while counting.
  MachineGame big(MachineId::gameEight);
  big.screen->betMoney = 3000;
  big.g.rt->random.queue({sectorDraw(3)});  // 30 bets: 90,000
  big.screen->activateSpinWheel();
  runUntil(big, [&] { return phase(big) == WheelPhase::prizeShown; });
  big.g.advance(100);
  EXPECT_EQ(big.text("spinWheelPopUp.wheelBonus"), "9,000");
}

TEST(PrizeWheel, CollectDuringThePageCountPaysInFull) {
  MachineGame m(MachineId::gameEight);
  spinIntoWheel(m, 8);  // 40 x 3
  runUntil(m, [&] { return phase(m) == WheelPhase::prizeShown; });
  m.g.advance(250);
  ASSERT_EQ(m.text("spinWheelPopUp.wheelBonus"), "24");
  m.g.entries();
  ASSERT_TRUE(m.tap("spinWheelPopUp.collectBtn"));
  EXPECT_EQ(prizePages(m), 0) << "the page goes at once";
  EXPECT_EQ(phase(m), WheelPhase::counting);
  EXPECT_TRUE(m.screen->controlsLocked()) << "until the prize has counted up";
  auto log = m.g.entries();
  EXPECT_EQ(soundPlays(log, "winCountSnd"), 1);
  bool shownAd = false;
  for (auto& e : log) shownAd |= e.str("type") == "ad.showInterstitial";
  EXPECT_TRUE(shownAd);
  m.runUntilUnlocked();
  EXPECT_EQ(m.balance(), 49997 + 120);
  EXPECT_EQ(m.text("winText"), "120");
  EXPECT_EQ(soundPlays(m.g.entries(), "winEndSnd"), 1);
  EXPECT_EQ(m.g.shellState().num("totalSpins", 0), 2)
      << "the prize's count-up runs the spin streak";
}

TEST(PrizeWheel, PrizeCountUpDoesNotStartTheWheelAgain) {
  MachineGame m(MachineId::gameEight);
  spinIntoWheel(m, 1);
  runUntil(m, [&] { return m.screen->wheelUp(); });
  EXPECT_EQ(m.state().num("num3", 0), -1);
  m.playOutWheel();
  m.g.entries();
  m.g.advance(15000);
  EXPECT_EQ(phase(m), WheelPhase::idle);
  EXPECT_FALSE(m.screen->controlsLocked());
  EXPECT_EQ(soundPlays(m.g.entries(), "wheelSpinSnd"), 0);
  EXPECT_EQ(prizePages(m), 0);
  EXPECT_EQ(m.balance(), 49997 + 30);
}

TEST(PrizeWheel, SpinsOwnWinIsCreditedBeforeTheWheelStarts) {
  // gameSix's wheel stop 5 can be part of a win.
  MachineGame m(MachineId::gameSix);
  const auto stops = wheelStops(MachineId::gameSix, true);
  const double win = rules::evaluate(MachineId::gameSix, stops[0], stops[1], stops[2]).multiple * 3;
  ASSERT_GT(win, 0);
  spinIntoWheel(m, 0, true);
  runUntil(m, [&] { return m.el("DONbtn")->visible; });
  EXPECT_FALSE(m.screen->wheelUp()) << "the win is presented and counted first";
  runUntil(m, [&] { return m.screen->wheelUp(); });
  EXPECT_EQ(m.balance(), 49997 + win);
  EXPECT_EQ(m.text("winText"), platform::formatGrouped(win));
  EXPECT_FALSE(m.el("DONbtn")->visible);
  EXPECT_EQ(m.playOutWheel(), 60);
  EXPECT_EQ(m.balance(), 49997 + win + 60);
}

TEST(PrizeWheel, ControlsStayLockedWhileTheWheelIsUp) {
  // Another count-up may end while the wheel is up (a level-up reward, the gift). Its end must not
  // free a spin under the turning wheel, nor start gameTwelve's crazy respin.
  for (MachineId id : {MachineId::gameEight, MachineId::gameTwelve}) {
    MachineGame m(id);
    SCOPED_TRACE(m.name);
    spinIntoWheel(m, 2);
    runUntil(m, [&] { return m.screen->wheelUp(); });
    m.screen->countWin(6);
    m.g.advance(500);
    EXPECT_EQ(m.balance(), 49997 + 6);
    EXPECT_TRUE(m.screen->controlsLocked());
    EXPECT_FALSE(m.tap("buttonCont.spinBtn"));
    EXPECT_EQ(m.balance(), 49997 + 6) << "no spin was started";
    EXPECT_FALSE(m.state()["crazyStatus"].asBool(false));
    EXPECT_EQ(m.playOutWheel(), id == MachineId::gameEight ? 15 : 30);
    EXPECT_FALSE(m.screen->controlsLocked());
  }
}

TEST(SeparateWheel, SlidesInOverTheMachineAndUndoesTheTallStretch) {
  struct Case {
    int w, h;
    double scaleY;
  };
  for (Case c : {Case{1080, 1920, 1.0}, Case{1080, 2220, 1 / 1.15}}) {
    GameOptions o;
    o.deviceWidth = c.w;
    o.deviceHeight = c.h;
    MachineGame m(MachineId::gameEleven, 50000, o);
    SCOPED_TRACE(std::to_string(c.h));
    m.g.entries();
    spinIntoWheel(m, 3);
    runUntil(m, [&] { return m.screen->wheelUp(); });
    auto* page = m.el("spinWheel");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parent(), m.screen->view().get()) << "laid over the machine screen";
    EXPECT_NEAR(page->scaleY, c.scaleY, 1e-9);
    EXPECT_LT(page->y, -500);
    EXPECT_TRUE(m.screen->controlsLocked());
    bool loaded = false;
    for (auto& e : m.g.entries()) loaded |= e.str("type") == "ad.loadInterstitial";
    EXPECT_TRUE(loaded);
    m.g.advance(760);
    EXPECT_DOUBLE_EQ(page->y, 0);
    EXPECT_EQ(phase(m), WheelPhase::turning) << "the wheel waits for its button";
    m.g.advance(10000);
    EXPECT_EQ(phase(m), WheelPhase::turning);
    EXPECT_EQ(m.el("spinWheel.wheel")->rotation, 0);
  }
}

TEST(SeparateWheel, TurnsOnTheFirstPressOnlyAndShowsOnePrizePage) {
  MachineGame m(MachineId::gameEleven);
  spinIntoWheel(m, 9);                     // 40 bets, final angle 287
  m.g.rt->random.queue({sectorDraw(11)});  // would be the sector of a second turn
  runUntil(m, [&] { return m.screen->wheelUp(); });
  m.g.advance(800);
  m.g.entries();
  ASSERT_TRUE(m.tap("spinWheel.spinWheelBtn"));
  auto* wheel = m.el("spinWheel.wheel");
  m.g.advance(1000);
  const double midTurn = wheel->rotation;
  m.tap("spinWheel.spinWheelBtn");
  m.tap("spinWheel.spinWheelBtn");
  EXPECT_EQ(m.g.rt->random.queued(), 1u) << "no second draw";
  m.g.advance(4010);  // -> the 5 s turn has ended
  EXPECT_GT(wheel->rotation, midTurn);
  EXPECT_DOUBLE_EQ(wheel->rotation, 1440 + 287);
  auto log = m.g.entries();
  EXPECT_EQ(soundPlays(log, "wheelSpinSnd"), 1);
  EXPECT_EQ(soundPlays(log, "wheelSpinSnd", "sound.stop"), 1);
  EXPECT_EQ(soundPlays(log, "wheelSpinEndSnd"), 1);

  // The prize: the wheel slides away, then the page shows the amount at once.
  auto* page = m.el("spinWheel");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(prizePages(m), 0);
  m.g.advance(760);
  EXPECT_EQ(m.el("spinWheel"), nullptr);
  EXPECT_EQ(prizePages(m), 1);
  EXPECT_EQ(m.text("spinWheelPopUp.wheelBonus"), "120");
  m.tap("spinWheel.spinWheelBtn");  // gone: nothing there
  m.g.advance(5000);
  EXPECT_EQ(prizePages(m), 1);
  ASSERT_TRUE(m.tap("spinWheelPopUp.collectBtn"));
  EXPECT_FALSE(m.tap("spinWheelPopUp.collectBtn"));
  m.runUntilUnlocked();
  EXPECT_EQ(m.balance(), 49997 + 120);
  EXPECT_EQ(prizePages(m), 0);
}

TEST(SeparateWheel, BackEaseOutOvershootsTheFinalAngle) {
  MachineGame m(MachineId::gameTwelve);
  spinIntoWheel(m, 0);  // final angle 17
  runUntil(m, [&] { return m.screen->wheelUp(); });
  m.g.advance(800);
  ASSERT_TRUE(m.tap("spinWheel.spinWheelBtn"));
  auto* wheel = m.el("spinWheel.wheel");
  double highest = 0;
  for (int i = 0; i < 500; ++i) {
    m.g.advance(10);
    highest = std::max(highest, wheel->rotation);
  }
  EXPECT_GT(highest, 1440 + 17 + 1);
  EXPECT_DOUBLE_EQ(wheel->rotation, 1440 + 17);
}

TEST(WheelDecorations, AnimateThemselves) {
  MachineGame m(MachineId::gameEleven);
  // The in-machine light turns once in 20 s, linear.
  MachineGame eight(MachineId::gameEight);
  eight.g.advance(5000);
  EXPECT_NEAR(std::fmod(eight.el("wheelLight")->rotation, 360), 90, 1);

  spinIntoWheel(m, 0);
  runUntil(m, [&] { return m.screen->wheelUp(); });
  auto* page = m.el("spinWheel");
  platform::DisplayObject *blink = nullptr, *inside = nullptr;
  for (auto& c : page->allChildren()) {
    if (c->className == "wheelBlink") blink = c.get();
    if (c->className == "wheelInsideLight") inside = c.get();
  }
  ASSERT_TRUE(blink && inside);
  auto* b1 = blink->getChildByName("wheelBlink1");
  auto* b2 = blink->getChildByName("wheelBlink2");
  auto* light = inside->getChildByName("light");
  const double lightW = light->width();
  const double roller0 = m.el("spinWheel.roller")->rotation;
  // The rings step as decorations do: each value is at most one step (a 2 s fade's twelfth of a
  // second) behind the smooth one.
  const double step = 0.5 / platform::decorationStepsPerSec;

  m.g.advance(1000);
  EXPECT_NEAR(m.el("spinWheel.roller")->rotation - roller0, 180, 2);  // 360 in 2 s
  EXPECT_NEAR(m.el("spinWheel.spinWheelLight.light1")->alpha, 0.5, 0.02);
  EXPECT_NEAR(b1->alpha, 0.5, step);
  EXPECT_DOUBLE_EQ(b2->alpha, 1) << "the second ring waits 2 s";
  EXPECT_GT(light->width(), lightW);
  EXPECT_LT(light->alpha, 1);
  m.g.advance(1000);  // -> 2 s: the first ring is out, the second begins
  EXPECT_NEAR(b1->alpha, 0, step);
  m.g.advance(1000);  // -> 3 s
  EXPECT_NEAR(b1->alpha, 0.5, step);
  EXPECT_NEAR(b2->alpha, 0.5, step);
  const double stepMs = 1000 / platform::decorationStepsPerSec;
  m.g.advance(stepMs);  // its first step after 3 s
  EXPECT_NEAR(light->alpha, 1, 0.1) << "the inside light starts again from its first opacity";
  EXPECT_NEAR(light->width(), lightW, 60);
  m.g.advance(2950 - stepMs);  // -> just before its second end, within a step of 1120 / 3 s
  EXPECT_NEAR(light->width(), 1420, 10 + 1120 / 3.0 / platform::decorationStepsPerSec);

  // Once the wheel screen is gone, nothing of it runs on.
  m.playOutWheel();
  EXPECT_FALSE(m.g.rt->tweens.isTweening(b1));
  EXPECT_FALSE(m.g.rt->tweens.isTweening(light));
}

TEST(PrizeWheel, LeavingWhileTheWheelIsUpStillPaysThePrize) {
  // The side controls are never locked: the player may leave while the wheel turns, while the
  // separate wheel waits for its button, or (by the back key) while the prize page is up.
  struct Case {
    const char* what;
    MachineId id;
    double waitMs;  // after the wheel has started
    double paid;
  };
  const Case cases[] = {
      {"in-machine wheel turning", MachineId::gameEight, 2000, 90},
      {"in-machine prize page up", MachineId::gameEight, 6600, 90},
      {"separate wheel waiting", MachineId::gameEleven, 1000, 15},
      {"separate prize page up", MachineId::gameEleven, -1, 15},
  };
  for (const Case& c : cases) {
    MachineGame m(c.id);
    SCOPED_TRACE(c.what);
    spinIntoWheel(m, 3);  // 30 bets in the machine, 5 on the separate wheel
    runUntil(m, [&] { return m.screen->wheelUp(); });
    if (c.waitMs >= 0) {
      m.g.advance(c.waitMs);
    } else {
      m.g.advance(800);
      ASSERT_TRUE(m.tap("spinWheel.spinWheelBtn"));
      runUntil(m, [&] { return phase(m) == WheelPhase::prizeShown; });
    }
    std::weak_ptr<machine::MachineScreen> weak = m.screen;
    m.screen.reset();
    m.g.main->gotoLobby();
    m.g.advance(20000);
    EXPECT_EQ(m.balance(), 49997 + c.paid);
    EXPECT_TRUE(weak.expired()) << "and the screen is let go";
    EXPECT_EQ(m.g.shellState().num("totalSpins", 0), 2);
    m.g.advance(60000);
    EXPECT_EQ(m.balance(), 49997 + c.paid) << "paid once";
  }
}

TEST(PrizeWheel, ASpinLeftOnTheWheelStopStillTurnsItsWheelAndPays) {
  for (MachineId id : {MachineId::gameEight, MachineId::gameEleven}) {
    MachineGame m(id);
    SCOPED_TRACE(std::string(rules::machineName(id)));
    spinIntoWheel(m, 3);  // 30 bets in the machine, 5 on the separate wheel
    m.g.advance(600);     // reel 1 has stopped; the player leaves
    m.screen.reset();
    m.g.main->gotoLobby();
    m.g.advance(30000);
    EXPECT_EQ(m.balance(), 49997 + (id == MachineId::gameEight ? 90 : 15));
    m.g.advance(60000);
    EXPECT_EQ(m.balance(), 49997 + (id == MachineId::gameEight ? 90 : 15)) << "paid once";
  }
}

}  // namespace
