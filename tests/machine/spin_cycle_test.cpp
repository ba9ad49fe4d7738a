/*
 * Follows single spins on a simulated clock, from the press that settles and pays the bet, through
 * the draws and the three reel stops, to the count-up that unlocks the controls. Reels stop at
 * 500, 1000 and 1500 ms, or reel 3 at 4800 ms in a fast spin, and many checks sit one millisecond
 * before and right at such a moment. Sounds and vibrations are read from the log, which has to be
 * read once before the spin so that earlier entries don't count. The last tests cover the layout,
 * the growing jackpot, the screen's lifetime and the vibration.
 */
#include <gtest/gtest.h>

#include "platform/format.h"
#include "support/machine_support.h"

using rules::MachineId;
using testing_support::GameOptions;
using testing_support::MachineGame;

namespace {
// The times (ms after the spin) of the sounds of a kind in the log since the last read.
std::vector<double> soundTimes(MachineGame& m, double t0, const std::string& type,
                               const std::string& name) {
  // The entries carry the absolute clock, so t0 has to be taken just before the spin for the times
  // to compare with 500, 1000 and 1500.
  std::vector<double> out;
  for (auto& e : m.g.entries(type))
    if (e.str("name") == name) out.push_back(e.num("atMs", 0) - t0);
  return out;
}
}  // namespace

TEST(SpinCycle, BetSettledAndPaidAtSpinStart) {
  struct Case {
    double balance;
    int bets;  // bet-one presses from 3 before the balance is set
    double bet, left;
  };
  // 50000 stepped to at a balance of 30000; 50 at 10; any bet at 2; a bet equal to the balance.
  const Case cases[] = {{30000, 9, 25000, 5000}, {10, 2, 10, 0}, {2, 4, 3, -1}, {100, 3, 100, 0}};
  // A bet above the balance is lowered to one the balance can carry: 50 becomes 10 when 10 is
  // left. With 2 left no bet fits, so the lowest bet of 3 is taken and the balance goes to -1.
  for (const auto& c : cases) {
    // The machine opens with a million and the balance is cut only after the presses, so the
    // stepper can stand on a bet that the balance no longer covers when the spin starts.
    MachineGame m(MachineId::gameEight, 1e6);
    for (int i = 0; i < c.bets; ++i) m.tap("buttonCont.betOneBtn");
    m.g.main->ddSo.setBalance(c.balance);
    m.spinOnto({2, 4, 1});
    EXPECT_EQ(m.state().num("betMoney", 0), c.bet) << c.balance;
    EXPECT_EQ(m.text("betText"), platform::formatGrouped(c.bet)) << "grouped, as the credits";
    EXPECT_EQ(m.balance(), c.left) << "deducted and saved at once";
    EXPECT_EQ(m.text("creditText"), platform::formatGrouped(c.left));
    // The lowering does not move the stepper.
    EXPECT_EQ(m.state().num("betId", -1), c.bets);
  }
}

TEST(SpinCycle, TimelineOfANormalSpin) {
  MachineGame m(MachineId::gameEight);
  m.g.entries();
  const double t0 = m.g.rt->nowMs();
  m.spinOnto({2, 4, 5});
  EXPECT_EQ(m.g.profile().num("balance", 0), 49997);
  m.g.advance(499);
  // A reel's value is absent from the state, not 0, until that reel stops; 0 is a real symbol.
  EXPECT_FALSE(m.state().has("num1"));
  m.g.advance(1);
  EXPECT_EQ(m.state().num("num1", -1), 2);
  // The reel overshoots its stop by 15 and is back on it within 200 ms, so positions are exact
  // only after that time.
  EXPECT_EQ(m.el("reel1")->y, m.screen->stopPosition(2) + 15);  // past the stop, settling back
  m.g.advance(200);
  EXPECT_EQ(m.el("reel1")->y, m.screen->stopPosition(2));
  m.g.advance(1000);  // 1700
  EXPECT_EQ(m.state().num("num2", -1), 4);
  EXPECT_EQ(m.state().num("num3", -1), 5);
  EXPECT_EQ(soundTimes(m, t0, "sound.play", "reelStopSnd"), (std::vector<double>{500, 1000, 1500}));
  m.g.entries();
  EXPECT_TRUE(m.screen->controlsLocked());
  // 2-4-5 pays 1 x bet at 1700 ms; its count-up of 3 takes three 50 ms steps of 1.
  m.g.advance(1);
  EXPECT_EQ(m.state().num("winMoney", -1), 3);
  // The clock is now at 1849 ms: the steps at 1750 and 1800 have shown 1 and 2, and the one at
  // 1850 brings the 3, credits it and unlocks the controls.
  m.g.advance(148);
  EXPECT_TRUE(m.screen->controlsLocked());
  EXPECT_EQ(m.text("winText"), "2");
  m.g.advance(1);
  EXPECT_FALSE(m.screen->controlsLocked());
  EXPECT_EQ(m.balance(), 50000);
}

TEST(SpinCycle, TimelineOfAFastSpin) {
  // 0 on reel 1 and 1 on reel 2 are both fast-spin symbols on gameEight.
  MachineGame m(MachineId::gameEight);
  m.g.entries();
  const double t0 = m.g.rt->nowMs();
  m.spinOnto({0, 1, 2});
  // Reel 2 stops at 1000 ms, and only then are both symbols known, so the light and the fast-spin
  // sound start at that moment.
  m.g.advance(1000);
  EXPECT_TRUE(m.el("fastSpinLight")->visible);
  EXPECT_EQ(soundTimes(m, t0, "sound.play", "fastSpinSnd"), (std::vector<double>{1000}));
  m.g.advance(3299);  // 4299
  EXPECT_TRUE(m.el("fastSpinLight")->visible);
  // The light goes out somewhere in these 20 ms, about half a second before reel 3 stops; the
  // exact millisecond is left open.
  m.g.advance(20);
  EXPECT_FALSE(m.el("fastSpinLight")->visible) << "the light is out before reel 3 stops";
  EXPECT_FALSE(m.state().has("num3"));
  m.g.advance(4799 - 4319);
  EXPECT_FALSE(m.state().has("num3"));
  m.g.advance(1);  // 4800: 3800 ms after reel 2
  EXPECT_EQ(m.state().num("num3", -1), 2);
  // 0-1-2 pays nothing on gameEight: the count-up of 0 ends 200 + 50 ms later.
  m.g.advance(249);
  EXPECT_TRUE(m.screen->controlsLocked());
  m.g.advance(1);
  EXPECT_FALSE(m.screen->controlsLocked());
  EXPECT_EQ(m.balance(), 49997);
}

// A half stop on either reel rules the fast spin out, and so does a whole symbol that does not
// count for it, such as 2 on reel 1.
TEST(SpinCycle, FastSpinNeedsBothReelsOnWholeSymbols) {
  struct Case {
    std::array<double, 3> stops;
    bool fast;
  };
  for (Case c : {Case{{0.5, 1, 2}, false}, Case{{1, 0.5, 2}, false}, Case{{1, 1, 2}, true},
                 Case{{2, 1, 2}, false}}) {
    MachineGame m(MachineId::gameEight);
    m.spinOnto(c.stops);
    m.g.advance(1500);
    // Both kinds of spin have stopped two reels by 1500 ms, but only a normal one has a value for
    // reel 3.
    EXPECT_EQ(m.state().has("num3"), !c.fast) << c.stops[0] << " " << c.stops[1];
    EXPECT_EQ(m.el("fastSpinLight")->visible, c.fast);
  }
}

TEST(SpinCycle, LitSymbolsAndTheSpinSoundCut) {
  struct Case {
    MachineId id;
    std::array<double, 3> stops;
    std::array<bool, 3> lit;
    bool cut;
  };
  // A lit reel and the cut of the spin sound are separate rules. The gameOne row lights reel 3 and
  // lets the sound run on, while 6-6-6 on gameEight lights only reel 3 although all reels show the
  // same stop.
  const Case cases[] = {
      {MachineId::gameEight, {6, 6, 6}, {false, false, true}, true},
      {MachineId::gameEight, {0.5, 2, 0}, {false, false, true}, true},
      {MachineId::gameOne, {2, 4, 6}, {false, false, true}, false},
      {MachineId::gameSix, {3, 2, 4}, {false, false, false}, false},
      {MachineId::gameThree, {3, 2, 7}, {true, false, true}, true},
  };
  for (const auto& c : cases) {
    MachineGame m(c.id);
    SCOPED_TRACE(m.name);
    m.g.entries();
    const double t0 = m.g.rt->nowMs();
    m.spinOnto(c.stops);
    // The stop times are sorted by whether the reel should be lit, to be compared with the times
    // of the two stop sounds below.
    std::vector<double> lit, unlit;
    for (int n = 1; n <= 3; ++n) {
      m.g.advance(500);
      EXPECT_EQ(m.el("jackpotLight" + std::to_string(n))->visible, c.lit[n - 1]) << n;
      (c.lit[n - 1] ? lit : unlit).push_back(500.0 * n);
    }
    m.g.advance(200);
    EXPECT_FALSE(m.el("jackpotLight3")->visible) << "a light shows for 200 ms";
    auto log = m.g.entries();
    std::vector<double> bigStops, stops, cuts;
    for (auto& e : log) {
      if (e.str("type") == "sound.play" && e.str("name") == "bigWinStop")
        bigStops.push_back(e.num("atMs", 0) - t0);
      if (e.str("type") == "sound.play" && e.str("name") == "reelStopSnd")
        stops.push_back(e.num("atMs", 0) - t0);
      if (e.str("type") == "sound.stop" && e.str("name") == "spinSnd")
        cuts.push_back(e.num("atMs", 0) - t0);
    }
    // A lit reel plays bigWinStop in place of reelStopSnd, so the two lists together hold each of
    // the three stops once.
    EXPECT_EQ(bigStops, lit);
    EXPECT_EQ(stops, unlit);
    // The cut, where there is one, comes with the stop of reel 3 and happens once.
    EXPECT_EQ(cuts, c.cut ? std::vector<double>{1500} : std::vector<double>{});
  }
}

TEST(SpinCycle, ForcedOutcomesFromTheSpinsDraws) {
  // oddRandom, oddWinRandom from u x 100 rounded; every further draw of the stops is 0.5.
  struct Case {
    const char* what;
    MachineId id;
    double uOdd, uWin;
    std::array<double, 3> stops;  // -1: the base draw
  };
  // The rounding makes both ends reachable: 0.004 x 100 + 0.5 is 0.9 and gives 0, while 0.996
  // gives 100. The bands have to cope with 101 values, and gameOne has none for 100. An
  // oddWinRandom of 14 still forces the outcome; 15 does not.
  const Case cases[] = {
      {"oddRandom 2, oddWinRandom 14: forced", MachineId::gameEight, 0.02, 0.14, {3, 3, 7}},
      {"oddRandom 8: two 0s and the 6", MachineId::gameEight, 0.08, 0.0, {0, 0, 6}},
      {"oddWinRandom 15: nothing forced", MachineId::gameEight, 0.02, 0.15, {-1, -1, -1}},
      {"oddRandom 0 lies in the first band", MachineId::gameEight, 0.004, 0.1, {3, 3, 7}},
      {"oddRandom 100 on gameEight: the last band", MachineId::gameEight, 0.996, 0.1, {3, 3, 3}},
      {"oddRandom 100 on gameOne: the base draws", MachineId::gameOne, 0.996, 0.1, {-1, -1, -1}},
      {"oddRandom 99 on gameOne: all on 3", MachineId::gameOne, 0.99, 0.1, {3, 3, 3}},
      {"oddRandom 3 on gameOne: base draws and the wheel stop",
       MachineId::gameOne,
       0.03,
       0.1,
       {-1, -1, 7}},
  };
  for (const auto& c : cases) {
    MachineGame m(c.id);
    // The whole outcome is drawn at the tap: the two draws of the spin, then the stops'.
    m.g.rt->random.queue({c.uOdd, c.uWin});
    // These must be queued after the two draws above, since the spin takes its numbers in that
    // order.
    m.g.rt->random.queue(std::vector<double>(6, 0.5));
    ASSERT_TRUE(m.tap("buttonCont.spinBtn"));
    auto s = m.state();
    ASSERT_EQ(s.num("oddRandom", -1), std::floor(c.uOdd * 100 + 0.5)) << c.what;
    ASSERT_EQ(s.num("oddWinRandom", -1), std::floor(c.uWin * 100 + 0.5)) << c.what;
    m.g.advance(1500);
    if (!m.state().has("num3")) m.g.advance(3300);  // a fast spin
    // The state is read right as reel 3 stops. Later a wheel stop of 7 is replaced by -1, and the
    // rows that expect 7 would fail.
    s = m.state();
    // The base stop is asked of the rules with the same 0.5 instead of being written into the
    // table; it is the stop wanted wherever a row says -1.
    const double base = rules::drawStop(c.id, 1, 50, 99, [] { return 0.5; });
    for (int n = 1; n <= 3; ++n) {
      const double want = c.stops[n - 1] < 0 ? base : c.stops[n - 1];
      EXPECT_EQ(s.num("num" + std::to_string(n), -100), want) << c.what << " reel " << n;
      // Only reel 3 is still settling and needs the 200 ms; the other two stopped at least half a
      // second ago.
      m.g.advance(n == 3 ? 200 : 0);
      EXPECT_EQ(m.el("reel" + std::to_string(n))->y, m.screen->stopPosition(want))
          << c.what << " reel " << n;
    }
  }
}

TEST(SpinCycle, DiagnosticLineOnTheMachinesThatWriteIt) {
  for (MachineId id :
       {MachineId::gameTwo, MachineId::gameSix, MachineId::gameTwelve, MachineId::gameEight}) {
    MachineGame m(id);
    m.spinOnto({3, 1, 2});
    m.g.advance(1500);
    auto* logs = m.el("logs");
    // A machine that writes no diagnostic has no "logs" element at all, rather than an empty one.
    if (!rules::writesDiagnostic(id)) {
      EXPECT_EQ(logs, nullptr);
      continue;
    }
    ASSERT_NE(logs, nullptr);
    // The first check ties the screen to the rules, the second pins the wording itself, so a
    // change in diagnosticText shows up too.
    EXPECT_EQ(logs->text, rules::diagnosticText(id, 50, 99, 2));
    EXPECT_EQ(logs->text, "overall: 99\n winRandom :50\n selected: 1bar");
  }
}

TEST(SpinCycle, LayoutByTheDevicesShape) {
  struct Case {
    int w, h;
    double realHeight;
    bool stretched;
  };
  // At a width of 1080 the stretched layout begins at a height of 2160, twice the width; 2159
  // still gets the plain one.
  for (Case c : {Case{1080, 1920, 1708, false}, Case{1080, 2160, 1720, true},
                 Case{1080, 2220, 1820, true}, Case{1080, 2159, 1708, false}}) {
    GameOptions o;
    o.deviceWidth = c.w;
    o.deviceHeight = c.h;
    MachineGame m(MachineId::gameEight, 50000, o);
    SCOPED_TRACE(c.h);
    EXPECT_EQ(m.g.shellState().num("realHeight", 0), c.realHeight);
    EXPECT_EQ(m.el("buttonCont")->y, c.realHeight);
    EXPECT_DOUBLE_EQ(m.screen->view()->scaleY, c.stretched ? 1.15 : 1.0);
    EXPECT_EQ(
        m.text("dimension"),
        c.stretched ? std::to_string(c.h) + "x1080$$" + platform::formatPlain(c.realHeight) : "");
    EXPECT_EQ(m.g.rt->stage.scaleMode, platform::ScaleMode::ShowAll);
    // A tap on this element multiplies the present scale by 1.15 once more, so a stretched screen
    // goes from 1.15 to 1.3225.
    m.tap("stageHeight");
    EXPECT_DOUBLE_EQ(m.screen->view()->scaleY, (c.stretched ? 1.15 : 1.0) * 1.15);
  }
}

TEST(SpinCycle, JackpotGrowsWhileTheScreenLives) {
  MachineGame m(MachineId::gameEight);
  EXPECT_EQ(m.text("jackpotText"), "50");
  m.g.advance(10 * 60 * 1000);
  EXPECT_EQ(m.text("jackpotText"), "70");
  EXPECT_EQ(m.state().num("progressiveVal", 0), 70);
  std::weak_ptr<machine::MachineScreen> weak = m.screen;
  // The test's own reference has to go first, or the weak pointer could not expire. No spin is
  // running here, so nothing else may keep the screen alive after the lobby opens.
  m.screen.reset();
  m.g.main->gotoLobby();
  EXPECT_TRUE(weak.expired()) << "the jackpot timer does not keep a screen that was left";
  MachineGame again(MachineId::gameThree);
  EXPECT_EQ(again.text("jackpotText"), "50");
  EXPECT_FALSE(again.state().has("crazyStatus"));
  MachineGame eleven(MachineId::gameEleven);
  // Fields that a machine does not use are missing from its state, so has() is asked instead of
  // comparing with 0.
  EXPECT_FALSE(eleven.state().has("progressiveVal"));
  EXPECT_FALSE(eleven.state().has("animType"));
}

TEST(SpinCycle, EachReelStopVibratesWhileTheSoundIsOn) {
  for (bool soundOn : {true, false}) {
    // This test goes through the lobby on a bare harness instead of MachineGame; the icon "game9"
    // opens gameEight.
    testing_support::GameHarness g;
    g.start();
    g.advance(4000);
    ASSERT_TRUE(g.tap("lobby.iconHolder.game9"));
    g.advance(1000);
    if (!soundOn) g.main->changeSoundStatus();
    g.entries();
    ASSERT_TRUE(g.tap("gameEight.buttonCont.spinBtn"));
    // The stops are not chosen here, so 8000 ms leaves room for a fast spin with its last stop at
    // 4800.
    g.advance(8000);
    auto buzzes = g.entries("vibrate");
    ASSERT_EQ(buzzes.size(), soundOn ? 3u : 0u) << (soundOn ? "sound on" : "sound off");
    for (auto& b : buzzes) EXPECT_EQ(b["ms"].asNumber(), 20);
  }
}
