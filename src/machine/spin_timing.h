#pragma once
// The timeline of a spin as data: the normal one, and the quick spin the player may switch on.
// Only how long things take differs; the draws, the stops and the credits are the same.
namespace machine {

struct SpinTiming {
  double stopAfterMs[3];  // each reel's stop after the spin starts
  double fastSpinStopMs;  // reel 3 stops this long after reel 2 in a fast spin
  int fastLightFades;     // of 0.3 s each, ending transparent; over before reel 3 stops
  double countSteps;      // a count-up adds amount / countSteps (rounded up) every 50 ms
};

inline constexpr SpinTiming normalSpin{{500, 1000, 1500}, 3800, 11, 10};
// A third of the stop times; the fast spin's run-on kept but shorter; the count-up in 4 steps.
inline constexpr SpinTiming quickSpin{{500.0 / 3, 1000.0 / 3, 500}, 1300, 3, 4};

inline const SpinTiming& spinTiming(bool quick) { return quick ? quickSpin : normalSpin; }

}  // namespace machine
