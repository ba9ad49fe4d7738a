#pragma once
// A machine opened in the whole game, and random values that make its reels stop where a test
// wants them.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine_screen.h"
#include "machine/wheel_screen.h"
#include "rules/machine_rules.h"
#include "support/game_harness.h"

namespace testing_support {

// Uniform values for one reel's stop draw that give `target` without a forced outcome, in the
// order the draw takes them. Found by trying the draw itself, so it follows the rules as they are.
inline std::vector<double> uniformsForStop(rules::MachineId id, int reel, double target) {
  // The draw takes one value (the base draw) or two (the range, then the base draw).
  static const double coarse[] = {0.05, 0.5, 0.95};
  for (double b : coarse) {
    for (int i = 0; i < 2000; ++i) {
      const double a = (i + 0.5) / 2000;
      for (const std::vector<double>& offered :
           {std::vector<double>{a, b}, std::vector<double>{b, a}}) {
        size_t used = 0;
        const double got = rules::drawStop(
            id, reel, 50, 99, [&] { return used < offered.size() ? offered[used++] : 0.5; });
        if (got == target) return {offered.begin(), offered.begin() + static_cast<long>(used)};
      }
    }
  }
  ADD_FAILURE() << "no draw gives " << target << " on reel " << reel;
  return {};
}

// The values for a whole spin: the two per-spin draws (50 and 99: no forced outcome), then
// each reel's stop draw.
inline std::vector<double> spinOnto(rules::MachineId id, std::array<double, 3> stops) {
  std::vector<double> out{0.5, 0.99};
  for (int n = 1; n <= 3; ++n)
    for (double u : uniformsForStop(id, n, stops[static_cast<size_t>(n - 1)])) out.push_back(u);
  return out;
}

struct MachineGame {
  explicit MachineGame(rules::MachineId id, double balance = 50000, GameOptions o = {})
      : g(std::move(o)) {
    g.preset("{\"balance\": " + platform::formatJsonNumber(balance) +
             ", \"levelNumber\": 1, \"diamond\": 0}");
    g.start();
    g.advance(4000);
    g.main->openGame(id);
    screen = std::dynamic_pointer_cast<machine::MachineScreen>(g.main->gameOnePage);
    name = std::string(rules::machineName(id));
    machineId = id;
  }

  platform::Json state() { return g.machineState(); }
  double balance() { return g.profile().num("balance", -1); }
  std::string text(const std::string& path) { return g.get(name + "." + path)["text"].asString(); }
  bool tap(const std::string& path) { return g.tap(name + "." + path); }
  platform::DisplayObject* el(const std::string& path) { return screen->view()->find(path); }
  void spinOnto(std::array<double, 3> stops) {
    g.rt->random.queue(testing_support::spinOnto(machineId, stops));
    ASSERT_TRUE(tap("buttonCont.spinBtn"));
  }
  // Runs the clock until the screen's controls unlock (a settled spin), at most `limitMs`.
  double runUntilUnlocked(double limitMs = 20000) {
    double t = 0;
    while (screen->controlsLocked() && t < limitMs) {
      g.advance(10);
      t += 10;
    }
    return t;
  }
  // Plays a prize wheel that is up to its end, as a player would: presses spinWheelBtn on the
  // separate wheel, waits for the prize page, collects it and runs until the controls unlock.
  // Returns the amount collected.
  double playOutWheel(double limitMs = 30000) {
    double t = 0;
    auto beforePage = [&] {
      return screen->prizeWheel.phase == machine::WheelPhase::turning ||
             screen->prizeWheel.phase == machine::WheelPhase::slidingOut;
    };
    while (beforePage() && t < limitMs) {
      auto& wheel = screen->prizeWheel.wheelScreen;
      if (wheel && !wheel->spun()) tap("spinWheel.spinWheelBtn");
      g.advance(10);
      t += 10;
    }
    EXPECT_EQ(screen->prizeWheel.phase, machine::WheelPhase::prizeShown) << "no prize page came";
    const double amount = screen->prizeWheel.prizeAmount;
    EXPECT_TRUE(tap("spinWheelPopUp.collectBtn"));
    runUntilUnlocked();
    return amount;
  }

  GameHarness g;
  std::shared_ptr<machine::MachineScreen> screen;
  std::string name;
  rules::MachineId machineId;
};

}  // namespace testing_support
