// The stop draw: a base draw for every reel at every stop, replaced on a forced spin
// (oddWinRandom below 15) by what the band row holding oddRandom gives the reel.
#include <cassert>
#include <cmath>

#include "rules/machine_data.h"

namespace rules {

namespace data {

namespace {

// The two zeros are placeholders: drawStop reads no value for this kind and leaves the base draw
// standing.
constexpr BandValue base{BandValue::Kind::baseDraw, 0, 0};
constexpr BandValue fixed(double v) { return {BandValue::Kind::fixed, v, 0}; }
constexpr BandValue evenChoice(double a, double b) { return {BandValue::Kind::evenChoice, a, b}; }
constexpr Band same(int from, int to, double v) { return {from, to, fixed(v), fixed(v)}; }

// Both ends of a row are inclusive and the rows meet at whole numbers, so a fractional oddRandom
// such as 4.5 would match none. At 100 the base draw stands on every reel.
const std::vector<Band> gameOneBands = {
    {0, 4, base, fixed(7)},
    {5, 9, fixed(0), evenChoice(0, 6)},  // reel 3 makes its own even-chance draw
    same(10, 16, 1),
    same(17, 26, 5),
    same(27, 41, 4),
    same(42, 66, 2),
    same(67, 99, 3),
    {100, 100, base, base},
};

// The machines sharing these rows differ only in 28 to 39, which gives 2 or 9 as bandsOf passes
// it.
std::vector<Band> gameThreeBands(double row28to39) {
  return {{0, 3, fixed(2), fixed(8)},
          same(4, 6, 0),
          same(7, 9, 7),
          same(10, 13, 1),
          same(14, 19, 3),
          same(20, 27, 6),
          same(28, 39, row28to39),
          same(40, 59, 4),
          same(60, 79, 3),
          same(80, 100, 2)};
}

const std::vector<Band> gameSixBands = {
    {0, 4, fixed(3), fixed(5)},
    same(5, 9, 0),
    same(10, 16, 1),
    same(17, 26, 6),
    same(27, 41, 4),
    same(42, 66, 2),
    same(67, 100, 3),
};

// On a forced spin with oddRandom 8 the row 7 to 9 applies: reels 1 and 2 stop at 0, reel 3 at 6.
const std::vector<Band> gameEightBands = {
    {0, 3, fixed(3), fixed(7)},
    same(4, 6, 0),
    {7, 9, fixed(0), fixed(6)},
    same(10, 16, 1),
    same(17, 28, 5),
    same(29, 42, 4),
    same(43, 64, 2),
    same(65, 100, 3),
};

const std::vector<Band> gameNineBands = {
    {0, 3, fixed(2), fixed(7)},
    same(4, 6, 0),
    same(7, 9, 2),
    same(10, 13, 1),
    same(14, 19, 3),
    same(20, 27, 6),
    same(28, 39, 2),
    same(40, 59, 4),
    same(60, 79, 3),
    same(80, 100, 2),
};

const std::vector<Band> gameTenBands = {
    {0, 3, fixed(3), fixed(5)},
    same(4, 6, 0),
    same(7, 9, 3),
    same(10, 16, 1),
    same(17, 28, 3),
    same(29, 42, 4),
    same(43, 64, 2),
    same(65, 100, 3),
};

const std::vector<Band> gameElevenBands = {
    {0, 3, base, fixed(7)}, same(4, 6, 0),   {7, 9, fixed(0), fixed(6)},
    same(10, 16, 1),        same(17, 23, 8), same(24, 31, 5),
    same(32, 42, 4),        same(43, 64, 2), same(65, 99, 3),
    {100, 100, base, base},
};

const std::vector<Band> gameTwelveBands = {
    {0, 3, base, fixed(7)}, same(4, 6, 0),   same(7, 9, 6),
    same(10, 16, 1),        same(17, 28, 5), same(29, 42, 4),
    same(43, 64, 2),        same(65, 99, 3), {100, 100, base, base},
};

}  // namespace

// Hands out a copy. The tables are built during start-up, so another file's static initialiser
// must not rely on them.
std::vector<Band> bandsOf(MachineId id) {
  switch (id) {
    case MachineId::gameOne:
    case MachineId::gameTwo: return gameOneBands;
    case MachineId::gameThree:
    case MachineId::gameFour: return gameThreeBands(2);
    case MachineId::gameFive: return gameThreeBands(9);
    case MachineId::gameSix: return gameSixBands;
    case MachineId::gameSeven:
    case MachineId::gameEight: return gameEightBands;
    case MachineId::gameNine: return gameNineBands;
    case MachineId::gameTen: return gameTenBands;
    case MachineId::gameEleven: return gameElevenBands;
    case MachineId::gameTwelve: return gameTwelveBands;
  }
  return {};
}

}  // namespace data

// Halves round up: with step 0.5, 3.25 becomes 6.5, then floor(7.0) = 7, then 3.5.
double roundToNearest(double step, double value) { return std::floor(value / step + 0.5) * step; }

// For u from 0 up to 1 this gives whole numbers 0 to 100; 0 and 100 each get half the share of the
// others, about 0.5% against 1%.
double drawPerSpin(double u) { return roundToNearest(1, u * 100); }

// The first matching row wins. Null means no row holds the value, and drawStop then keeps its base
// draw. The pointer refers to the rules' own row, so it must not outlive them.
const Band* bandFor(MachineId id, double oddRandom) {
  for (const Band& b : machineRules(id).bands)
    if (oddRandom >= b.from && oddRandom <= b.to) return &b;
  return nullptr;
}

// The number of uniform() calls varies: one for the stop, one before it if the machine has several
// ranges, one after it for an even choice. Changing their order or count changes the results of a
// seeded sequence.
double drawStop(MachineId id, int reel, double oddRandom, double oddWinRandom,
                const std::function<double()>& uniform) {
  assert(reel >= 1 && reel <= 3 && "reels are numbered 1 to 3");
  const MachineRules& m = machineRules(id);

  // Base draw, always made. With two ranges the range is chosen afresh by its own draw first.
  double top = m.baseTops.front().top;
  if (m.baseTops.size() > 1) {
    const double u = uniform() * 100;
    // The last range is the fallback for a u that no upTo exceeds; the loop takes the first match,
    // so the ranges must stand in ascending upTo.
    top = m.baseTops.back().top;
    for (const BaseRange& r : m.baseTops)
      if (u < r.upTo) {
        top = r.top;
        break;
      }
  }
  // Stops fall on half steps from 0 to top: with top 9 and a draw of 0.4, 3.6 becomes 3.5, a half
  // value.
  double endID = roundToNearest(0.5, uniform() * top);

  if (oddWinRandom < forcedBelow) {
    if (const Band* band = bandFor(id, oddRandom)) {
      const BandValue& give = reel == 3 ? band->reel3 : band->reels12;
      switch (give.kind) {
        case BandValue::Kind::baseDraw: break;
        case BandValue::Kind::fixed: endID = give.value; break;
        // The reel's own even-chance draw, taken only here: after the base draw, on the one
        // reel whose row gives it a choice.
        case BandValue::Kind::evenChoice: endID = uniform() < 0.5 ? give.value : give.other; break;
      }
    }
  }
  return endID;
}

}  // namespace rules
