/*
 * Checks what a screen reader gets from the game: the list of controls the semantics command
 * returns, and the lines logged as announce. The helpers ask for a new list on every call, so a
 * check reflects the screen at that moment. The announcements come from the log, which empties as
 * it is read, so a test clears or reads it before the action whose lines it wants.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/game_harness.h"

using testing_support::GameHarness;

namespace {
// The names of the controls in reading order, each marked "(off)" when it is shown but takes no
// taps now.
std::vector<std::string> said(GameHarness& g) {
  std::vector<std::string> out;
  // Kept in a local so that it outlives the loop: before C++23 a temporary at the start of a
  // chained call in a range-for is gone before the first pass.
  const platform::Json answer = g.cmd("semantics");
  for (auto& c : answer["controls"].asArray())
    out.push_back(c.str("name") + (c["enabled"].asBool() ? "" : " (off)"));
  return out;
}

// The match is on the whole text, mark included: while the button is off the list holds "Spin
// (off)" and asking for "Spin" gives false.
bool says(GameHarness& g, const std::string& name) {
  for (auto& s : said(g))
    if (s == name) return true;
  return false;
}

// A name not on the list gives an empty value, and the num() calls of the caller then fall back to
// 0.
platform::Json control(GameHarness& g, const std::string& name) {
  const platform::Json answer = g.cmd("semantics");
  for (auto& c : answer["controls"].asArray())
    if (c.str("name") == name) return c;
  return {};
}
}  // namespace

TEST(Semantics, TheLobbyInReadingOrderWithLockedMachinesSaidSo) {
  GameHarness g;
  // lastPlayed is the next due time; 10:50 is still ahead of the 10:15:42 start, so the bonus is
  // not ready.
  g.preset(R"({"levelNumber": 3, "lastPlayed": {"date": "2026-12-23T10:50:00"}})");
  g.start();
  g.advance(4000);
  auto names = said(g);
  // One for Settings and twelve machines. ASSERT, since the iterators below would run past the end
  // of a shorter list.
  ASSERT_GE(names.size(), 13u);
  EXPECT_EQ(names.front(), "Settings");
  // The machines row by row, left to right: the two open ones first, then the locked.
  std::vector<std::string> icons(names.begin() + 1, names.begin() + 13);
  EXPECT_EQ(icons[0].find(','), std::string::npos) << icons[0];
  EXPECT_EQ(icons[1].find(','), std::string::npos) << icons[1];
  EXPECT_NE(icons[2].find(", locked until level 6 (off)"), std::string::npos) << icons[2];
  EXPECT_NE(icons[11].find(", locked until level 33 (off)"), std::string::npos) << icons[11];
  EXPECT_FALSE(says(g, "Collect hourly bonus")) << "the countdown runs: nothing to collect";
}

TEST(Semantics, AMachineFollowsTheDisplay) {
  GameHarness g;
  g.start();
  g.advance(4000);
  ASSERT_TRUE(g.tap("lobby.iconHolder.game9"));
  g.advance(1000);
  auto names = said(g);
  for (const char* name :
       {"Lobby", "Sound on", "Settings", "Pay table", "Leaderboard", "Bet up", "Max bet", "Spin"})
    EXPECT_TRUE(says(g, name)) << name;
  EXPECT_FALSE(says(g, "Double or nothing")) << "hidden until a win";

  // Activating a control is a tap at its touch area, as a finger does.
  auto sound = control(g, "Sound on");
  auto area = sound["design"];
  g.cmd("tapAt " + std::to_string(area.num("x", 0) + area.num("w", 0) / 2) + " " +
        std::to_string(area.num("y", 0) + area.num("h", 0) / 2));
  EXPECT_TRUE(says(g, "Sound off"));
  EXPECT_EQ(g.shellState().str("soundStatus"), "off");

  // During a spin the spin and bet buttons show but take no taps.
  ASSERT_TRUE(g.tap("gameEight.buttonCont.spinBtn"));
  EXPECT_TRUE(says(g, "Spin (off)"));
  EXPECT_TRUE(says(g, "Max bet (off)"));
  g.advance(10000);
  EXPECT_TRUE(says(g, "Spin"));

  // A page over the machine hides what it covers.
  g.main->openSettingPage(true);
  names = said(g);
  EXPECT_FALSE(says(g, "Spin"));
  EXPECT_TRUE(says(g, "Close menu"));
  EXPECT_TRUE(says(g, "Lobby"));
  g.cmd("key back");
  EXPECT_TRUE(says(g, "Spin"));
}

TEST(Semantics, WhatAPlayerSeesChangeIsAnnounced) {
  GameHarness g;
  // 49 of the 50 diamonds level 1 needs, so one more from the spin brings level 2.
  g.preset(R"({"balance": 1000, "levelNumber": 1, "diamond": 49})");
  g.start();
  g.advance(4000);
  auto lines = [&] {
    std::vector<std::string> out;
    for (auto& e : g.entries("announce")) out.push_back(e.str("text"));
    return out;
  };
  EXPECT_EQ(lines(), (std::vector<std::string>{"Lobby. Balance 1,000 credits, level 1",
                                               "Hourly bonus ready to collect"}))
      << "a first launch";
  ASSERT_TRUE(g.tap("lobby.iconHolder.game9"));
  g.advance(1000);
  // Six fixed draws keep the spin's outcome from resting on chance; the level-up below needs it to
  // bring a diamond.
  g.cmd("random 0.5 0.5 0.5 0.5 0.5 0.5");
  ASSERT_TRUE(g.tap("gameEight.buttonCont.spinBtn"));
  g.advance(10000);
  auto said = lines();
  ASSERT_GE(said.size(), 2u);
  // The spin's result and the level it reached, as the screen shows them.
  const double balance = g.profile().num("balance", 0);
  bool settled = false, levelUp = false;
  for (auto& s : said) {
    settled |= s.find("Balance ") != std::string::npos && s.find(" credits") != std::string::npos;
    levelUp |= s == "Level up! Level 2, reward 200 credits";
  }
  EXPECT_TRUE(settled) << said.front() << " / balance " << balance;
  EXPECT_TRUE(levelUp);
  g.main->openMessageBox();
  g.tap("gameEight.levelUpMsg.okBtn");
  said = lines();
  ASSERT_FALSE(said.empty());
  // back() asks for the last line, so the dialog must speak after whatever closing the level-up
  // message brings.
  EXPECT_EQ(said.back(), "No Credits. Heres a bonus 10k credits")
      << "a dialog's text when it opens";
}

TEST(Semantics, TheMachineItsBetAndAutoplayAreSaid) {
  GameHarness g;
  g.preset(R"({"balance": 50000, "levelNumber": 1, "diamond": 0})");
  g.start();
  g.advance(4000);
  // The steps share one game and build on each other: the tap on Spin stops the autoplay that the
  // step before started.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string said;  // a line said during it
  };
  const Step steps[] = {
      {"opening", [&] { ASSERT_TRUE(g.tap("lobby.iconHolder.game9")); }, "LUCKY CLOVER"},
      {"bet up", [&] { ASSERT_TRUE(g.tap("gameEight.buttonCont.betOneBtn")); }, "Bet 10"},
      {"autoplay", [&] { ASSERT_TRUE(g.cmd("autoplay 2")["ok"].asBool()); },
       "Autoplay started, 2 spins"},
      {"tap on Spin", [&] { ASSERT_TRUE(g.tap("gameEight.buttonCont.spinBtn")); },
       "Autoplay stopped"},
      {"autoplay to its end",
       [&] {
         g.advance(10000);  // the stopped one's spin settles
         // Autoplay of one spin must end by itself, with the same line as a stop by hand.
         ASSERT_TRUE(g.cmd("autoplay 1")["ok"].asBool());
         g.advance(10000);
       },
       "Autoplay stopped"},
  };
  for (const auto& s : steps) {
    g.advance(500);
    g.entries();
    s.act();
    std::vector<std::string> said;
    for (auto& e : g.entries("announce")) said.push_back(e.str("text"));
    EXPECT_NE(std::find(said.begin(), said.end(), s.said), said.end()) << s.what;
  }
}
