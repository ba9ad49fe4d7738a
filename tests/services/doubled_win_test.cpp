// The doubled-win period bought by a rewarded video: outcome, countdown, doubled wins, restart,
// leaving the machine, and the notice when no video can be shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/doubled_win.h"
#include "support/machine_support.h"

using rules::MachineId;
using testing_support::GameOptions;
using testing_support::MachineGame;

namespace {

// The ad client's notices for one video: watched to its reward, or closed before it.
void videoNotices(testing_support::GameHarness& g, bool toReward) {
  g.cmd("ad started");
  if (toReward) g.cmd("ad rewarded");
  g.cmd("ad closed");
}

// Taps the machine's video button and plays the video through; returns the time of the close.
double watchVideo(MachineGame& m, bool toReward = true) {
  EXPECT_TRUE(m.tap("buttonCont.videoBtn"));
  videoNotices(m.g, toReward);
  return m.g.rt->nowMs();
}

bool countdownShown(MachineGame& m) { return m.el("timerDisp")->visible; }
bool videoButtonShown(MachineGame& m) { return m.el("buttonCont.videoBtn")->visible; }
bool active(MachineGame& m) { return m.g.shellState()["doubleTimerActive"].asBool(); }
double secondsLeft(MachineGame& m) { return m.g.shellState().num("doubleTimeLeft", -1); }

}  // namespace

TEST(DoubledWin, OnlyAVideoWatchedToItsRewardStartsThePeriod) {
  struct Case {
    const char* what;
    std::vector<std::string> notices;  // after the tap on the video button
    bool starts;
  };
  const Case cases[] = {
      {"closed before the reward", {"started", "closed"}, false},
      {"watched to the reward", {"started", "rewarded", "closed"}, true},
      // The flag of the last video does not carry into the next one.
      {"rewarded earlier, this one closed early",
       {"started", "rewarded", "started", "closed"},
       false},
      {"started but not yet closed", {"started", "rewarded"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MachineGame m(MachineId::gameEight);
    ASSERT_TRUE(m.tap("buttonCont.videoBtn"));
    for (const auto& n : c.notices) m.g.cmd("ad " + n);
    EXPECT_EQ(active(m), c.starts);
    EXPECT_EQ(countdownShown(m), c.starts);
    EXPECT_EQ(videoButtonShown(m), !c.starts);
    EXPECT_EQ(secondsLeft(m), c.starts ? 60 : 0);
    m.g.advance(5000);
    EXPECT_EQ(active(m), c.starts);
  }
}

TEST(DoubledWin, CountdownTicksEverySecondAndTheSixtiethTickEndsIt) {
  MachineGame m(MachineId::gameEight);
  const double t0 = watchVideo(m);
  struct Check {
    double atMs;  // after the close
    const char* text;
    double left;
    bool running;
  };
  // The text is first written at the first tick; the 60th tick writes 0 and hides it at once, so
  // the last one shown reads 1 Sec.
  // clang-format off
  const Check checks[] = {{999, "60 Sec", 60, true},  {1000, "59 Sec", 59, true}, {2000, "58 Sec", 58, true},
                          {30000, "30 Sec", 30, true}, {59000, "1 Sec", 1, true},  {59999, "1 Sec", 1, true},
                          {60000, "0 Sec", 0, false},  {75000, "0 Sec", 0, false}};
  // clang-format on
  for (const auto& c : checks) {
    m.g.advance(t0 + c.atMs - m.g.rt->nowMs());
    SCOPED_TRACE(c.atMs);
    EXPECT_EQ(m.text("timerDisp.doubleTimeLeftText"), c.text);
    EXPECT_EQ(secondsLeft(m), c.left);
    EXPECT_EQ(active(m), c.running);
    EXPECT_EQ(countdownShown(m), c.running);
    EXPECT_EQ(videoButtonShown(m), !c.running);
  }
  EXPECT_FALSE(m.g.main->doubledWin->doubleCountTimer->running())
      << "the ticker stops with the period";
  // The button works again: a new period starts from 60.
  watchVideo(m);
  EXPECT_TRUE(active(m));
  m.g.advance(1000);
  EXPECT_EQ(m.text("timerDisp.doubleTimeLeftText"), "59 Sec");
}

TEST(DoubledWin, WinsWorkedOutWithinTheSixtySecondsAreDoubled) {
  struct Case {
    double workedOutAtMs;  // checkPayout, after the close of the video
    bool doubled;
  };
  const Case cases[] = {{2000, true}, {59900, true}, {60100, false}, {90000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.workedOutAtMs);
    MachineGame m(MachineId::gameEight);
    const double t0 = watchVideo(m);
    // A spin of 5-5-5 at bet 3 pays 24; its win is worked out 1700 ms after the tap.
    m.g.advance(t0 + c.workedOutAtMs - 1700 - m.g.rt->nowMs());
    m.spinOnto({5, 5, 5});
    m.g.advance(1700);
    EXPECT_EQ(m.state().num("winMoney", -1), c.doubled ? 48 : 24);
    m.runUntilUnlocked();
    EXPECT_EQ(m.balance(), 50000 - 3 + (c.doubled ? 48 : 24));
  }
}

TEST(DoubledWin, ASecondRewardDuringThePeriodSetsItBackToSixty) {
  MachineGame m(MachineId::gameEight);
  const double t0 = watchVideo(m);
  m.g.advance(30000);
  ASSERT_EQ(secondsLeft(m), 30);
  // The button is hidden during the period; the shell is asked directly.
  m.g.main->displayIncentivizedAd(0, 4999, m.screen.get());
  videoNotices(m.g, true);
  EXPECT_EQ(secondsLeft(m), 60);
  EXPECT_TRUE(countdownShown(m));
  // The ticker keeps its phase: 60 more ticks from the restart, the next one at t0 + 31 s.
  m.g.advance(t0 + 31000 - m.g.rt->nowMs());
  EXPECT_EQ(m.text("timerDisp.doubleTimeLeftText"), "59 Sec");
  m.g.advance(t0 + 89999 - m.g.rt->nowMs());
  EXPECT_TRUE(active(m));
  EXPECT_EQ(m.text("timerDisp.doubleTimeLeftText"), "1 Sec");
  m.g.advance(1);
  EXPECT_FALSE(active(m));
  EXPECT_TRUE(videoButtonShown(m));
  // A second video closed early changes nothing of a running period.
  watchVideo(m);
  m.g.advance(10000);
  m.g.main->displayIncentivizedAd(0, 4999, m.screen.get());
  videoNotices(m.g, false);
  EXPECT_EQ(secondsLeft(m), 50);
  m.g.advance(1000);
  EXPECT_EQ(m.text("timerDisp.doubleTimeLeftText"), "49 Sec")
      << "the countdown stays on its machine";
}

TEST(DoubledWin, ThePeriodOutlivesTheMachineThatAskedAndNeverReachesIt) {
  struct Case {
    const char* what;
    bool leaveDuringVideo;  // the reward arrives after the machine was left
  };
  const Case cases[] = {{"left during the period", false}, {"left while the video played", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MachineGame m(MachineId::gameEight);
    ASSERT_TRUE(m.tap("buttonCont.videoBtn"));
    if (!c.leaveDuringVideo) videoNotices(m.g, true);
    const double t0 = m.g.rt->nowMs();
    std::weak_ptr<machine::MachineScreen> asked = m.screen;
    m.screen.reset();
    m.g.main->gotoLobby();
    if (c.leaveDuringVideo) videoNotices(m.g, true);
    EXPECT_TRUE(asked.expired()) << "the shell does not keep the machine it left";
    EXPECT_TRUE(active(m));
    m.g.advance(10000);  // ticks with no screen to show them
    EXPECT_EQ(secondsLeft(m), 50);

    // The next machine shows no countdown and keeps its video button, but its wins are doubled.
    m.g.main->openGame(MachineId::gameEight);
    m.screen = std::dynamic_pointer_cast<machine::MachineScreen>(m.g.main->gameOnePage);
    EXPECT_FALSE(countdownShown(m));
    EXPECT_TRUE(videoButtonShown(m));
    m.spinOnto({5, 5, 5});
    m.runUntilUnlocked();
    EXPECT_EQ(m.state().num("winMoney", -1), 48);
    m.g.advance(t0 + 60000 - m.g.rt->nowMs());
    EXPECT_FALSE(active(m));
    EXPECT_FALSE(countdownShown(m));
    EXPECT_TRUE(videoButtonShown(m));
    EXPECT_EQ(m.text("timerDisp.doubleTimeLeftText"), "60 Sec")
        << "the artwork's text, never written";
  }
}

TEST(DoubledWin, AMachineStillAliveLosesTheCountdownWhenLeftOrWhenAnotherOneAsks) {
  struct Case {
    const char* what;
    bool viaLobby;  // left through the lobby, or replaced while still in front
  };
  for (const Case& c :
       {Case{"left through the lobby", true}, Case{"another machine asked", false}}) {
    SCOPED_TRACE(c.what);
    MachineGame m(MachineId::gameEight);
    watchVideo(m);
    auto first = m.screen;  // alive, as a screen whose spin still settles out of sight
    if (c.viaLobby) {
      m.g.main->gotoLobby();
      m.g.advance(4000);
      EXPECT_FALSE(first->view()->find("timerDisp")->visible);
      EXPECT_TRUE(first->view()->find("buttonCont.videoBtn")->visible);
    }
    m.g.main->openGame(MachineId::gameOne);
    auto second = std::dynamic_pointer_cast<machine::MachineScreen>(m.g.main->gameOnePage);
    m.g.main->displayIncentivizedAd(0, 4999, second.get());
    videoNotices(m.g, true);
    EXPECT_TRUE(second->view()->find("timerDisp")->visible);
    EXPECT_FALSE(second->view()->find("buttonCont.videoBtn")->visible);
    EXPECT_FALSE(first->view()->find("timerDisp")->visible);
    EXPECT_TRUE(first->view()->find("buttonCont.videoBtn")->visible);
    m.g.advance(60000);
    EXPECT_FALSE(second->view()->find("timerDisp")->visible);
    EXPECT_TRUE(second->view()->find("buttonCont.videoBtn")->visible);
    EXPECT_EQ(second->view()->find("timerDisp.doubleTimeLeftText")->text, "0 Sec");
  }
}

TEST(DoubledWin, NoVideoToShowBringsTheNoticeForTwoAndAHalfSeconds) {
  struct Case {
    const char* what;
    bool adsSupported;
    bool videoReady;  // after start-up
    bool secondTap;   // the button tapped again while the first video plays
    bool notice;
  };
  const Case cases[] = {
      {"a video is ready", true, true, false, false},
      {"the client is not supported", false, false, false, true},
      {"the load failed", true, false, false, true},
      {"a video is already on screen", true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameOptions o;
    o.ads = c.adsSupported;
    MachineGame m(MachineId::gameEight, 50000, o);
    if (!c.videoReady) m.g.backend->setRewardedVideoReady(false);
    ASSERT_TRUE(m.tap("buttonCont.videoBtn"));
    if (c.secondTap) { ASSERT_TRUE(m.tap("buttonCont.videoBtn")); }
    auto toast = m.g.get("noVideoToast");
    EXPECT_EQ(toast["exists"].asBool(), c.notice);
    if (c.notice) {
      EXPECT_EQ(toast.num("x", 0), 480);
      EXPECT_EQ(toast.num("y", 0), 1340);
      EXPECT_EQ(m.g.main->view->allChildren().back()->name, "noVideoToast")
          << "on top of everything";
      m.g.advance(2499);
      EXPECT_TRUE(m.g.get("noVideoToast")["exists"].asBool());
      m.g.advance(1);
      EXPECT_FALSE(m.g.get("noVideoToast")["exists"].asBool());
    }
    EXPECT_FALSE(active(m));
    EXPECT_TRUE(videoButtonShown(m));
  }
}
