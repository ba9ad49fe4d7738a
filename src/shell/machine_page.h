#pragma once
#include <cstdint>
#include <memory>

#include "platform/display_object.h"
#include "platform/json.h"
#include "rules/machine_id.h"

namespace shell {

class Main;

// What the shell needs of a machine screen. The machine frame implements it; the shell creates
// one per visit through createMachinePage and throws it away on leaving.
class MachinePage {
 public:
  virtual ~MachinePage() = default;
  virtual rules::MachineId id() const = 0;
  virtual platform::DisplayObject::Ptr view() = 0;
  // Set-up on arrival, run once the view is on the stage under the shell.
  virtual void meOnStage() = 0;
  // The shell leaves the machine: repeating timers stop; work under way (a spin, a count-up)
  // still runs to its end and credits what it pays.
  virtual void removed() = 0;
  // A count-up of `amount`; `owed`, when not 0, is the credit owed (in the profile's credits in
  // play) that its end puts into the balance.
  virtual void countWin(double amount, uint64_t owed = 0) = 0;
  virtual bool hasPayChart() const = 0;
  virtual void openPayChart() = 0;
  // Frame 1 sound on, frame 2 off.
  virtual void showSoundFrame(int frame) = 0;
  // The screen's own fields by their names, for the driver's `state`.
  virtual platform::Json stateFields() const = 0;
};

// Builds the machine screen of `id` for the shell `main` (defined by the machine frame).
std::shared_ptr<MachinePage> createMachinePage(rules::MachineId id, Main& main);

}  // namespace shell
