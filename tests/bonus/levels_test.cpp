/*
 * Checks how ended count-ups earn diamonds by the bet, how enough diamonds raise the level, and
 * how the level-up message pays its reward. Each game starts from a written profile, usually from
 * profileAt, so a test can stand one diamond short of a level and cross it with a single count-up.
 * Results are read from the saved profile, the bonus state and the level bar, and restart shows
 * what survives a relaunch. The bar's tests depend on the exact sum of their advance calls,
 * because every check reads one moment of an animation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "bonus/levels.h"
#include "bonus_support.h"
#include "platform/format.h"

using rules::MachineId;
using testing_support::BonusGame;

namespace {
// Builds the profile JSON that a game launches with. profileAt(1, 49, 1000) describes level 1 with
// 49 diamonds and 1000 credits; tests that check payments pass a round balance so that the reward
// stands out in the sum.
std::string profileAt(double level, double diamond, double balance = 50000) {
  return "{\"balance\": " + platform::formatJsonNumber(balance) +
         ", \"levelNumber\": " + platform::formatJsonNumber(level) +
         ", \"diamond\": " + platform::formatJsonNumber(diamond) + "}";
}
}  // namespace

// Pairs such as 49 and 50 pin a step from both sides: 1 diamond below it, 2 from it on. The 1e7
// row shows that the award stays at 12 far above 250000.
TEST(Diamonds, AwardByTheBetAtEachBoundary) {
  struct Case {
    double bet, diamonds;
  };
  // clang-format off
  const Case cases[] = {{3, 1},      {10, 1},      {49, 1},      {50, 2},      {99, 2},      {100, 3},
                        {250, 3},    {499, 3},     {500, 4},     {999, 4},     {1000, 5},    {4999, 5},
                        {5000, 6},   {9999, 6},    {10000, 7},   {25000, 8},   {49999, 8},   {50000, 9},
                        {99999, 9},  {100000, 10}, {149999, 10}, {150000, 11}, {249999, 11}, {250000, 12},
                        // clang-format on
                        {1e7, 12}};
  for (const auto& c : cases) EXPECT_EQ(bonus::diamondsForBet(c.bet), c.diamonds) << c.bet;
}

TEST(Diamonds, EachEndedCountUpEarnsByTheBetInForceAndSaves) {
  struct Case {
    double bet, diamonds;
  };
  // At level 3 the requirement is 150, and even the largest case reaches only 10 + 2 * 9 = 28, so
  // no level-up disturbs the sums.
  for (const Case c : {Case{3, 1}, Case{10000, 7}, Case{50000, 9}}) {
    BonusGame b(MachineId::gameEight, profileAt(3, 10));
    b.screen->betMoney = c.bet;
    b.countUp(0);
    // A win of 40 must earn the same as the win of 0 before it: the bet decides the award, not the
    // amount won.
    b.countUp(40);
    EXPECT_EQ(b.profileNum("diamond"), 10 + 2 * c.diamonds) << c.bet;
    b.restart();
    EXPECT_EQ(b.profileNum("diamond"), 10 + 2 * c.diamonds) << "saved";
    // No time is advanced after the restart, so the bar must take its width from the saved
    // diamonds at launch. At bet 10000 that is 24 / 150 = 0.16.
    EXPECT_NEAR(b.el("levelBar.levelMask")->scaleX, (10 + 2 * c.diamonds) / 150.0, 1e-9);
  }
}

TEST(Levels, RequirementByLevelOnArrivalAndAfterAnUpdate) {
  struct Case {
    double level, required;
  };
  // The requirement is 50 per level up to 900: level 17 gives 850, level 18 gives 900, and level
  // 19 stays at 900 instead of reaching 950.
  const Case cases[] = {{1, 50}, {2, 100}, {17, 850}, {18, 900}, {19, 900}, {40, 900}};
  for (const auto& c : cases) {
    // Three diamonds, and the fourth from the count-up, are below even level 1's requirement of
    // 50, so the level under test stays put.
    BonusGame b(MachineId::gameOne, profileAt(c.level, 3));
    EXPECT_EQ(b.state().num("diamondRequired", 0), c.required) << c.level;
    EXPECT_EQ(b.text("levelNumberDisplay"), platform::formatPlain(c.level));
    EXPECT_NEAR(b.el("levelBar.levelMask")->scaleX, 3 / c.required, 1e-9)
        << "set at once on arrival";
    b.countUp(0);
    EXPECT_EQ(b.state().num("diamondRequired", 0), c.required);
    // The fill runs 3 s toward 4 / requirement.
    b.g.advance(3000);
    EXPECT_NEAR(b.el("levelBar.levelMask")->scaleX, 4 / c.required, 1e-9);
  }
}

TEST(Levels, FillAndTintOfAnUpdateWithoutLevelUp) {
  BonusGame b(MachineId::gameEight, profileAt(1, 10));
  auto* bar = b.el("levelBar");
  auto* mask = b.el("levelBar.levelMask");
  b.screen->countWin(0);
  b.g.advance(50);  // ended: 11 of 50
  b.g.advance(500);
  // The fill goes from 10 / 50 = 0.2 to 11 / 50 = 0.22. After 500 of its 3000 ms a quintic
  // ease-out has covered about 60% of the way, near 0.212, so both bounds are strict.
  EXPECT_GT(mask->scaleX, 0.2);
  EXPECT_LT(mask->scaleX, 0.22) << "still filling, quintic ease-out";
  EXPECT_EQ(bar->tintColor, 0x0FFFFFu);
  EXPECT_GT(bar->tintAmount, 0);
  b.g.advance(600);  // 1.1 s after the update: tint removed over 0.1 s
  EXPECT_NEAR(bar->tintAmount, 0, 1e-9);
  // Brings the time since the count-up's end to 3100 ms, just past the 3 s fill, so the final
  // width can be compared exactly.
  b.g.advance(2000);
  EXPECT_NEAR(mask->scaleX, 11 / 50.0, 1e-9);
}

TEST(Levels, LevelUpAtTheCountUpsEndBlinksAndChangesTheRequirementAfterIt) {
  // The count-up's one diamond makes 49 + 1 = 50, exactly level 1's requirement, so the level
  // rises with 0 diamonds left over.
  BonusGame b(MachineId::gameEight, profileAt(1, 49));
  auto* bar = b.el("levelBar");
  auto* mask = b.el("levelBar.levelMask");
  b.screen->countWin(0);
  b.g.advance(50);
  // Level and diamonds changed together and saved at the level test.
  EXPECT_EQ(b.profileNum("levelNumber"), 2);
  EXPECT_EQ(b.profileNum("diamond"), 0);
  EXPECT_EQ(mask->scaleX, 1) << "full at once";
  EXPECT_EQ(bar->tintColor, 0xFFFFFFu);
  ASSERT_TRUE(b.has("levelUpMsg"));
  EXPECT_EQ(b.text("levelUpMsg.levelDisplay"), "2");
  // The reward is 100 credits times the new level, here 2 * 100.
  EXPECT_EQ(b.text("levelUpMsg.winCredit"), "200");
  EXPECT_FALSE(b.el("levelUpMsg.newMachineMc")->visible);
  EXPECT_EQ(b.text("levelNumberDisplay"), "1") << "the new level shows when the blink ends";
  b.g.advance(1000);  // 1 s: white in full, its removal starts
  EXPECT_NEAR(bar->tintAmount, 1, 1e-9);
  b.g.advance(100);  // 1.1 s: untinted, the cyan fades begin
  EXPECT_NEAR(bar->tintAmount, 0, 1e-9);
  b.g.advance(300);  // first cyan fade in
  EXPECT_EQ(bar->tintColor, 0x0FFFFFu);
  EXPECT_NEAR(bar->tintAmount, 1, 1e-9);
  b.g.advance(300);
  EXPECT_NEAR(bar->tintAmount, 0, 1e-9);
  EXPECT_EQ(b.state().num("diamondRequired", 0), 50)
      << "the met requirement stands during the blink";
  // The steps add up to 1000 + 100 + 300 + 300 + 1800 = 3500 ms, where the blink ends. Only then
  // do the requirement and the shown level change, although the profile has held level 2 since the
  // count-up ended.
  b.g.advance(1800);  // 3.5 s
  EXPECT_NEAR(bar->tintAmount, 0, 1e-9);
  EXPECT_EQ(b.state().num("diamondRequired", 0), 100);
  EXPECT_EQ(b.text("levelNumberDisplay"), "2");
  // With 0 of 100 diamonds the full bar now has to run back to empty, which takes another 3 s
  // fill.
  b.g.advance(3000);
  EXPECT_NEAR(mask->scaleX, 0, 1e-9);
}

TEST(Levels, NewMachineRibbonOnEveryFifthLevelUpTo25) {
  struct Case {
    double from;
    bool ribbon;
  };
  // The first number is the level before the level-up, so 4 means reaching 5. Reaching 30 or 35
  // shows no ribbon although both are multiples of five, because 25 is the last one that does.
  const Case cases[] = {{2, false}, {4, true},   {9, true},   {14, true}, {19, true},
                        {24, true}, {29, false}, {34, false}, {5, false}};
  for (const auto& c : cases) {
    const double required = bonus::diamondRequirement(c.from);
    // One diamond short of the requirement at any level, so a single count-up at the lowest award
    // is enough to level up.
    BonusGame b(MachineId::gameThree, profileAt(c.from, required - 1));
    b.countUp(0);
    ASSERT_TRUE(b.has("levelUpMsg")) << c.from;
    EXPECT_EQ(b.text("levelUpMsg.levelDisplay"), platform::formatPlain(c.from + 1));
    EXPECT_EQ(b.text("levelUpMsg.winCredit"), platform::formatPlain((c.from + 1) * 100));
    EXPECT_EQ(b.el("levelUpMsg.newMachineMc")->visible, c.ribbon) << c.from + 1;
  }
}

TEST(Levels, EnoughDiamondsOnArrivalLevelUpThereWithTheFinalFillAtOnce) {
  // 130 diamonds at level 1: one level per test, so level 2 with 80 of the next 100.
  BonusGame b(MachineId::gameEight, profileAt(1, 130));
  // No count-up has run yet: the level test on arrival alone took 50 of the 130 diamonds. The
  // remaining 80 are below level 2's 100, so this would not be enough for another level either.
  EXPECT_EQ(b.profileNum("levelNumber"), 2);
  EXPECT_EQ(b.profileNum("diamond"), 80);
  ASSERT_TRUE(b.has("levelUpMsg"));
  EXPECT_EQ(b.el("levelBar.levelMask")->scaleX, 1);
  b.g.advance(3500);
  EXPECT_NEAR(b.el("levelBar.levelMask")->scaleX, 80 / 50.0, 1e-9)
      << "the met requirement, not animated";
  EXPECT_EQ(b.state().num("diamondRequired", 0), 100);
  // With no tween left on the mask, the width above is its resting value and not a frame of a fill
  // still running.
  EXPECT_FALSE(b.g.rt->tweens.isTweening(b.el("levelBar.levelMask")));
}

TEST(Levels, RewardIsPaidThroughTheCountUpAtTheLevelHeldWhenClosed) {
  struct Case {
    double levelAtClose, reward;
  };
  // The second case changes the level to 7 while the message for level 2 is up. A payment of 700
  // instead of 200 shows that the reward is worked out at closing and not taken from the displayed
  // text.
  for (const Case c : {Case{2, 200}, Case{7, 700}}) {
    BonusGame b(MachineId::gameEight, profileAt(1, 49, 1000));
    b.countUp(0);
    ASSERT_TRUE(b.has("levelUpMsg"));
    b.g.entries();
    b.g.main->ddSo.setLevelNumber(c.levelAtClose);
    EXPECT_TRUE(b.tap("levelUpMsg.okBtn"));
    EXPECT_FALSE(b.has("levelUpMsg"));
    EXPECT_TRUE(b.screen->controlsLocked());
    // The tap only starts a count-up of the reward: the controls lock and winMoney holds the
    // amount, while the balance waits for the count-up to end.
    EXPECT_EQ(b.state().num("winMoney", 0), c.reward);
    EXPECT_EQ(b.balance(), 1000) << "credited only at the end";
    b.runCountUps();
    EXPECT_EQ(b.balance(), 1000 + c.reward);
    EXPECT_FALSE(b.screen->controlsLocked());
    // The level-up left 0 diamonds, so this 1 comes from the reward's count-up alone.
    EXPECT_EQ(b.profileNum("diamond"), 1) << "the reward's count-up earns diamonds too";
    // One for the count-up that raised the level and one for the reward's, though no reel was
    // spun.
    EXPECT_EQ(b.g.shellState().num("totalSpins", 0), 2);
    EXPECT_EQ(b.sounds("winCountSnd"), 0);
    b.g.entries();
  }
}

TEST(Levels, RewardCountUpEndsWithTheEndSoundAndPaysOnce) {
  BonusGame b(MachineId::gameEight, profileAt(1, 49, 1000));
  b.countUp(0);
  // The page is fetched before the tap, because the tap removes the message and it could no longer
  // be found by name for the second close.
  auto page = b.el("levelUpMsg")->self();
  b.g.entries();
  ASSERT_TRUE(b.tap("levelUpMsg.okBtn"));
  bonus::closeLevelUpMsg(*b.screen, page);  // a second close of the same message
  b.runCountUps();
  b.g.advance(1000);
  // A second payment would make this 1400. The extra second before the check gives a late one time
  // to arrive.
  EXPECT_EQ(b.balance(), 1200);
  auto log = b.g.entries("sound.play");
  int ends = 0, counts = 0;
  for (auto& e : log) {
    ends += e.str("name") == "winEndSnd";
    counts += e.str("name") == "winCountSnd";
  }
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(counts, 0);
}

TEST(Levels, KilledDuringTheBlinkOrWithTheMessageUpKeepsTheLevelAndPaysTheRewardOnce) {
  // The first two times fall inside the 3.5 s blink; the third is after it, with the message still
  // waiting for its tap.
  for (double killAfterMs : {100.0, 2000.0, 5000.0}) {
    BonusGame b(MachineId::gameEight, profileAt(1, 49, 1000));
    b.countUp(0);
    b.g.advance(killAfterMs);
    b.restart();
    EXPECT_EQ(b.profileNum("levelNumber"), 2) << killAfterMs;
    // The reward of level 2, with the diamond its count-up at bet 3 would have earned.
    EXPECT_EQ(b.profileNum("diamond"), 1);
    EXPECT_EQ(b.balance(), 1200);
    // The relaunch settles the reward itself, so the message must not come back and offer it
    // again.
    EXPECT_FALSE(b.has("levelUpMsg"));
    EXPECT_EQ(b.state().num("diamondRequired", 0), 100);
    // The second relaunch starts from the save written after the payment, so a reward still
    // recorded as owed would show up here as 1400.
    b.restart();
    EXPECT_EQ(b.balance(), 1200) << "paid once";
  }
}
