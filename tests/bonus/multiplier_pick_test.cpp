/*
 * Checks the multiplier pick: every 25th count-up opens a page of boxes instead of earning
 * diamonds, and the chosen box gives an even multiplier for the next spin. Tests set main's
 * totalSpins to just below a multiple of 25 to reach the page in one count-up, and queue random
 * draws to fix the multiplier and the reel stops. The count belongs to the shell and carries over
 * between machines, while the multiplier belongs to one machine's screen and ends with it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "bonus/multiplier_pick.h"
#include "bonus_support.h"
#include "platform/format.h"

using rules::MachineId;
using testing_support::BonusGame;
using testing_support::drawOf;

namespace {
const std::string profile = R"({"balance": 50000, "levelNumber": 3, "diamond": 0})";

// Opens the pick on the next count-up's end and picks the box with the multiplier k x 2.
void pickMultiplier(BonusGame& b, int k, int box = 3) {
  // With 24 counted, the next count-up is the 25th. The draw is queued only once the page is open,
  // directly before the tap that uses it. The box number has no part in the result: k = 6 gives
  // 12x from any box.
  b.g.main->totalSpins = 24;
  b.countUp(0);
  ASSERT_TRUE(b.has("miniGame"));
  b.g.rt->random.queue({drawOf(k, 10)});
  ASSERT_TRUE(b.tap("miniGame.box" + std::to_string(box)));
  ASSERT_TRUE(b.tap("congratsPageMc.thankYou"));
}
}  // namespace

TEST(MultiplierPick, EveryTwentyFifthCountUpOpensThePickInsteadOfDiamonds) {
  BonusGame b(MachineId::gameEight, profile);
  struct Expect {
    int countUp;
    bool pick;
  };
  // Neighbours on both sides of 25 show that the page opens on the multiple itself, and 50 and 75
  // that it repeats.
  const Expect marks[] = {{24, false}, {25, true}, {26, false},
                          {49, false}, {50, true}, {75, true}};
  double diamonds = 0;
  size_t next = 0;
  for (int n = 1; n <= 75; ++n) {
    b.countUp(0);
    const bool pick = n % 25 == 0;
    // At the lowest bet each ordinary count-up earns 1, so after 50 count-ups the total is 48: two
    // of them opened the pick.
    if (!pick) diamonds += 1;
    if (next < std::size(marks) && marks[next].countUp == n) {
      EXPECT_EQ(b.has("miniGame"), marks[next].pick) << n;
      EXPECT_EQ(b.profileNum("diamond"), diamonds) << n;  // 72 at most: no level-up at level 3
      ++next;
    }
    // Both pages are closed before the next round, since a pick left open would keep the one at
    // the next multiple from opening.
    if (b.has("miniGame")) { ASSERT_TRUE(b.tap("miniGame.box1")); }
    if (b.has("congratsPageMc")) { ASSERT_TRUE(b.tap("congratsPageMc.thankYou")); }
  }
}

TEST(MultiplierPick, CountUpsOnDifferentMachinesAddUp) {
  BonusGame b(MachineId::gameEight, profile);
  for (int n = 0; n < 20; ++n) b.countUp(0);
  b.g.main->gotoLobby();
  b.g.advance(5000);
  b.g.main->openGame(MachineId::gameOne);
  // gameOnePage holds whichever machine is open, not just gameOne; a later test reads a gameEight
  // screen from it. The screen the game started on is no longer the one in play.
  auto one = std::dynamic_pointer_cast<machine::MachineScreen>(b.g.main->gameOnePage);
  for (int n = 0; n < 4; ++n) {
    one->countWin(0);
    b.g.advance(50);
  }
  // 20 count-ups on gameEight and 4 here make 24, so the next one is the 25th only if both
  // machines share the count.
  EXPECT_FALSE(one->bonusState().miniGamePage);
  one->countWin(0);
  b.g.advance(50);
  EXPECT_TRUE(one->bonusState().miniGamePage);
  EXPECT_TRUE(b.g.get("gameOne.miniGame")["exists"].asBool());
}

TEST(MultiplierPick, AnyBoxDrawsAnEvenMultiplierShownUntilTheNextCountUpEnds) {
  struct Case {
    int k, box;
    const char* shown;
  };
  const Case cases[] = {{1, 1, "2x"}, {6, 4, "12x"}, {10, 6, "20x"}};
  for (const auto& c : cases) {
    BonusGame b(MachineId::gameEight, profile);
    b.g.main->totalSpins = 24;
    b.countUp(0);
    ASSERT_TRUE(b.has("miniGame"));
    EXPECT_EQ(b.profileNum("diamond"), 0) << "no diamonds for the 25th";
    EXPECT_FALSE(b.screen->controlsLocked()) << "the count-up's end went on";
    b.g.rt->random.queue({drawOf(c.k, 10)});
    ASSERT_TRUE(b.tap("miniGame.box" + std::to_string(c.box)));
    EXPECT_FALSE(b.has("miniGame"));
    EXPECT_TRUE(b.state()["singleMultiplier"].asBool());
    EXPECT_EQ(b.state().num("singleMultiplierVal", 0), 2 * c.k);
    EXPECT_EQ(b.text("congratsPageMc.multiVal"), c.shown);
    // The multiplier is already in force at this point, but its display beside the reels stays
    // empty until the congratulations page is closed.
    EXPECT_EQ(b.text("singleMulVal"), "");
    ASSERT_TRUE(b.tap("congratsPageMc.thankYou"));
    EXPECT_FALSE(b.has("congratsPageMc"));
    EXPECT_EQ(b.text("singleMulVal"), "x" + platform::formatPlain(2 * c.k));
    b.countUp(10);  // not a spin: the multiplier stays, its display goes
    EXPECT_EQ(b.text("singleMulVal"), "");
    EXPECT_TRUE(b.state()["singleMultiplier"].asBool());
  }
}

TEST(MultiplierPick, TheNextSpinsWinIsMultipliedOnceAfterTheDoubling) {
  struct Case {
    bool doubled;
    std::array<double, 3> stops;
    double paid;
  };
  // gameEight at bet 3: 5-5-5 pays 24; 1-2-3 nothing. Multiplier 12.
  const Case cases[] = {
      {false, {5, 5, 5}, 24 * 12}, {true, {5, 5, 5}, 24 * 2 * 12}, {false, {1, 2, 3}, 0}};
  for (const auto& c : cases) {
    BonusGame b(MachineId::gameEight, profile);
    pickMultiplier(b, 6);
    b.g.main->doubleTimerActive = c.doubled;
    // Read after the pick, so the sums below hold only the spins: the bet of 3 goes out and the
    // win comes in. Doubled, 5-5-5 pays 24 * 2 * 12 = 576.
    const double before = b.balance();
    b.g.rt->random.queue(testing_support::spinOnto(MachineId::gameEight, c.stops));
    ASSERT_TRUE(b.tap("buttonCont.spinBtn"));
    b.g.advance(1700);
    b.runCountUps();
    EXPECT_EQ(b.balance(), before - 3 + c.paid) << c.doubled << " " << c.paid;
    // The 1-2-3 case matters here: a spin that wins nothing uses the multiplier up as well.
    EXPECT_FALSE(b.state()["singleMultiplier"].asBool()) << "used up, won or not";
    EXPECT_EQ(b.text("singleMulVal"), "");
    // The spin after pays plainly.
    b.g.main->doubleTimerActive = false;
    b.g.rt->random.queue(testing_support::spinOnto(MachineId::gameEight, {5, 5, 5}));
    ASSERT_TRUE(b.tap("buttonCont.spinBtn"));
    b.g.advance(1700);
    b.runCountUps();
    // The second spin adds only 24 - 3 = 21. A multiplier left over from the first would add 24 *
    // 12 - 3 = 285.
    EXPECT_EQ(b.balance(), before - 3 + c.paid - 3 + 24);
  }
}

TEST(MultiplierPick, APageStillOpenAtTheNextMultipleOpensNoSecondAndEarnsNoDiamonds) {
  BonusGame b(MachineId::gameEight, profile);
  b.g.main->totalSpins = 24;
  b.countUp(0);
  auto first = b.screen->bonusState().miniGamePage;
  ASSERT_TRUE(first);
  // Makes the next count-up the 50th while the page from the 25th is still open.
  b.g.main->totalSpins = 49;
  b.countUp(0);
  EXPECT_EQ(b.screen->bonusState().miniGamePage, first);
  int pages = 0;
  for (auto* c : b.screen->view()->children()) pages += c->name == "miniGame";
  EXPECT_EQ(pages, 1);
  // Neither the 25th nor the 50th count-up earns diamonds, even though the second opened nothing.
  EXPECT_EQ(b.profileNum("diamond"), 0);
}

TEST(MultiplierPick, LeavingTheMachineDropsTheMultiplierButNotTheCount) {
  BonusGame b(MachineId::gameEight, profile);
  pickMultiplier(b, 4);
  b.g.main->gotoLobby();
  b.g.advance(5000);
  b.g.main->openGame(MachineId::gameEight);
  auto again = std::dynamic_pointer_cast<machine::MachineScreen>(b.g.main->gameOnePage);
  // Coming back builds the bonus state afresh, so a multiplier that was won but not spent is gone.
  EXPECT_FALSE(again->bonusState().singleMultiplier);
  EXPECT_EQ(b.g.shellState().num("totalSpins", 0), 25);
}

TEST(MultiplierPick, OnGameTwelveTheCountUpThatOpensThePickStartsNoCrazyRespin) {
  // A small win of gameTwelve off the wheel stop: more than 0 and at most the respin's bets.
  const auto& r = rules::machineRules(MachineId::gameTwelve);
  // Searches the stops from 0-0-0 upward and keeps the first match; each loop also tests small, so
  // all three end once it is set. Taking the win from the rules avoids fixing stops that a change
  // of the pay table would invalidate.
  std::optional<std::array<double, 3>> small;
  for (double a = 0; a <= r.highestStop && !small; ++a)
    for (double b2 = 0; b2 <= r.highestStop && !small; ++b2)
      for (double c = 0; c <= r.highestStop && !small; ++c) {
        const double m = rules::evaluate(MachineId::gameTwelve, a, b2, c).multiple;
        if (c != r.wheelStop && m > 0 && m <= r.crazyRespinMaxBets)
          small = std::array<double, 3>{a, b2, c};
      }
  ASSERT_TRUE(small);
  BonusGame b(MachineId::gameTwelve, profile);
  b.g.main->totalSpins = 24;
  b.g.rt->random.queue(testing_support::spinOnto(MachineId::gameTwelve, *small));
  ASSERT_TRUE(b.tap("buttonCont.spinBtn"));
  b.g.advance(6000);  // past a fast spin of reel 3 and the count-up
  ASSERT_EQ(b.g.shellState().num("totalSpins", 0), 25);
  ASSERT_TRUE(b.has("miniGame"));
  // The win is small enough for a respin by itself, so the pick opened by the same count-up must
  // be what prevents it. The controls are free again too, as after an ordinary count-up.
  EXPECT_FALSE(b.state()["crazyStatus"].asBool());
  EXPECT_FALSE(b.screen->controlsLocked());
}
