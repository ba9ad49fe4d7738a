#pragma once
// A headless game of the simulator: the runtime, the headless backend, the shell and the driver
// that taps for the player, on the calling thread.
#include <memory>
#include <string>

#include "driver/driver.h"
#include "machine/machine_screen.h"
#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"
#include "shell/main.h"
#include "sim_ledger.h"

namespace sim {

class SimGame {
 public:
  // presetJson: profile keys written before start-up ("" for a new player).
  SimGame(uint64_t seed, const std::string& libraryText, const std::string& presetJson);
  ~SimGame();

  // A tap on the element at a dotted path from the shell, where it is drawn; whether it was taken.
  bool tap(const std::string& path);
  // Present on the stage and visible all the way up.
  bool visible(const std::string& path) const;
  bool shown(const platform::DisplayObject* node) const;
  // The pages a player presses on, on the machine in front: each element as its dotted path
  // finds it, all found in one walk of the machine page's children (null: none).
  struct Pages {
    platform::DisplayObject *miniGame = nullptr, *congrats = nullptr, *levelUp = nullptr,
                            *don = nullptr, *wheelBtn = nullptr, *collectBtn = nullptr;
  };
  Pages pages() const;
  void advance(double ms);
  double nowMs() const { return rt->nowMs(); }
  double balance() const { return main->ddSo.balanceOr0(); }
  double level() const { return main->ddSo.levelNumber().value_or(1); }
  // The machine in front, or null.
  machine::MachineScreen* screen() const;
  std::string machinePrefix() const;  // "gameEight." or "" in the lobby
  // Answers an open dialog: the exit question with NO, any other with its first button.
  bool answerDialog();
  platform::Json command(const std::string& line) { return driver->run(line); }
  // The ledger's balance against the stored one; false on a difference.
  bool ledgerHolds() const { return ledger.expectedBalance() == balance(); }

  SimLedger ledger;
  platform::HeadlessBackend* backend = nullptr;
  std::unique_ptr<platform::Runtime> rt;
  std::shared_ptr<shell::Main> main;
  std::unique_ptr<driver::Driver> driver;

 private:
  mutable shell::MachinePage* castPage_ = nullptr;
  mutable machine::MachineScreen* castScreen_ = nullptr;
};

}  // namespace sim
