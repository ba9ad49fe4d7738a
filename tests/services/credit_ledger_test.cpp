// The credit ledger hears of every change of the balance and of what each win is made of: a
// ledger started from the stored balance always ends on the stored balance, and the parts of the
// count-ups add up to what they credited.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "services/credit_ledger.h"
#include "services/pending_credits.h"
#include "services/player_profile.h"
#include "support/machine_support.h"

using rules::MachineId;
using services::BalanceEntry;
using services::WinSource;
using testing_support::MachineGame;

namespace {

struct Recorder : services::CreditLedger {
  double balance = 0;
  std::map<BalanceEntry, double> entries;
  std::map<WinSource, double> parts;
  void balanceChanged(double delta, BalanceEntry e) override {
    balance += delta;
    entries[e] += delta;
  }
  void awarded(double amount, WinSource s) override { parts[s] += amount; }
  double awardedTotal() const {
    double t = 0;
    for (auto& [s, v] : parts) t += v;
    return t;
  }
};

// Installed for one test, removed even when the test fails.
struct Installed {
  explicit Installed(services::CreditLedger* l) { services::setCreditLedger(l); }
  ~Installed() { services::setCreditLedger(nullptr); }
};

}  // namespace

TEST(CreditLedger, EveryWayCreditsMoveIsReportedWithItsSource) {
  struct Case {
    const char* name;
    MachineId machine;
    std::function<void(MachineGame&)> play;
    std::map<WinSource, double> parts;       // expected parts of the count-ups
    std::map<BalanceEntry, double> entries;  // expected balance changes
  };
  const Case cases[] = {
      {"a plain win",
       MachineId::gameEight,
       [](MachineGame& m) {
         m.spinOnto({5, 5, 5});  // 8 x 3
         m.runUntilUnlocked();
       },
       {{WinSource::payRules, 24}},
       {{BalanceEntry::spinStake, -3}, {BalanceEntry::countUp, 24}}},
      {"a doubled win under a pick multiplier",
       MachineId::gameEight,
       [](MachineGame& m) {
         m.g.main->doubleTimerActive = true;
         m.screen->bonusState().singleMultiplier = true;
         m.screen->bonusState().singleMultiplierVal = 6;
         m.spinOnto({5, 5, 5});
         m.runUntilUnlocked();
       },
       {{WinSource::payRules, 24}, {WinSource::doubledWin, 24}, {WinSource::multiplierPick, 240}},
       {{BalanceEntry::spinStake, -3}, {BalanceEntry::countUp, 288}}},
      {"a wheel prize",
       MachineId::gameEight,
       [](MachineGame& m) {
         m.spinOnto({2, 2, 7});
         m.g.advance(1800);
         m.playOutWheel();
       },
       {},  // the sector is drawn: checked by the totals below
       {{BalanceEntry::spinStake, -3}}},
      {"double-or-nothing left before the guess",
       MachineId::gameEight,
       [](MachineGame& m) {
         m.spinOnto({5, 5, 5});
         m.runUntilUnlocked();
         ASSERT_TRUE(m.tap("DONbtn"));
         m.g.cmd("key back");  // the page covers the machine's own buttons
         m.g.advance(5000);
       },
       {{WinSource::payRules, 24}},
       {{BalanceEntry::spinStake, -3},
        {BalanceEntry::countUp, 24},
        {BalanceEntry::donStake, -24},
        {BalanceEntry::donReturned, 24}}},
      {"double-or-nothing played",
       MachineId::gameEight,
       [](MachineGame& m) {
         m.spinOnto({5, 5, 5});
         m.runUntilUnlocked();
         ASSERT_TRUE(m.tap("DONbtn"));
         m.g.rt->random.queue({0.1});  // card 1: red
         ASSERT_TRUE(m.tap("DONGame.redBtn"));
         m.g.advance(10000);
       },
       {{WinSource::payRules, 24}, {WinSource::doubleOrNothing, 48}},
       {{BalanceEntry::spinStake, -3}, {BalanceEntry::countUp, 72}, {BalanceEntry::donStake, -24}}},
      {"the no-credits gift",
       MachineId::gameEight,
       [](MachineGame& m) {
         m.spinOnto({1, 2, 3});
         m.runUntilUnlocked();
         m.g.cmd("dialog Thank You");
         m.g.advance(2000);
       },
       {{WinSource::payRules, 0}, {WinSource::gift, 10000}},
       {{BalanceEntry::spinStake, -3}, {BalanceEntry::countUp, 10000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder rec;
    Installed installed(&rec);
    MachineGame m(c.machine, std::string(c.name) == "the no-credits gift" ? 6 : 50000);
    rec.balance = m.balance();
    c.play(m);
    EXPECT_EQ(rec.balance, m.balance()) << "the ledger ends on the stored balance";
    EXPECT_EQ(rec.awardedTotal(), rec.entries[BalanceEntry::countUp])
        << "the parts add up to the count-ups";
    for (auto& [s, v] : c.parts) EXPECT_EQ(rec.parts[s], v) << "part " << static_cast<int>(s);
    for (auto& [e, v] : c.entries) EXPECT_EQ(rec.entries[e], v) << "entry " << static_cast<int>(e);
  }
}

TEST(CreditLedger, HourlyBonusAndStartRepairAreCredits) {
  Recorder rec;
  Installed installed(&rec);
  testing_support::GameHarness g;
  g.start();  // a new player: the missing balance is made 50000
  g.advance(4000);
  ASSERT_TRUE(g.tap("lobby.hourlyBonusMc.collectBtn"));
  g.advance(10000);
  EXPECT_EQ(rec.entries[BalanceEntry::startRepair], 50000);
  EXPECT_EQ(rec.entries[BalanceEntry::hourlyBonus], 500);
  EXPECT_EQ(rec.balance, g.profile().num("balance", -1));
}

// Credits that reach the balance without a count-up: the credits in play an earlier run left,
// paid at start-up (and the level-up reward their diamonds complete), and the reward of a level-up
// page left with its machine. Each is reported once, and a second start reports nothing more.
TEST(CreditLedger, CreditsPaidWithoutACountUpAreReportedOnce) {
  struct Case {
    const char* name;
    const char* preset;
    const char* inPlay;  // the stored credits in play ("" for none)
    std::function<void(testing_support::GameHarness&)> play;
    std::map<BalanceEntry, double> entries;
  };
  const Case cases[] = {
      // 48 + 3 diamonds meet level 1's 50: level 2 and its reward of 200.
      {"a killed run's credits in play",
       R"({"balance": 1000, "levelNumber": 1, "diamond": 48})",
       R"([{"id":1,"source":"spin","amount":30,"diamonds":3},{"id":2,"source":"hourlyBonus","amount":250,"diamonds":0}])",
       nullptr,
       {{BalanceEntry::recovered, 280}, {BalanceEntry::recoveredLevelUp, 200}}},
      {"an old build's double-or-nothing stake",
       R"({"balance": 20000, "donStake": 600})",
       "",
       nullptr,
       {{BalanceEntry::recovered, 600}, {BalanceEntry::recoveredLevelUp, 0}}},
      {"the level-up page left with its machine",
       R"({"balance": 1000, "levelNumber": 1, "diamond": 49})",
       "",
       [](testing_support::GameHarness& g) {
         g.advance(4000);
         g.main->openGame(MachineId::gameEight);
         g.main->gameOnePage->countWin(0);
         g.advance(1000);
         ASSERT_TRUE(g.get("gameEight.levelUpMsg")["exists"].asBool());
         g.cmd("key back");
       },
       {{BalanceEntry::levelUpLeft, 200}, {BalanceEntry::recovered, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder rec;
    Installed installed(&rec);
    testing_support::GameHarness g;
    g.preset(c.preset);
    if (*c.inPlay) {
      g.rt->store(services::PlayerProfile::storeName)
          .setString(services::PendingCredits::key, c.inPlay);
      g.rt->store(services::PlayerProfile::storeName).save();
    }
    rec.balance = (*platform::Json::parse(c.preset))["balance"].asNumber();
    g.start();
    if (c.play) c.play(g);
    EXPECT_EQ(rec.balance, g.profile().num("balance", -1))
        << "the ledger ends on the stored balance";
    for (auto& [e, v] : c.entries) EXPECT_EQ(rec.entries[e], v) << "entry " << static_cast<int>(e);
    const auto before = rec.entries;
    g.start();
    EXPECT_EQ(rec.entries, before) << "nothing is paid twice";
    EXPECT_EQ(rec.balance, g.profile().num("balance", -1));
  }
}
