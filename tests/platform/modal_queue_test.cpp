/*
 * Checks that the modal queue shows one page or dialog at a time and opens the rest in the order
 * asked. A page's turn ends when a poll finds it gone from the stage, a dialog's when its ticket
 * is ended. Openers write their names to a shared record, which the tests compare with the names
 * the queue reports as shown and waiting.
 */
#include <gtest/gtest.h>

#include "platform/modal_queue.h"

using namespace platform;

namespace {
// A stage with one screen, and a record of what opened in which order.
struct Fixture {
  // The order of these members matters: the screen is added to the stage, and the queue takes a
  // raw pointer to the stage, so the stage must be built first and destroyed last.
  DisplayObject::Ptr stage = DisplayObject::create(Kind::Container, "stage");
  DisplayObject::Ptr screen = stage->addChild(DisplayObject::create(Kind::Container, "screen"));
  ModalQueue modals{stage.get()};
  std::vector<std::string> opened;

  // A page opened on `parent` when its turn comes.
  ModalQueue::OpenPage pageOn(const DisplayObject::Ptr& parent, const std::string& name,
                              DisplayObject::Ptr* out = nullptr) {
    // The opener may run long after this function has returned, so it holds copies of the parent
    // and the name. What `out` points to must live until then as well.
    return [this, parent, name, out] {
      opened.push_back(name);
      auto page = parent->addChild(DisplayObject::create(Kind::Container, name));
      if (out) *out = page;
      return page;
    };
  }
};
}  // namespace

TEST(ModalQueue, OneShownTheOthersInTheOrderAsked) {
  Fixture f;
  DisplayObject::Ptr first, second;
  f.modals.requestPage("first", f.pageOn(f.screen, "first", &first));
  f.modals.requestPage("second", f.pageOn(f.screen, "second", &second));
  uint64_t dialog =
      f.modals.requestUntilEnded("dialog", [&](uint64_t) { f.opened.push_back("dialog"); });
  // Nothing was shown when the first page was asked for, so it opened within the request itself,
  // without a poll.
  EXPECT_EQ(f.opened, std::vector<std::string>{"first"});
  EXPECT_EQ(f.modals.shownName(), "first");
  EXPECT_EQ(f.modals.waitingNames(), (std::vector<std::string>{"second", "dialog"}));

  f.modals.poll();  // still on the stage: nothing moves
  EXPECT_EQ(f.modals.shownName(), "first");

  // Taking the page off the stage does not itself move the queue; the poll after it notices.
  first->removeFromParent();
  f.modals.poll();
  EXPECT_EQ(f.opened, (std::vector<std::string>{"first", "second"}));

  second->removeFromParent();
  f.modals.poll();
  EXPECT_EQ(f.modals.shownName(), "dialog");
  f.modals.poll();  // a dialog's turn is not the stage's to end
  EXPECT_EQ(f.modals.shownName(), "dialog");
  f.modals.end(dialog);
  EXPECT_FALSE(f.modals.busy());
}

TEST(ModalQueue, APageGoneWithItsScreenEndsItsTurn) {
  Fixture f;
  auto lobby = f.stage->addChild(DisplayObject::create(Kind::Container, "lobby"));
  f.modals.requestPage("onScreen", f.pageOn(f.screen, "onScreen"));
  f.modals.requestPage("onLobby", f.pageOn(lobby, "onLobby"));
  // The page is still a child of its screen, so having a parent is not enough: what counts is
  // whether the page can still be reached from the stage.
  f.screen->removeFromParent();  // the player left: the page goes with the screen
  f.modals.poll();
  EXPECT_EQ(f.modals.shownName(), "onLobby");
}

TEST(ModalQueue, WhatAnOpenerAsksForWaitsBehindIt) {
  Fixture f;
  DisplayObject::Ptr outer;
  f.modals.requestPage("outer", [&] {
    f.opened.push_back("outer");
    // Asked for while the outer opener is still running and has returned no page. The queue must
    // already count as busy here, or the inner page would open inside the outer one's turn.
    f.modals.requestPage("inner", f.pageOn(f.screen, "inner"));
    outer = f.screen->addChild(DisplayObject::create());
    return outer;
  });
  EXPECT_EQ(f.opened, std::vector<std::string>{"outer"});
  outer->removeFromParent();
  f.modals.poll();
  EXPECT_EQ(f.opened, (std::vector<std::string>{"outer", "inner"}));
}

TEST(ModalQueue, NothingToShowOrEndedBeforeItsTurnPassesTheTurnOn) {
  Fixture f;
  // This dialog holds the turn, so that the requests below pile up behind it.
  uint64_t shown = f.modals.requestUntilEnded("shown", [](uint64_t) {});
  f.modals.requestPage("nothing", [] { return DisplayObject::Ptr(); });
  f.modals.requestPage("offStage", [] { return DisplayObject::create(); });  // never added
  uint64_t withdrawn =
      f.modals.requestUntilEnded("withdrawn", [&](uint64_t) { f.opened.push_back("withdrawn"); });
  f.modals.requestPage("last", f.pageOn(f.screen, "last"));
  // Ending a ticket that is still waiting takes it out of the queue, and its opener never runs.
  f.modals.end(withdrawn);
  EXPECT_EQ(f.modals.waitingNames(), (std::vector<std::string>{"nothing", "offStage", "last"}));
  // This one call hands the turn on past the opener that returns null and the one whose page is
  // not on the stage, and reaches "last" without a poll.
  f.modals.end(shown);
  EXPECT_EQ(f.opened, std::vector<std::string>{"last"});
  EXPECT_EQ(f.modals.shownName(), "last");
}

TEST(ModalQueue, ADialogEndedWhileItOpensLetsTheNextOpen) {
  Fixture f;
  // The ticket comes as an argument because the request has not yet returned it when the opener
  // runs.
  f.modals.requestUntilEnded("answeredAtOnce", [&](uint64_t ticket) { f.modals.end(ticket); });
  EXPECT_FALSE(f.modals.busy());
  f.modals.requestPage("next", f.pageOn(f.screen, "next"));
  EXPECT_EQ(f.modals.shownName(), "next");
}
