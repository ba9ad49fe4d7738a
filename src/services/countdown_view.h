#pragma once

namespace services {

// Where the doubled-win countdown shows: a machine screen shows the seconds left in place of its
// video button. Implemented by the screen; the period holds it weakly.
class CountdownView {
 public:
  virtual ~CountdownView() = default;
  // The countdown in place of the video button (on), or the video button again (off).
  virtual void showCountdown(bool on) = 0;
  virtual void showSecondsLeft(int seconds) = 0;
};

}  // namespace services
