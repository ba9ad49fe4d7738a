// Credits owed and not yet in the balance: a run that ends at any moment of a spin, a wheel or a
// crazy respin loses nothing and pays nothing twice at the next start; live play pays as it did.
#include <gtest/gtest.h>

#include <functional>

#include "platform/format.h"
#include "services/pending_credits.h"
#include "support/machine_support.h"

namespace {

using rules::MachineId;
using testing_support::MachineGame;

constexpr double startBalance = 50000;

// Winning stops that start neither a fast spin nor the wheel; on gameTwelve also no crazy respin
// (a win above two bets... is one; the caller picks the size with `minMultiple`).
std::array<double, 3> winningStops(MachineId id, int minMultiple = 1) {
  const auto& r = rules::machineRules(id);
  auto fast = [&](double v) {
    return std::find(r.reels.fastSpinSymbols.begin(), r.reels.fastSpinSymbols.end(), v) !=
           r.reels.fastSpinSymbols.end();
  };
  for (double a = 0; a <= r.highestStop; a += 1)
    for (double b = 0; b <= r.highestStop; b += 1)
      for (double c = 0; c <= r.highestStop; c += 1) {
        if ((fast(a) && fast(b)) || c == r.wheelStop) continue;
        if (rules::evaluate(id, a, b, c).multiple >= minMultiple) return {a, b, c};
      }
  ADD_FAILURE() << "no winning stops";
  return {};
}

double payOf(MachineId id, const std::array<double, 3>& s) {
  return rules::evaluate(id, s[0], s[1], s[2]).multiple;
}

// The app killed and started again on the same store, to the lobby.
void restartToLobby(MachineGame& m) {
  m.screen.reset();
  m.g.start();
  m.g.advance(4000);
}

bool nothingInPlay(MachineGame& m) { return !m.g.profile().has(services::PendingCredits::key); }

}  // namespace

TEST(CreditsInPlay, AWonSpinKilledAtAnyMomentIsPaidOnceAtTheNextStart) {
  const MachineId id = MachineId::gameEight;
  const auto stops = winningStops(id);
  const double bet = 3, win = payOf(id, stops) * bet;
  // From the tap: reels run until 1500 ms, the pay is evaluated at 1700, the count-up ends by 2300.
  const double killsAfterMs[] = {0, 400, 1000, 1600, 1750, 2000, 5000};
  for (double killAfter : killsAfterMs) {
    SCOPED_TRACE(killAfter);
    MachineGame m(id);
    m.spinOnto(stops);
    EXPECT_EQ(m.balance(), startBalance - bet) << "the stake is taken at the tap";
    m.g.advance(killAfter);
    const bool counted = killAfter >= 5000;
    restartToLobby(m);
    EXPECT_EQ(m.balance(), startBalance - bet + win);
    EXPECT_EQ(m.g.profile().num("diamond", -1), 1) << "the spin's diamond at bet 3, once";
    EXPECT_TRUE(nothingInPlay(m));
    auto notice = m.g.get("creditsAddedToast.creditsAddedText");
    if (counted) {
      EXPECT_FALSE(notice["exists"].asBool()) << "nothing was owed";
    } else {
      EXPECT_EQ(notice["text"].asString(),
                "WELCOME BACK! +" + platform::formatGrouped(win) + " CREDITS ADDED");
      m.g.advance(3000);
      EXPECT_FALSE(m.g.get("creditsAddedToast")["exists"].asBool()) << "shown for three seconds";
    }
    m.g.start();
    EXPECT_EQ(m.balance(), startBalance - bet + win) << "paid once";
  }
}

// What changes between the tap and the settlement changes the pay as it always has; a run killed
// before the settlement pays what was known at the tap, after it what the count-up pays.
TEST(CreditsInPlay, ChangesDuringTheReelsRunPayAsInLivePlay) {
  const MachineId id = MachineId::gameEight;
  const auto stops = winningStops(id);
  const double win = payOf(id, stops) * 3;
  struct Case {
    const char* what;
    std::function<void(MachineGame&)> atTap, duringReels;
    double atTapPays, livePays;
  };
  const Case cases[] = {
      {"the doubled-win period ends while the reels run",
       [](MachineGame& m) { m.g.main->doubleTimerActive = true; },
       [](MachineGame& m) { m.g.main->doubleTimerActive = false; }, 2 * win, win},
      {"the doubled-win period starts while the reels run", [](MachineGame&) {},
       [](MachineGame& m) { m.g.main->doubleTimerActive = true; }, win, 2 * win},
      {"a pick multiplier pending at the tap",
       [](MachineGame& m) {
         m.screen->bonusState().singleMultiplier = true;
         m.screen->bonusState().singleMultiplierVal = 6;
       },
       [](MachineGame&) {}, 6 * win, 6 * win},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (double killAfter : {1000.0, 1900.0, -1.0}) {
      MachineGame m(id);
      c.atTap(m);
      m.spinOnto(stops);
      m.g.advance(500);
      c.duringReels(m);
      if (killAfter < 0) {
        m.runUntilUnlocked();
        EXPECT_EQ(m.balance(), startBalance - 3 + c.livePays) << "live";
        EXPECT_TRUE(nothingInPlay(m));
        continue;
      }
      m.g.advance(killAfter - 500);
      restartToLobby(m);
      EXPECT_EQ(m.balance(), startBalance - 3 + (killAfter < 1700 ? c.atTapPays : c.livePays))
          << killAfter;
    }
  }
}

TEST(CreditsInPlay, AWheelPrizeOnceDrawnIsPaidOnce) {
  // gameOne's wheel turns in the machine (drawn when it starts); gameEleven's is drawn at the press.
  struct Case {
    MachineId id;
    double killAfterMs;  // after the spin's count-up has started the wheel
  };
  // clang-format off
  const Case cases[] = {{MachineId::gameOne, 100},   {MachineId::gameOne, 3000},      {MachineId::gameOne, 6600},
                        {MachineId::gameOne, 7500},  {MachineId::gameEleven, 100},    {MachineId::gameEleven, 2000},
                        // clang-format on
                        {MachineId::gameEleven, 9000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(rules::machineName(c.id)) + " " + std::to_string(c.killAfterMs));
    MachineGame m(c.id);
    const auto& r = rules::machineRules(c.id);
    std::array<double, 3> stops{};
    for (double a = 0; a <= r.highestStop && stops[2] == 0; a += 1)
      for (double b = 0; b <= r.highestStop; b += 1)
        if (rules::evaluate(c.id, a, b, r.wheelStop).multiple == 0) {
          stops = {a, b, r.wheelStop};
          break;
        }
    m.spinOnto(stops);
    const int sector = 3;
    m.g.rt->random.queue({(sector + 0.5) / 12});
    for (double t = 0; m.screen->prizeWheel.phase == machine::WheelPhase::idle && t < 10000;
         t += 10)
      m.g.advance(10);
    ASSERT_NE(m.screen->prizeWheel.phase, machine::WheelPhase::idle);
    const bool separate = r.wheel == rules::WheelKind::separateScreen;
    if (separate) {
      m.g.advance(1000);
      ASSERT_TRUE(m.tap("spinWheel.spinWheelBtn"));
    }
    const double prize = rules::wheelSectors(r.wheel)[sector].prizeBets * 3;
    ASSERT_GT(prize, 0);
    m.g.advance(c.killAfterMs);
    if (m.screen->prizeWheel.phase == machine::WheelPhase::prizeShown)
      m.tap("spinWheelPopUp.collectBtn");
    m.g.advance(c.killAfterMs >= 9000 ? 3000 : 0);
    restartToLobby(m);
    EXPECT_EQ(m.balance(), startBalance - 3 + prize);
    m.g.start();
    EXPECT_EQ(m.balance(), startBalance - 3 + prize) << "paid once";
  }
}

TEST(CreditsInPlay, TheCrazyRespinsSecondPaymentIsOwedOnceTheRespinIsDecided) {
  const MachineId id = MachineId::gameTwelve;
  std::array<double, 3> stops{};
  // A small win (at most the respin's limit in bets) that starts neither a fast spin nor the wheel.
  const auto& r = rules::machineRules(id);
  for (double a = 0; a <= 7 && stops[0] == 0; a += 0.5)
    for (double b = 0; b <= 7; b += 0.5)
      for (double c = 0; c <= 6; c += 0.5) {
        if ((a == 0 || a == 1 || a == 6) && (b == 0 || b == 1 || b == 6)) continue;
        const int k = rules::evaluate(id, a, b, c).multiple;
        if (k > 0 && k <= r.crazyRespinMaxBets && stops[0] == 0) stops = {a, b, c};
      }
  ASSERT_GT(stops[0] + stops[1] + stops[2], 0);
  const double win = payOf(id, stops) * 3;
  // From the tap: the first count-up ends by about 2300, the respin starts at 4500 and settles by 6800.
  for (double killAfter : {2000.0, 3000.0, 4600.0, 6500.0, 9000.0}) {
    SCOPED_TRACE(killAfter);
    MachineGame m(id);
    m.spinOnto(stops);
    m.g.advance(killAfter);
    restartToLobby(m);
    EXPECT_EQ(m.balance(), startBalance - 3 + 2 * win);
    m.g.start();
    EXPECT_EQ(m.balance(), startBalance - 3 + 2 * win) << "paid once";
  }
}

TEST(CreditsInPlay, LeavingWithTheLevelUpMessageUpPaysItsReward) {
  testing_support::GameHarness g;
  g.preset(R"({"balance": 1000, "levelNumber": 1, "diamond": 49})");
  g.start();
  g.advance(4000);
  g.main->openGame(MachineId::gameEight);
  g.main->gameOnePage->countWin(0);
  g.advance(1000);
  ASSERT_TRUE(g.get("gameEight.levelUpMsg")["exists"].asBool());
  g.cmd("key back");
  EXPECT_EQ(g.profile().num("balance", -1), 1200) << "the reward of level 2";
  EXPECT_FALSE(g.profile().has(services::PendingCredits::key));
  g.start();
  EXPECT_EQ(g.profile().num("balance", -1), 1200);
}
