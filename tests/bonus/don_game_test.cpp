/*
 * Plays the double-or-nothing game through a whole running game on machine eight, checking
 * balance, texts, sounds and saved profile. Each test counts up a win, which becomes the stake,
 * and opens the game with DONbtn; most go on to a guess. The stake leaves the balance at the
 * opening, and a right guess pays twice the stake through the machine's ordinary count-up. Time
 * passes only when a test advances the clock, and a card must be queued in the random source
 * before the button that draws it is tapped.
 */
#include <gtest/gtest.h>

#include "bonus/don_game.h"
#include "bonus_support.h"
#include "platform/format.h"
#include "services/pending_credits.h"

using rules::MachineId;
using testing_support::BonusGame;
using testing_support::drawOf;

namespace {
// Must equal the balance written in the profile below, since the expected balances are worked out
// from it.
constexpr double startBalance = 20000;
const std::string profile = R"({"balance": 20000, "levelNumber": 3, "diamond": 0})";

// One guess: the win staked, the colour pressed, the card drawn (1 to 4) and whether it pays. Odd
// cards are red and even ones black, so redBtn with card 3 pays and blackBtn with card 3 loses.
struct Guess {
  double stake;
  const char* button;
  int card;
  bool paid;
};
}  // namespace

TEST(DoubleOrNothing, StakeGuessAndPayoutByCard) {
  // clang-format off
  const Guess cases[] = {{600, "redBtn", 1, true},     {600, "redBtn", 3, true},   {600, "blackBtn", 3, false},
                         {600, "blackBtn", 4, true},   {600, "redBtn", 2, false},  {5000, "blackBtn", 2, true},
                         // clang-format on
                         {5000, "redBtn", 4, false}};
  // With a stake of 600 the balance goes 20000, 20600 once the win is counted and 20000 at the
  // opening, then ends at 21200 if paid or stays at 20000 if lost.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stake) + " " + c.button + " card " + std::to_string(c.card));
    BonusGame b(MachineId::gameEight, profile);
    b.winCounted(c.stake);
    const double won = startBalance + c.stake;
    ASSERT_EQ(b.balance(), won);
    ASSERT_TRUE(b.tap("DONbtn"));
    ASSERT_TRUE(b.has("DONGame"));
    EXPECT_EQ(b.text("DONGame.currentWin"), platform::formatGrouped(c.stake));
    EXPECT_EQ(b.text("DONGame.possibleWin"), platform::formatGrouped(2 * c.stake));
    EXPECT_EQ(b.el("DONGame.cardSet")->scaleX, 0);
    EXPECT_EQ(b.balance(), won - c.stake) << "the stake leaves at the opening";
    EXPECT_EQ(b.text("creditText"), platform::formatGrouped(won - c.stake));
    // Read after the win has been counted, so that a later rise can come only from the payout's
    // own count-up.
    const double spins = b.g.shellState().num("totalSpins", 0);

    // For card 3 this queues (3 - 0.5) / 4 = 0.625, and floor(0.625 * 4) + 1 gives 3 again. The
    // middle of the card's range keeps rounding from tipping it into a neighbour.
    b.g.rt->random.queue({drawOf(c.card, 4)});
    ASSERT_TRUE(b.tap(std::string("DONGame.") + c.button));
    EXPECT_EQ(b.el("DONGame.cardSet")->currentFrame(), c.card);
    // Read before the clock moves: the result is spoken at the press, not when the card has
    // turned.
    const auto said = b.g.entries("announce");
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(
        said.back().str("text"),
        std::string("The card is ") + (c.card % 2 == 1 ? "red: " : "black: ") +
            (c.paid ? "you win " + platform::formatGrouped(2 * c.stake) + " credits"
                    : "you lose. Balance " + platform::formatGrouped(won - c.stake) + " credits"));
    b.g.advance(500);
    EXPECT_NEAR(b.el("DONGame.cardSet")->scaleX, 1, 1e-9) << "turned face up in 0.5 s";
    EXPECT_EQ(b.state()["DONGame"].num("bonusWon", -1), c.paid ? 2 * c.stake : 0);
    // 500 + 2490 = 2990 ms, just short of the closing; the next 10 ms reach 3000.
    b.g.advance(2490);
    EXPECT_TRUE(b.has("DONGame")) << "shown 3000 ms after the press";
    b.g.advance(10);
    EXPECT_FALSE(b.has("DONGame"));
    EXPECT_FALSE(b.el("DONbtn")->visible);
    b.runCountUps();
    if (c.paid) {
      EXPECT_EQ(b.balance(), won + c.stake) << "twice the stake, credited once";
      EXPECT_EQ(b.text("winText"), platform::formatGrouped(2 * c.stake));
      EXPECT_EQ(b.g.shellState().num("totalSpins", 0), spins + 1) << "an ordinary count-up";
    } else {
      EXPECT_EQ(b.balance(), won - c.stake);
      EXPECT_EQ(b.text("winText"), "0");
      EXPECT_EQ(b.g.shellState().num("totalSpins", 0), spins) << "no count-up";
    }
    EXPECT_FALSE(b.g.profile().has(services::PendingCredits::key)) << "nothing left in play";
  }
}

TEST(DoubleOrNothing, PayoutCountsOnFromTheWinDisplay) {
  BonusGame b(MachineId::gameEight, profile);
  b.winCounted(600);
  ASSERT_TRUE(b.tap("DONbtn"));
  b.g.rt->random.queue({drawOf(1, 4)});
  ASSERT_TRUE(b.tap("DONGame.redBtn"));
  b.g.entries();
  // The 3000 ms close the game and start the payout, and 50 ms more make one step. A step is a
  // tenth of the payout, 1200 / 10 = 120, so five steps lead from 600 to 1,200.
  b.g.advance(3000 + 50);
  EXPECT_EQ(b.text("winText"), "720") << "from 600 in steps of 120";
  b.runCountUps();
  EXPECT_EQ(b.text("winText"), "1,200");
  int counts = 0, ends = 0;
  for (auto& e : b.g.entries("sound.play")) {
    counts += e.str("name") == "winCountSnd";
    ends += e.str("name") == "winEndSnd";
  }
  EXPECT_GE(counts, 1);
  EXPECT_EQ(ends, 1);
}

TEST(DoubleOrNothing, OnlyTheFirstPressCountsAndOneGameAtATime) {
  BonusGame b(MachineId::gameEight, profile);
  b.winCounted(600);
  ASSERT_TRUE(b.tap("DONbtn"));
  bonus::openDonGame(*b.screen);  // again while it is open: no second stake
  // 20600 less one stake of 600; a second stake would leave 19400.
  EXPECT_EQ(b.balance(), startBalance);
  // The second value is there for the second press to take: if that press drew a card, nothing
  // would be left in the queue.
  b.g.rt->random.queue({drawOf(3, 4), drawOf(2, 4)});
  ASSERT_TRUE(b.tap("DONGame.redBtn"));
  b.tap("DONGame.blackBtn");
  EXPECT_EQ(b.el("DONGame.cardSet")->currentFrame(), 3);
  EXPECT_EQ(b.g.rt->random.queued(), 1u) << "one card drawn";
  b.g.advance(3000);
  b.runCountUps();
  EXPECT_EQ(b.balance(), startBalance + 1200) << "red on card 3";
}

TEST(DoubleOrNothing, TheStakeIsTheLatestCountUp) {
  // A level-up reward counted after the win is what the button stakes.
  BonusGame b(MachineId::gameEight, R"({"balance": 20000, "levelNumber": 1, "diamond": 49})");
  b.winCounted(600);
  ASSERT_TRUE(b.tap("levelUpMsg.okBtn"));
  b.runCountUps();
  // 20000 + 600 for the win + 200 for the level-up. The stake is then the 200, not the 600 or the
  // 800.
  ASSERT_EQ(b.balance(), 20800);
  ASSERT_TRUE(b.tap("DONbtn"));
  EXPECT_EQ(b.text("DONGame.currentWin"), "200");
  EXPECT_EQ(b.balance(), 20600);
}

TEST(DoubleOrNothing, AWinStillCountingCannotBeStaked) {
  // The button shows as the win is presented; the win is in the balance only when it has counted up.
  BonusGame b(MachineId::gameEight, profile);
  // The spin costs 3 and this stop pays 24, hence 19997 while the win counts and 20021 after it.
  b.g.rt->random.queue(testing_support::spinOnto(MachineId::gameEight, {5, 5, 5}));
  ASSERT_TRUE(b.tap("buttonCont.spinBtn"));
  b.g.advance(1700 + 100);
  ASSERT_TRUE(b.el("DONbtn")->visible);
  ASSERT_GT(b.screen->bonusState().countUpsUnderWay, 0);
  // The tap's own result is left unchecked; what matters is that no game opens and no stake is
  // taken.
  b.tap("DONbtn");
  EXPECT_FALSE(b.has("DONGame"));
  EXPECT_EQ(b.balance(), startBalance - 3);
  b.runCountUps();
  EXPECT_EQ(b.balance(), startBalance - 3 + 24);
  ASSERT_TRUE(b.tap("DONbtn"));
  EXPECT_EQ(b.text("DONGame.currentWin"), "24");
  EXPECT_EQ(b.balance(), startBalance - 3);
}

TEST(DoubleOrNothing, TallScreensUndoTheMachinesStretch) {
  testing_support::GameOptions tall;
  tall.deviceWidth = 1080;
  tall.deviceHeight = 2220;
  BonusGame b(MachineId::gameEight, profile, tall);
  b.winCounted(600);
  ASSERT_TRUE(b.tap("DONbtn"));
  // The game's page lies inside the machine's view, so their scales multiply; a product of 1 means
  // it shows at its natural height.
  EXPECT_NEAR(b.el("DONGame")->scaleY * b.screen->view()->scaleY, 1, 1e-9);
}

// Wherever the app is killed, the credits already counted are all there at the next start, and
// none twice.
TEST(DoubleOrNothing, KilledAtAnyStepLosesNothingAndCountsNothingTwice) {
  // The moments of the kill, named by how far the game has come. Both guessed steps are killed
  // with no time passed since the press, so the outcome must already be in the saved profile by
  // then.
  enum Step {
    opened,
    guessedRight,
    guessedWrong,
    cardShownRight,
    payoutCounting,
    payoutCredited,
    closedLost
  };
  struct Case {
    Step step;
    double balanceAfterRestart;  // from 20000 + a win of 600
  };
  // 20600 is the stake given back, 21200 the full payout of 1200 on top of 20000, and 20000 a lost
  // stake that must not return.
  const Case cases[] = {{opened, 20600},         {guessedRight, 21200},   {guessedWrong, 20000},
                        {cardShownRight, 21200}, {payoutCounting, 21200}, {payoutCredited, 21200},
                        {closedLost, 20000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    BonusGame b(MachineId::gameEight, profile);
    b.winCounted(600);
    ASSERT_TRUE(b.tap("DONbtn"));
    if (c.step != opened) {
      const bool right = c.step != guessedWrong && c.step != closedLost;
      // Red is pressed in both cases, so card 1 wins and card 2 loses.
      b.g.rt->random.queue({drawOf(right ? 1 : 2, 4)});
      ASSERT_TRUE(b.tap("DONGame.redBtn"));
    }
    // Between the card's turn, over at 500 ms, and the closing at 3000 ms.
    if (c.step == cardShownRight) b.g.advance(2000);
    if (c.step == payoutCounting) {
      b.g.advance(3000 + 100);
      ASSERT_GT(b.screen->bonusState().countUpsUnderWay, 0);
    }
    if (c.step == payoutCredited || c.step == closedLost) {
      b.g.advance(3000);
      b.runCountUps();
    }
    b.restart();
    EXPECT_EQ(b.balance(), c.balanceAfterRestart);
    EXPECT_FALSE(b.g.profile().has(services::PendingCredits::key));
    // The second launch would pay again if the first had credited the amount without also saving
    // that it was no longer owed.
    b.restart();
    EXPECT_EQ(b.balance(), c.balanceAfterRestart) << "given back once";
  }
}

TEST(DoubleOrNothing, LeavingTheMachineReturnsAStakeNotYetGuessedAndPaysAGuessedOne) {
  struct Case {
    bool guessed;
    double balance;
  };
  for (const Case c : {Case{false, 20600}, Case{true, 21200}}) {
    BonusGame b(MachineId::gameEight, profile);
    b.winCounted(600);
    ASSERT_TRUE(b.tap("DONbtn"));
    if (c.guessed) {
      b.g.rt->random.queue({drawOf(1, 4)});
      ASSERT_TRUE(b.tap("DONGame.redBtn"));
    }
    b.g.cmd("key back");
    ASSERT_EQ(b.g.main->gameOnePage, nullptr);
    // The test's own pointer would keep the machine screen alive after the shell has let it go.
    b.screen.reset();
    // Long enough for the lobby to open after the 4000 ms splash and for the guessed game's 3000
    // ms to run out, so a late second payment would show in the balance.
    b.g.advance(5000);
    EXPECT_EQ(b.balance(), c.balance) << c.guessed;
    EXPECT_FALSE(b.g.profile().has(services::PendingCredits::key));
  }
}
