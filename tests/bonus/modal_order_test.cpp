/*
 * Checks that modal pages take turns: one is up, the others wait, and closing one opens the next.
 * levelUpReady gives a game one count-up short of level 2, and opening the rate prompt before or
 * after that count-up decides which of the two has to wait. The tests also leave the machine or
 * press back with a page waiting, and follow the reward to the balance to see that it is paid
 * once.
 */
#include <gtest/gtest.h>

#include "bonus_support.h"

using rules::MachineId;
using testing_support::BonusGame;

namespace {
// A level-up at the next count-up, on a run that may show the rate prompt.
BonusGame levelUpReady() {
  // The next count-up brings 49 + 1 = 50 diamonds, which meets level 1's requirement.
  return BonusGame(MachineId::gameEight,
                   R"({"balance": 1000, "levelNumber": 1, "diamond": 49, "totalOpen": 2})");
}
bool onShell(BonusGame& b, const std::string& path) { return b.g.get(path)["exists"].asBool(); }
}  // namespace

TEST(ModalOrder, TheRatePromptAndTheGiftWaitBehindTheLevelUpMessage) {
  BonusGame b = levelUpReady();
  b.countUp(0);
  ASSERT_TRUE(b.has("levelUpMsg"));
  b.g.main->openRatePage();
  b.g.entries();
  b.g.main->openMessageBox();
  EXPECT_FALSE(onShell(b, "ratePage")) << "waits its turn";
  EXPECT_TRUE(b.g.entries("dialog.show").empty()) << "waits its turn";
  // Waiting modals are listed in the order they were asked for, and they open in that order below.
  EXPECT_EQ(b.g.shellState()["modalsWaiting"].dump(), R"(["ratePage","dialog No Credits"])");

  ASSERT_TRUE(b.tap("levelUpMsg.okBtn"));
  EXPECT_TRUE(onShell(b, "ratePage")) << "opens in the same tap";
  EXPECT_TRUE(b.g.entries("dialog.show").empty());

  ASSERT_TRUE(b.g.tap("ratePage.laterBtn"));
  auto shown = b.g.entries("dialog.show");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].str("title"), "No Credits");
  b.g.cmd("dialog Thank You");
  EXPECT_EQ(b.g.shellState().str("modalShown"), "");
  // The level's reward was started by the okBtn tap but is credited only when its count-up ends,
  // so the total of 11200 is complete only after this.
  b.runCountUps();
  EXPECT_EQ(b.balance(), 1000 + 200 + 10000) << "the level's reward and the gift, each once";
}

TEST(ModalOrder, AWaitingLevelUpIsNotLostWhenThePlayerLeaves) {
  BonusGame b = levelUpReady();
  b.g.main->openRatePage();
  ASSERT_TRUE(onShell(b, "ratePage"));
  b.countUp(0);
  EXPECT_FALSE(b.has("levelUpMsg")) << "waits behind the rate prompt";
  b.g.main->gotoLobby();  // the rate prompt still up
  b.g.advance(4000);
  ASSERT_TRUE(onShell(b, "ratePage"));
  EXPECT_EQ(b.g.main->view->allChildren().back()->name, "ratePage") << "above the new screens";
  ASSERT_EQ(b.g.shellState().str("whatsOpen"), "lobby");
  EXPECT_FALSE(onShell(b, "levelUpMsg"));
  ASSERT_TRUE(b.g.tap("ratePage.laterBtn"));
  ASSERT_TRUE(onShell(b, "levelUpMsg")) << "over the lobby, its turn come";
  // The machine that earned the level is gone by now, yet the message still has to show that level
  // and its reward.
  EXPECT_EQ(b.g.get("levelUpMsg.levelDisplay")["text"].asString(), "2");
  EXPECT_EQ(b.g.get("levelUpMsg.winCredit")["text"].asString(), "200");
  ASSERT_TRUE(b.g.tap("levelUpMsg.okBtn"));
  EXPECT_FALSE(onShell(b, "levelUpMsg"));
  // Over the lobby the reward reaches the balance with the tap itself; no count-up is run here,
  // unlike on a machine.
  EXPECT_EQ(b.balance(), 1200);
  EXPECT_EQ(b.g.get("lobby.totalCredits")["text"].asString(), "1,200");
  b.restart();  // killed and launched again: the reward was paid once
  EXPECT_EQ(b.balance(), 1200);
}

TEST(ModalOrder, BackAnswersTheRatePromptAsLaterAndLetsTheNextOpen) {
  BonusGame b = levelUpReady();
  b.g.main->openRatePage();
  b.countUp(0);
  b.g.cmd("key back");
  EXPECT_FALSE(onShell(b, "ratePage"));
  EXPECT_EQ(b.g.shellState().str("whatsOpen"), "machine") << "the back key did only that";
  // Back must close the prompt without recording a rating, just as laterBtn would.
  EXPECT_NE(b.g.profile()["ratedStatus"].asString(), "rated");
  EXPECT_TRUE(b.has("levelUpMsg"));
}
