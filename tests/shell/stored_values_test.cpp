// Numbers read from the store are repaired at start-up when they are out of range, and large
// balances show grouped in digits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/format.h"
#include "support/game_harness.h"

using testing_support::GameHarness;

namespace {
// Up to this value a double holds each whole number exactly; just above it neighbouring doubles
// lie 2 apart, so a balance could no longer count single credits.
constexpr double limit = 9007199254740992;  // 2^53
constexpr double inf = std::numeric_limits<double>::infinity();
// Compared with == below, so it must differ from any level or date that a case really expects.
constexpr double missing = -12345;  // expected: the key is not stored
}  // namespace

TEST(StoredValues, OutOfRangeNumbersAreRepairedAtStartUp) {
  struct Case {
    const char* what;
    std::function<void(platform::Store&)> stored;
    // Only level and lastPlayedMs may be `missing`; balance and diamond are compared as numbers in
    // each case, so those two need a real expected value.
    double balance, level, diamond, lastPlayedMs;
  };
  auto num = [](const char* key, double v) {
    return [key, v](platform::Store& s) { s.setNumber(key, v); };
  };
  auto date = [](double ms) { return [ms](platform::Store& s) { s.setDate("lastPlayed", ms); }; };
  const Case cases[] = {
      {"level 0", num("levelNumber", 0), 50000, 1, 0, missing},
      {"level -3", num("levelNumber", -3), 50000, 1, 0, missing},
      {"level 1e308", num("levelNumber", 1e308), 50000, 1e8, 0, missing},
      {"level not finite", num("levelNumber", inf), 50000, 1, 0, missing},
      {"level 40 kept", num("levelNumber", 40), 50000, 40, 0, missing},
      {"balance 1.7e308", num("balance", 1.7e308), limit, missing, 0, missing},
      {"balance -1.7e308", num("balance", -1.7e308), 50000, missing, 0, missing},
      {"balance not finite", num("balance", std::nan("")), 50000, missing, 0, missing},
      {"diamonds -3", num("diamond", -3), 50000, missing, 0, missing},
      {"diamonds not finite", num("diamond", -inf), 50000, missing, 0, missing},
      {"a date beyond 8.64e15 ms", date(1e300), 50000, missing, 0, missing},
      {"a date before -8.64e15 ms", date(-8.64e15 - 1), 50000, missing, 0, missing},
      {"the last representable date kept", date(8.64e15), 50000, missing, 0, 8.64e15},
  };
  // A harness per case means a store folder per case, so a value repaired in one cannot reach the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness g;
    // Writes no keys, but builds the runtime that g.rt needs on the next line. start() then keeps
    // that same runtime, so the value set there is seen without being saved first.
    g.preset("{}");
    // Set in the store the game reads, as a lenient reader or another build may have left it.
    c.stored(g.rt->store(shell::PlayerProfile::storeName));
    g.start();
    auto p = g.profile();
    // No case expects -1, so a key that is absent fails here instead of passing as a plausible
    // number.
    EXPECT_EQ(p["balance"].asNumber(-1), c.balance);
    EXPECT_EQ(p["diamond"].asNumber(-1), c.diamond);
    // Repair must not add a level that was never stored; the rows that touch another key check
    // this.
    if (c.level == missing) EXPECT_FALSE(p.has("levelNumber"));
    else EXPECT_EQ(p["levelNumber"].asNumber(-1), c.level);
    // The date is read from the store in milliseconds, because the profile command answers it as
    // text.
    auto& stored = g.rt->store(shell::PlayerProfile::storeName);
    if (c.lastPlayedMs == missing) EXPECT_FALSE(stored.date("lastPlayed"));
    else EXPECT_EQ(stored.date("lastPlayed").value_or(-1), c.lastPlayedMs);
    // The repaired profile plays: the lobby draws, the hourly bonus reads its date.
    g.advance(5000);
    EXPECT_TRUE(g.get("lobby")["exists"].asBool());
  }
}

TEST(StoredValues, AHugeLevelNeitherBreaksTheBalanceNorLocksTheMachines) {
  GameHarness g;
  // With 899 diamonds, the single one that the count-up adds brings the total to the 900 expected
  // below.
  g.preset(R"({"balance": 50000, "levelNumber": 1e308, "diamond": 899})");
  g.start();
  g.advance(4000);
  // An assertion, not an expectation: the next statement uses the machine page that this tap
  // opens.
  ASSERT_TRUE(g.tap("lobby.iconHolder.game12")) << "the last machine is unlocked";
  g.main->gameOnePage->countWin(
      0);  // a count-up ends: 900 diamonds, but no level beyond the highest
  g.advance(1000);
  EXPECT_FALSE(g.get("gameTwelve.levelUpMsg")["exists"].asBool());
  EXPECT_EQ(g.get("gameTwelve.levelNumberDisplay")["text"].asString(), "100000000");
  auto p = g.profile();
  EXPECT_EQ(p["levelNumber"].asNumber(), 1e8);
  EXPECT_EQ(p["diamond"].asNumber(), 900);
  EXPECT_EQ(p["balance"].asNumber(), 50000);
}

TEST(StoredValues, BalanceArithmeticStopsAtTheCreditLimit) {
  GameHarness g;
  // The balance is 992 below the limit, so a win of 5000 would pass it by 4008; the sum has to
  // stop at the limit.
  g.preset(R"({"balance": 9007199254740000, "levelNumber": 1})");
  g.start();
  g.advance(4000);
  ASSERT_TRUE(g.tap("lobby.iconHolder.game9"));
  g.main->gameOnePage->countWin(5000);
  g.advance(2000);
  EXPECT_EQ(g.profile()["balance"].asNumber(), limit);
  // The shell names the open machine, and that name is the first part of the path to its credit
  // text.
  const std::string machine = g.shellState()["gameOnePage"].asString();
  EXPECT_EQ(g.get(machine + ".creditText")["text"].asString(), "9,007,199,254,740,992");
}

TEST(StoredValues, LargeBalancesShowGroupedInDigits) {
  // The cases sit where digits are easily lost: 4503599627370497 is 2^52 + 1, which needs all 16
  // digits, and 1099511627775.5 has a fraction that must survive the grouping.
  struct Case {
    double v;
    const char* shown;
  } cases[] = {
      {123456789012, "123,456,789,012"},        {limit, "9,007,199,254,740,992"},
      {limit - 1, "9,007,199,254,740,991"},     {-limit, "-9,007,199,254,740,992"},
      {1099511627775.5, "1,099,511,627,775.5"}, {4503599627370497, "4,503,599,627,370,497"}};
  for (auto& c : cases) EXPECT_EQ(platform::formatGrouped(c.v), c.shown) << c.v;
  GameHarness g;
  g.preset(R"({"balance": 123456789012})");
  g.start();
  g.advance(4000);
  EXPECT_EQ(g.get("lobby.totalCredits")["text"].asString(), "123,456,789,012");
}
