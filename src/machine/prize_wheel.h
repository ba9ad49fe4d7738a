#pragma once
// The prize wheel of a machine and what it shares between its two kinds: the in-machine wheel of
// gameOne to gameTen (with the progressive jackpot) and the separate wheel screen of gameEleven
// and gameTwelve (wheel_screen.h). Both end in the prize page, whose collect button pays the prize
// through the machine's count-up.
//
// The operations themselves (activateSpinWheel, spinOver, removeSpinWheel) are members of
// MachineScreen, in prize_wheel.cpp; this header holds the state they keep between them.
#include <cstdint>
#include <memory>
#include <vector>

#include "bonus/spin_session.h"
#include "platform/clock.h"
#include "platform/display_object.h"
#include "platform/random.h"
#include "platform/runtime.h"

namespace machine {

class WheelScreen;

// Where a machine's wheel is. From `turning` to the end of `counting` the controls stay locked:
// the wheel holds them, not just the count-up that started it.
enum class WheelPhase {
  idle,
  turning,     // from the start to the stop; on the separate wheel also the slide-in and the wait
               // for spinWheelBtn
  slidingOut,  // the separate wheel slides away; its prize is known
  prizeShown,  // the prize page is up, not yet collected
  counting,    // the prize's count-up runs
};
const char* wheelPhaseName(WheelPhase p);

// A sector drawn uniformly from the runtime's random source: 0 to 11.
using bonus::drawWinId;

// The self-running animations of the wheel artwork: a `wheelLight` (turns once every 20 s), every
// `wheelBlink` instance (its two bulb rings fade by turns) and every `wheelInsideLight` instance
// (its light grows and fades, again and again). They run until stop().
class WheelDecorations {
 public:
  WheelDecorations() = default;
  WheelDecorations(const WheelDecorations&) = delete;
  WheelDecorations& operator=(const WheelDecorations&) = delete;
  // No stop() on destruction: the owner may go with the runtime itself; stop() is called when the
  // pieces leave the screen.

  // Starts the decorations found in `root` and below (`root` included).
  void start(platform::Runtime& rt, platform::DisplayObject& root);
  void stop();

 private:
  void animate(platform::DisplayObject& node);
  platform::Runtime* rt_ = nullptr;
  std::vector<platform::DisplayObject::Ptr> targets_;  // whose tweens stop() ends
  std::vector<uint64_t> calls_;                        // pending one-shot starts
};

struct PrizeWheelState {
  WheelPhase phase = WheelPhase::idle;
  double prizeAmount = 0;                       // the amount of the prize page
  platform::DisplayObject::Ptr prizePage;       // spinWheelPopUp while it is up
  std::shared_ptr<platform::Timer> prizeCount;  // the page's 10-tick count
  std::shared_ptr<platform::SoundChannel> spinSound;
  std::shared_ptr<WheelScreen> wheelScreen;  // the separate wheel while it is up
  WheelDecorations lights;                   // the in-machine wheel's light
};

}  // namespace machine
