#include <gtest/gtest.h>

#include "support/machine_support.h"

using rules::MachineId;
using testing_support::MachineGame;

namespace {
using Stops = std::array<double, 3>;
// gameEight at bet 3: 1-2-3 pays nothing, 5-5-5 pays 24 (8 bets).
constexpr Stops losing{1, 2, 3};
constexpr Stops eightBets{5, 5, 5};

// Queues the draws for several spins in turn, so the n-th coming spin lands on the n-th entry.
void queueSpins(MachineGame& m, const std::vector<Stops>& spins) {
  for (const auto& s : spins) m.g.rt->random.queue(testing_support::spinOnto(m.machineId, s));
}

// Runs until autoplay has stopped and the last spin has settled, at most `limitMs`.
void runOut(MachineGame& m, double limitMs = 60000) {
  // Both conditions are needed: autoplay can be over while its last spin is still turning, and
  // between two spins the controls may be free while autoplay goes on.
  for (double t = 0; (m.screen->autoplay.running() || m.screen->controlsLocked()) && t < limitMs;
       t += 10)
    m.g.advance(10);
  // A failed assertion here returns from runOut only; the calling test carries on with its own
  // checks.
  ASSERT_FALSE(m.screen->autoplay.running()) << "autoplay still runs after " << limitMs << " ms";
  // Nothing more starts by itself.
  const double spins = m.state().num("totalSpin", -1);
  m.g.advance(5000);
  EXPECT_EQ(m.state().num("totalSpin", -1), spins);
}

// Counts finished count-ups, not started spins, so a spin still turning is not in it. A missing
// field reads as -1, which matches no expected count.
double spins(MachineGame& m) { return m.state().num("totalSpin", -1); }
}  // namespace

TEST(Autoplay, CountsAndLimitsDecideHowManySpinsRun) {
  struct Case {
    const char* command;
    std::vector<Stops> spins;  // what the spins stop on, in turn
    double ran;
  };
  // The arguments are the number of spins, the loss limit in credits, the single-win limit in bets
  // and the bonus word. A loss limit of 0 means none: in "autoplay 10 0 5" the first spin loses 3
  // and the run goes on. Each row queues one spin more than should run, so a run that goes too far
  // still has a known result.
  const Case cases[] = {
      {"autoplay 3", {losing, losing, losing, losing}, 3},
      {"autoplay 1", {eightBets, losing}, 1},
      // Loss limit 5 at bet 3: 3 lost is not more than 5, 6 is.
      {"autoplay 100 5", {losing, losing, losing}, 2},
      // A single win above 5 bets stops; the losing spin before it does not.
      {"autoplay 10 0 5", {losing, eightBets, losing}, 2},
      // A win of 8 bets is not above 8.
      {"autoplay 3 0 8", {eightBets, eightBets, eightBets, losing}, 3},
      // A win with its double-or-nothing offer stops when asked to.
      {"autoplay 5 0 0 bonus", {losing, eightBets, losing}, 2},
  };
  for (const auto& c : cases) {
    MachineGame m(MachineId::gameEight);
    queueSpins(m, c.spins);
    auto answer = m.g.cmd(c.command);
    ASSERT_TRUE(answer["ok"].asBool()) << c.command << " " << answer.dump();
    runOut(m);
    EXPECT_EQ(spins(m), c.ran) << c.command;
    // A limit clears the remaining count too: "autoplay 100 5" ends after two spins with 0 left,
    // not 98.
    EXPECT_EQ(m.state().num("autoplayLeft", -1), 0) << c.command;
    EXPECT_FALSE(m.el("buttonCont.spinBtn.autoplayBadge")->visible);
    EXPECT_FALSE(m.screen->controlsLocked());
  }
}

TEST(Autoplay, EverySpinTakesItsStakeAndIsCreditedAsATappedOne) {
  MachineGame tapped(MachineId::gameEight), auto3(MachineId::gameEight);
  const std::vector<Stops> spins3{losing, eightBets, losing};
  // The same three results are first played by hand, to give a balance that autoplay has to match.
  for (const auto& s : spins3) {
    tapped.spinOnto(s);
    tapped.runUntilUnlocked();
  }
  queueSpins(auto3, spins3);
  ASSERT_TRUE(auto3.g.cmd("autoplay 3")["ok"].asBool());
  EXPECT_EQ(auto3.state().num("autoplayLeft", -1), 2) << "the first spin has started";
  EXPECT_EQ(auto3.text("buttonCont.spinBtn.autoplayBadge.autoplayText"), "2");
  EXPECT_TRUE(auto3.el("buttonCont.spinBtn.autoplayBadge")->visible);
  EXPECT_EQ(auto3.balance(), 50000 - 3) << "staked and saved at once";
  runOut(auto3);
  EXPECT_EQ(auto3.balance(), tapped.balance());
  // The fixed figure guards against both machines being wrong in the same way: three stakes of 3
  // and one win of 8 x 3 give 50015.
  EXPECT_EQ(auto3.balance(), 50000 - 9 + 24);
}

TEST(Autoplay, UntilStoppedRunsUntilATapOnSpinWhichLetsTheSpinSettle) {
  MachineGame m(MachineId::gameEight);
  queueSpins(m, std::vector<Stops>(4, losing));
  ASSERT_TRUE(m.g.cmd("autoplay until")["ok"].asBool());
  // In this mode the field holds a word instead of a number; once stopped it reads as the number 0
  // again.
  EXPECT_EQ(m.state()["autoplayLeft"].asString(), "until");
  EXPECT_EQ(m.text("buttonCont.spinBtn.autoplayBadge.autoplayText"), "AUTO");
  // Three spins settle and the fourth is under way.
  for (double t = 0; spins(m) < 3 && t < 20000; t += 10) m.g.advance(10);
  // The third spin has settled but the fourth may not have begun. Waiting for the lock makes sure
  // the tap falls into a running spin, where it means stop and not spin.
  for (double t = 0; !m.screen->controlsLocked() && t < 2000; t += 10) m.g.advance(10);
  ASSERT_TRUE(m.screen->controlsLocked());
  EXPECT_TRUE(m.tap("buttonCont.spinBtn")) << "Spin takes taps while autoplay runs";
  EXPECT_EQ(m.state().num("autoplayLeft", -1), 0);
  EXPECT_FALSE(m.tap("buttonCont.spinBtn")) << "a second tap starts no spin under the one running";
  runOut(m);
  EXPECT_EQ(spins(m), 4);
  EXPECT_EQ(m.balance(), 50000 - 12);
}

TEST(Autoplay, StopsWhenThePlayerOrTheGameTurnsAway) {
  struct Case {
    const char* what;
    double balance;
    std::function<void(MachineGame&)> during;  // done while the second spin runs
  };
  const Case cases[] = {
      {"leaving", 50000, [](MachineGame& m) { m.g.main->gotoLobby(); }},
      {"page hidden", 50000, [](MachineGame& m) { m.g.cmd("deactivate"); }},
      {"settings", 50000, [](MachineGame& m) { m.g.main->openSettingPage(true); }},
      // The second spin's diamond is the 50th: its count-up opens the LEVEL UP message.
      {"level-up message", 50000, [](MachineGame& m) { m.g.main->ddSo.setDiamond(49); }},
      // 9 at bet 3: the second spin leaves 3, which opens the no-credits dialog.
      {"dialog", 9, [](MachineGame&) {}},
  };
  for (const auto& c : cases) {
    MachineGame m(MachineId::gameEight, c.balance);
    queueSpins(m, {losing, losing, losing});
    ASSERT_TRUE(m.g.cmd("autoplay 3")["ok"].asBool()) << c.what;
    // (The first spin's end opens the rate prompt on a fresh profile, which closes any settings.)
    for (double t = 0; !(m.screen->totalSpin == 1 && m.screen->controlsLocked()) && t < 10000;
         t += 10)
      m.g.advance(10);
    c.during(m);
    for (double t = 0; m.screen->controlsLocked() && t < 10000; t += 10) m.g.advance(10);
    m.g.advance(5000);
    EXPECT_FALSE(m.screen->autoplay.running()) << c.what;
    EXPECT_EQ(m.screen->totalSpin, 2) << c.what;
    EXPECT_EQ(m.balance(), c.balance - 6) << c.what << ": the spin under way is settled";
  }
}

TEST(Autoplay, StopsWhenTheBalanceCannotPayTheBetRatherThanLoweringIt) {
  // One spin at bet 10 leaves 5. A bet of 3 would still be affordable, so betMoney is checked
  // after the run to show that autoplay ended instead of stepping down.
  MachineGame m(MachineId::gameEight, 15);
  ASSERT_TRUE(m.tap("buttonCont.betOneBtn"));
  ASSERT_EQ(m.screen->betMoney, 10);
  queueSpins(m, {losing, losing});
  ASSERT_TRUE(m.g.cmd("autoplay 5")["ok"].asBool());
  runOut(m);
  EXPECT_EQ(spins(m), 1);
  EXPECT_EQ(m.screen->betMoney, 10);
  EXPECT_EQ(m.balance(), 5);
  EXPECT_FALSE(m.g.cmd("autoplay 5")["ok"].asBool()) << "nor does it start";
}

TEST(Autoplay, APrizeWheelStopsItAndIsLeftToThePlayer) {
  MachineGame m(MachineId::gameSix);
  const auto& r = rules::machineRules(MachineId::gameSix);
  Stops toWheel{};
  // Looks for two stops that pay nothing together with the wheel stop on reel 3, so the wheel's
  // prize is the only credit. The break leaves just the inner loop; the outer one ends because
  // toWheel[2] is then no longer 0, which needs a wheelStop other than 0.
  for (int a = 0; a <= r.highestStop && toWheel[2] == 0; ++a)
    for (int b = 0; b <= r.highestStop; ++b)
      if (rules::evaluate(MachineId::gameSix, a, b, r.wheelStop).multiple == 0) {
        toWheel = {double(a), double(b), r.wheelStop};
        break;
      }
  queueSpins(m, {toWheel});
  // Queued after the spin's draws because the wheel draws later. 8.5 / 12 is the middle of sector
  // 8, counted from 0, well away from its edges at 8/12 and 9/12.
  m.g.rt->random.queue({8.5 / 12});  // the wheel's sector 8: 40 bets
  ASSERT_TRUE(m.g.cmd("autoplay 10")["ok"].asBool());
  for (double t = 0; !m.screen->wheelUp() && t < 10000; t += 10) m.g.advance(10);
  ASSERT_TRUE(m.screen->wheelUp());
  EXPECT_FALSE(m.screen->autoplay.running());
  m.g.entries();
  EXPECT_EQ(m.playOutWheel(), 40 * 3);
  EXPECT_EQ(spins(m), 2) << "the spin and the prize's count-up; no spin under the wheel";
  // A bonus credit of 40 bets is no celebrated spin win.
  EXPECT_EQ(m.state()["celebration"].asString(), "none");
  for (auto& e : m.g.entries("sound.play"))
    EXPECT_EQ(e.str("name").find("WinSnd"), std::string::npos) << e.dump();
  m.g.advance(5000);
  EXPECT_EQ(spins(m), 2);
}

TEST(Autoplay, TheMultiplierPickStopsIt) {
  MachineGame m(MachineId::gameEight);
  // The run's 25th count-up opens the pick: the second spin's.
  m.g.main->totalSpins = 23;
  queueSpins(m, {losing, losing, losing});
  ASSERT_TRUE(m.g.cmd("autoplay 10")["ok"].asBool());
  runOut(m);
  EXPECT_NE(m.screen->bonusState().miniGamePage, nullptr) << "the pick waits for the player";
  EXPECT_EQ(spins(m), 2);
}

TEST(Autoplay, RefusedWhileASpinRunsAndForBadArguments) {
  MachineGame m(MachineId::gameEight);
  // Covers a missing, zero, negative, fractional and non-numeric count, a negative loss limit, a
  // win limit that is not a number and an unknown last word. The fallback of true makes an answer
  // without "ok" fail the check instead of passing for a refusal.
  for (const char* bad : {"autoplay", "autoplay 0", "autoplay -3", "autoplay 2.5", "autoplay many",
                          "autoplay 5 -1", "autoplay 5 0 nan", "autoplay 5 0 0 maybe"})
    EXPECT_FALSE(m.g.cmd(bad)["ok"].asBool(true)) << bad;
  EXPECT_EQ(m.state().num("autoplayLeft", -1), 0);
  m.spinOnto(losing);
  EXPECT_FALSE(m.g.cmd("autoplay 5")["ok"].asBool(true)) << "a spin is under way";
  m.runUntilUnlocked();
  // Only the tapped spin has run, so the refused command did not start anything later.
  EXPECT_EQ(spins(m), 1);
}

TEST(Autoplay, ALongPressOnSpinOpensThePanelWhoseChoicesStartIt) {
  MachineGame m(MachineId::gameEight);
  // A short press is the tap it always was.
  m.g.rt->random.queue(testing_support::spinOnto(m.machineId, losing));
  // 200 ms counts as a tap and the 600 ms further down as a long press, so the threshold lies
  // between them.
  auto shortPress = m.g.cmd("press gameEight.buttonCont.spinBtn 200");
  EXPECT_FALSE(shortPress["longPress"].asBool(true));
  EXPECT_TRUE(m.screen->controlsLocked()) << "it spun";
  m.runUntilUnlocked();

  auto longPress = m.g.cmd("press gameEight.buttonCont.spinBtn 600");
  EXPECT_TRUE(longPress["longPress"].asBool());
  EXPECT_TRUE(m.state()["autoplayPanel"].asBool());
  EXPECT_FALSE(m.screen->controlsLocked()) << "the release is no tap";
  // 25 spins, a loss limit of 1,000, then Start.
  EXPECT_TRUE(m.tap("autoplayPanel.spins1"));
  EXPECT_TRUE(m.tap("autoplayPanel.loss1"));
  // Frame 2 marks the chosen button; spins0 on frame 1 shows that its choice is not marked along
  // with it.
  EXPECT_EQ(m.g.get("gameEight.autoplayPanel.spins1")["frame"].asNumber(), 2);
  EXPECT_EQ(m.g.get("gameEight.autoplayPanel.spins0")["frame"].asNumber(), 1);
  queueSpins(m, {losing});
  EXPECT_TRUE(m.tap("autoplayPanel.startBtn"));
  EXPECT_FALSE(m.state()["autoplayPanel"].asBool(true));
  // Start has already used one of the 25 spins.
  EXPECT_EQ(m.state().num("autoplayLeft", -1), 24);
  ASSERT_TRUE(m.screen->autoplay.limits().lossLimit.has_value());
  EXPECT_EQ(*m.screen->autoplay.limits().lossLimit, 1000);
  // Ends the run after the spin under way; without this tap runOut would play the other 24. The
  // total of 2 is then the short press and this one.
  EXPECT_TRUE(m.tap("buttonCont.spinBtn"));
  runOut(m);
  EXPECT_EQ(spins(m), 2);

  // The settings overlay's entry opens the same panel; its close button closes it.
  m.g.main->openSettingPage(true);
  EXPECT_TRUE(m.g.tap("settings.autoplayBtn"));
  EXPECT_FALSE(m.g.shellState()["settingPage"].asBool(true));
  EXPECT_TRUE(m.state()["autoplayPanel"].asBool());
  EXPECT_TRUE(m.tap("autoplayPanel.closeBtn"));
  EXPECT_FALSE(m.state()["autoplayPanel"].asBool(true));
}
