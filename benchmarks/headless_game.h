#pragma once
// The whole game on the headless runtime with an in-memory store, one machine open, spun as a
// plain player would: the spin button, then the clock until the controls unlock (a prize wheel is
// spun and collected on the way).
#include <memory>
#include <string>

#include "driver/driver.h"
#include "machine/machine_screen.h"
#include "machine/wheel_screen.h"
#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"
#include "platform/wallclock.h"
#include "rules/machine_id.h"
#include "services/player_profile.h"
#include "shell/game.h"
#include "shell/main.h"

namespace bench {

std::string readText(const std::string& path);

class HeadlessGame {
 public:
  HeadlessGame(rules::MachineId id, double balance, uint64_t seed = 5489);
  ~HeadlessGame();

  // One complete spin; false when the spin button did not take the tap.
  bool spin();
  // The sounds and requests the device saw, taken as a driver's `log` takes them (its length).
  size_t takeLog() { return rt->device().takeLogText().size(); }

  // Runs the count-ups out and closes the pages they open.
  void closePages();

  std::unique_ptr<platform::Runtime> rt;
  std::shared_ptr<shell::Main> main;
  std::unique_ptr<driver::Driver> drv;
  std::shared_ptr<machine::MachineScreen> screen;
  std::string name;
};

}  // namespace bench
