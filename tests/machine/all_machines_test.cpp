#include <gtest/gtest.h>

#include "support/machine_support.h"

using rules::MachineId;
using testing_support::MachineGame;

TEST(Machines, EveryMachineOpensSpinsAndSettles) {
  for (MachineId id : rules::allMachines) {
    SCOPED_TRACE(std::string(rules::machineName(id)));
    // A balance of 1000 is just large enough for creditText to show its thousands separator.
    MachineGame m(id, 1000);
    auto s = m.state();
    EXPECT_EQ(s.num("betMoney", 0), 3);
    // Stops are missing from the state until they are known; the wait for num3 after the tap
    // relies on that.
    EXPECT_FALSE(s.has("num1"));
    EXPECT_EQ(m.text("creditText"), "1,000");
    EXPECT_EQ(m.text("betText"), "3");
    EXPECT_EQ(m.text("winText"), "0");
    EXPECT_FALSE(m.el("DONbtn")->visible);
    EXPECT_EQ(m.el("animation1")->currentLabel(), "empty");
    EXPECT_FALSE(m.el("animation3")->visible);
    EXPECT_FALSE(m.el("fastSpinLight")->visible);
    EXPECT_FALSE(m.el("timerDisp")->visible);
    for (int n = 1; n <= 3; ++n) {
      auto* r = m.el("reel" + std::to_string(n));
      ASSERT_TRUE(r->window.has_value());
      EXPECT_EQ(r->window->y, m.screen->machineRules.reels.windowTop);
      EXPECT_EQ(r->window->h, m.screen->machineRules.reels.windowHeight);
      EXPECT_EQ(r->window->x, r->x);
      EXPECT_EQ(r->window->w, r->width());
      // One symbol per whole stop value, then the strip repeats.
      EXPECT_EQ(r->wrapPeriod, 200.0 * static_cast<double>(r->allChildren().size()));
    }
    // No forced outcome: the stops come from the seeded generator.
    m.g.rt->random.queue({0.5, 0.99});
    ASSERT_TRUE(m.tap("buttonCont.spinBtn"));
    // The stake has left the balance as soon as the tap returns, 1000 - 3 = 997, with no time
    // advanced yet.
    EXPECT_EQ(m.balance(), 997);
    double t = 0;
    // The limit is in game time: a reel that never reports its stop ends the loop after 6000 ms
    // and fails the assertion instead of hanging the test.
    while (!m.state().has("num3") && t < 6000) {
      m.g.advance(10);
      t += 10;
    }
    s = m.state();
    ASSERT_TRUE(s.has("num1") && s.has("num2") && s.has("num3"));
    double stops[3] = {s.num("num1", 0), s.num("num2", 0), s.num("num3", 0)};
    // The state holds the stops as they landed. The machine's reel feature has to be applied to
    // each before evaluating, or the expected pay would be that of the wrong stops.
    for (double& v : stops) v = rules::afterReelFeature(id, v);
    const double won = rules::evaluate(id, stops[0], stops[1], stops[2]).multiple * 3.0;
    // A seeded spin may stop reel 3 on the wheel stop: then the wheel's prize counts up as well.
    double prize = 0;
    for (double ms = 0; m.screen->controlsLocked() && ms < 20000; ms += 10) {
      if (m.screen->wheelUp()) {
        prize = m.playOutWheel();
        break;
      }
      m.g.advance(10);
    }
    // A num3 of -1 after the run tells that the wheel's count-up followed the spin's. Both amounts
    // are then in the balance, but winMoney shows only the later one, the prize, and both spin
    // totals stand at 2 after a single tap.
    const int countUps = m.state().num("num3", 0) == -1 ? 2 : 1;
    EXPECT_FALSE(m.screen->controlsLocked());
    EXPECT_EQ(m.balance(), 997 + won + prize);
    EXPECT_EQ(m.state().num("winMoney", -1), countUps == 2 ? prize : won);
    EXPECT_EQ(m.state().num("totalSpin", 0), countUps);
    EXPECT_EQ(m.g.shellState().num("totalSpins", 0), countUps);
  }
}

TEST(Machines, SideControlsByMachine) {
  struct Case {
    MachineId id;
    bool chart;
  };
  for (Case c : {Case{MachineId::gameOne, true}, Case{MachineId::gameTen, true},
                 Case{MachineId::gameEleven, false}, Case{MachineId::gameTwelve, false}}) {
    MachineGame m(c.id);
    SCOPED_TRACE(m.name);
    EXPECT_TRUE(m.tap("buttonCont.settingBtn"));
    // One button serves two purposes: with a pay chart it opens the chart, without one the
    // settings page. The two expectations are opposites because just one of the pages may open.
    EXPECT_EQ(m.state()["payChartOpen"].asBool(), c.chart);
    EXPECT_EQ(m.g.shellState()["settingPage"].asBool(), !c.chart);
    EXPECT_EQ(m.el("lobbyBtn") != nullptr, c.chart);
    m.g.main->removeSettingPage();
    m.screen->closePayChart();
    m.g.entries();
    EXPECT_TRUE(m.tap("buttonCont.videoBtn"));
    EXPECT_TRUE(m.tap("buttonCont.leaderBoardBtn"));
    EXPECT_TRUE(m.g.shellState()["leaderBoardOn"].asBool());
    m.g.main->closeLeaderBoard();
    if (c.chart) {
      // Going to the lobby comes last because the machine's screen no longer exists afterwards.
      EXPECT_TRUE(m.tap("lobbyBtn"));
      EXPECT_TRUE(m.g.get("splashScreen")["exists"].asBool());
      EXPECT_FALSE(m.g.get(m.name)["exists"].asBool());
    }
  }
}

TEST(Machines, PayChartShowsTheMachinesOwnRows) {
  for (MachineId id : rules::allMachines) {
    MachineGame m(id);
    SCOPED_TRACE(m.name);
    if (id == MachineId::gameEleven || id == MachineId::gameTwelve) {
      EXPECT_FALSE(m.screen->hasPayChart());
      continue;
    }
    m.screen->openPayChart();
    auto* rows = m.el(m.name + "Paychart.payRows.chart");
    ASSERT_NE(rows, nullptr);
    // Every multiple of the machine's rules is on the page, in the rules' order, BIG where marked.
    const auto chart = rules::payChart(id);
    std::vector<std::string> multiples;
    int bigs = 0;
    platform::forEachPresent(rows, [&](platform::DisplayObject* n) {
      if (n->kind != platform::Kind::Text) return;
      if (n->text == "BIG") ++bigs;
      else if (!n->text.empty() && std::isdigit(static_cast<unsigned char>(n->text[0])) &&
               n->textStyle.align == "right")
        multiples.push_back(n->text);
    });
    std::vector<std::string> expected;
    int expectedBigs = 0;
    for (const auto& line : chart.lines) {
      expected.push_back(std::to_string(line.multiple));
      expectedBigs += line.big ? 1 : 0;
    }
    EXPECT_EQ(multiples, expected);
    EXPECT_EQ(bigs, expectedBigs);
    // Each page of rows fitted into the artwork's box, and legible on a phone: a symbol drawn 75
    // units wide or more (about 32 CSS px on a phone 412 px wide).
    for (platform::DisplayObject* part : rows->children()) {
      SCOPED_TRACE(part->name);
      auto b = part->boundsIn(m.el(m.name + "Paychart.payRows"));
      EXPECT_LE(b.w, 881);
      EXPECT_LE(b.h, 1301);
      EXPECT_GE(part->scaleX, 0.95);
    }
    // The page takes the taps over the machine: spin is not reachable under it.
    auto hit = m.g.cmd("tap " + m.name + ".buttonCont.spinBtn");
    EXPECT_NE(hit.str("hit"), m.name + ".buttonCont.spinBtn");
    EXPECT_EQ(m.balance(), 50000);
    EXPECT_FALSE(m.screen->controlsLocked());
    EXPECT_TRUE(m.g.tap(m.name + "." + m.name + "Paychart.closeBtn"));
    EXPECT_FALSE(m.state()["payChartOpen"].asBool());
  }
}

// The win glow, small and big, lights the cabinet around the reels and ends above the info bar:
// the CREDITS, BET and WIN labels stay readable under it.
TEST(Machines, TheWinGlowEndsAboveTheInfoBar) {
  for (MachineId id : rules::allMachines) {
    MachineGame m(id);
    SCOPED_TRACE(m.name);
    auto* view = m.screen->view().get();
    platform::DisplayObject* info = nullptr;
    for (auto* c : view->children())
      if (c->kind == platform::Kind::Picture && c->picture == "info_" + m.name) info = c;
    ASSERT_NE(info, nullptr);
    const double infoTop = info->boundsIn(view).y;
    for (const char* glow : {"smallWinLight", "bigWinLight"}) {
      auto* light = m.el(glow);
      if (!light) continue;  // the machines without a wheel light no cabinet
      const platform::Rect b = light->boundsIn(view);
      EXPECT_LE(b.y + b.h, infoTop) << glow;
    }
  }
}
