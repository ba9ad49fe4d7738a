#pragma once
// A machine opened with a chosen profile, reopened after the app is killed, and the few steps the
// bonus tests repeat.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "machine/machine_screen.h"
#include "support/machine_support.h"

namespace testing_support {

struct BonusGame {
  explicit BonusGame(
      rules::MachineId id,
      const std::string& preset = R"({"balance": 50000, "levelNumber": 1, "diamond": 0})",
      GameOptions o = {})
      : g(std::move(o)), machineId(id), name(rules::machineName(id)) {
    g.preset(preset);
    start();
  }

  // The app killed and launched again (nothing saved at exit), the same machine opened.
  void restart() {
    screen.reset();
    start();
  }

  platform::Json state() { return g.machineState(); }
  double profileNum(const std::string& key) { return g.profile().num(key, -1); }
  double balance() { return profileNum("balance"); }
  std::string text(const std::string& path) { return g.get(name + "." + path)["text"].asString(); }
  bool tap(const std::string& path) { return g.tap(name + "." + path); }
  platform::DisplayObject* el(const std::string& path) { return screen->view()->find(path); }
  bool has(const std::string& path) { return el(path) != nullptr; }

  // A count-up of `amount` run to its end (at most 10 steps of 50 ms from 0).
  void countUp(double amount) {
    screen->countWin(amount);
    runCountUps();
  }
  void runCountUps() {
    for (int i = 0; i < 400 && screen->bonusState().countUpsUnderWay > 0; ++i) g.advance(50);
  }
  // A win of `amount` just counted up, as a spin leaves it: the double-or-nothing button shown.
  void winCounted(double amount) {
    countUp(amount);
    el("DONbtn")->visible = true;
  }
  int sounds(const std::string& soundName) {
    int n = 0;
    for (auto& e : g.entries("sound.play"))
      if (e.str("name") == soundName) ++n;
    return n;
  }

  GameHarness g;
  rules::MachineId machineId;
  std::string name;
  std::shared_ptr<machine::MachineScreen> screen;

 private:
  void start() {
    g.start();
    g.advance(4000);
    g.main->openGame(machineId);
    screen = std::dynamic_pointer_cast<machine::MachineScreen>(g.main->gameOnePage);
    ASSERT_TRUE(screen);
  }
};

// The random value that draws the whole number `k` of 1..n (floor(r * n) + 1).
inline double drawOf(int k, int n) { return (k - 0.5) / n; }

}  // namespace testing_support
