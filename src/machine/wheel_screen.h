#pragma once
// spinWheel: the separate wheel screen of gameEleven and gameTwelve. Its owner is the machine
// screen it is laid over; the wheel hands its sector's prize back to the owner's removeSpinWheel.
#include <functional>
#include <memory>

#include "machine/prize_wheel.h"
#include "platform/display_object.h"
#include "platform/runtime.h"

namespace machine {

class MachineScreen;

class WheelScreen : public std::enable_shared_from_this<WheelScreen> {
 public:
  explicit WheelScreen(MachineScreen& owner);

  // Adds the page over the owner's view and slides it in from y = -600.
  void show();
  // The turn, on the first press of spinWheelBtn only.
  void spinTheWheel();
  // The wheel's deal is in (or given up): a press that came before it turns the wheel now.
  void dealIn();
  // Slides the page out to y = -600, removes it and then calls `done`.
  void slideOut(const std::function<void()>& done);
  // Ends everything of the page at once (its decorations, tweens, sound) and removes it.
  void close();

  bool spun() const { return spun_; }
  int winId = 0;
  platform::DisplayObject::Ptr view;

 private:
  void spinOver();

  MachineScreen& owner_;
  platform::Runtime& rt_;
  WheelDecorations decorations_;
  std::shared_ptr<platform::SoundChannel> spinSound_;
  bool spun_ = false;
  bool pressedEarly_ = false;
};

}  // namespace machine
