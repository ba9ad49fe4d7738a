#pragma once
// machineRules of the twelve machines: reel constants, the stop draw, the reel features, the pay
// rules, the prize wheels and the pay chart. Pure data and functions: nothing here knows of screens.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/machine_id.h"

namespace rules {

// ---------------------------------------------------------------------------------------------
// Reel constants

struct ReelConstants {
  double stopBase = 885;  // reel y with symbol 0 on the pay line; symbol k sits at stopBase - 200 k
  double windowTop = 775;                         // top edge of the reel windows
  double windowHeight = 403;                      // height of the reel windows
  bool cutSpinSound = true;                       // the spin sound is cut when reel 3 stops
  std::array<std::vector<double>, 3> litSymbols;  // per reel: stop values that light the reel
  std::vector<double> fastSpinSymbols;  // reel 3 runs on when reels 1 and 2 both show one of these
  bool nudges = false;  // gameFour: half values next to 0, 3 and 7 are nudged before pay
};

// ---------------------------------------------------------------------------------------------
// Stop draw data

// One range of the base draw. The ranges are tried in order with a fresh uniform u: the first
// whose upTo exceeds u x 100 gives the base top. A machine with a single range draws no u.
struct BaseRange {
  double top;   // the base draw gives 0, 0.5, ..., top
  double upTo;  // percent
};

// What a band row gives one reel.
struct BandValue {
  enum class Kind { fixed, baseDraw, evenChoice };
  Kind kind = Kind::baseDraw;
  double value =
      0;  // fixed: the value; evenChoice: the value when the reel's own draw is below 0.5
  double other = 0;  // evenChoice: the value otherwise
};

// One row of a band table: oddRandom from `from` to `to`, both included.
struct Band {
  int from;
  int to;
  BandValue reels12;
  BandValue reel3;
};

// ---------------------------------------------------------------------------------------------
// Pay rules, held as data: an ordered list of steps, each an ordered list of rows. One evaluator
// reads them; each rule shape has its own builder that lays its steps out from a machine's table.

// A cell of a pattern: a set of symbols (bit k = symbol k) or any value at all (half values too).
using CellMask = std::uint32_t;
inline constexpr CellMask anyValue = 0xFFFFFFFFu;
constexpr CellMask symbolCell(int s) { return CellMask{1} << s; }

enum class CellOrder {
  inOrder,     // cell i is reel i + 1
  anyOrder,    // the three cells may fall on the reels in any order
  reel3Fixed,  // cell 3 is reel 3; cells 1 and 2 fall on reels 1 and 2 in either order
};

struct Pattern {
  std::array<CellMask, 3> cells{anyValue, anyValue, anyValue};
  CellOrder order = CellOrder::inOrder;
};

struct PayRow {
  Pattern when;
  int multiple;  // times the bet, at least 1
  bool big;      // sets the win size to "big"
};

struct PayStep {
  enum class Kind { allEqual, pattern };
  Kind kind = Kind::pattern;
  Pattern when;       // Kind::pattern: the step decides when this matches
  std::string label;  // what opens the step, for the pay chart ("two {0+}": see shapes::one)
  std::vector<PayRow> rows;
};

struct Remap {
  double from;
  double to;
};

enum class RuleShape { twoWild, threeWild, reel3Multiplier, jackpotWild };
enum class WheelKind { inMachine, separateScreen };
enum class ReelFeature { none, nudge, crazyRespin };

// What sets one machine apart beyond its reels and pay rules; one row per machine in
// rules/machine_data.h.
struct MachineFacts {
  MachineId id;
  bool hasWinSize;  // false: a win has no size (no animType) at all
  WheelKind wheel;
  ReelFeature feature;
  int crazyRespinMaxBets;  // crazy respin: a count-up of more than 0 and at most this many bets respins
  bool diagnostic;         // the diagnostic line is written into `logs` at every stop
  bool jackpot;  // the progressive jackpot, drawn into the screen with its in-machine wheel
};

// ---------------------------------------------------------------------------------------------
// A machine's rules

struct MachineRules {
  MachineId id;
  RuleShape shape;
  double highestStop;  // stop values run 0, 0.5, ..., highestStop
  std::vector<BaseRange> baseTops;
  double wheelStop;           // on reel 3 this value starts the prize wheel
  bool hasWinSize;            // false: no animType at all
  std::optional<int> cherry;  // the symbol that pays on its own, if any
  std::vector<Remap> remap;   // applied to reels 1 and 2 before evaluation
  ReelConstants reels;
  std::vector<Band> bands;  // consulted when oddWinRandom < forcedBelow
  WheelKind wheel;
  ReelFeature feature;
  int crazyRespinMaxBets = 0;  // a count-up of more than 0 and at most this many bets respins
  bool diagnostic;             // writes the diagnostic line at every stop
  bool jackpot;                // has the progressive jackpot
  std::vector<PayStep> steps;
};

const MachineRules& machineRules(MachineId id);

// A spin is forced when its oddWinRandom is below this.
inline constexpr double forcedBelow = 15;

// ---------------------------------------------------------------------------------------------
// Stop draw

// The whole multiple of step nearest to value, halves upward.
double roundToNearest(double step, double value);

// oddRandom and oddWinRandom from one uniform real u in [0, 1): u x 100 rounded, halves upward.
double drawPerSpin(double u);

// The band row that holds oddRandom, or null.
const Band* bandFor(MachineId id, double oddRandom);

// One reel's stop value (reel 1..3). Uniform reals are taken from `uniform` in this order:
//   1. on machines with two base ranges (gameSeven, gameEight), u for the range;
//   2. v for the base draw, always, also when the forced outcome replaces it;
//   3. on gameOne and gameTwo, reel 3 only, and only when the spin is forced (oddWinRandom < 15)
//      and oddRandom falls in the row that gives reel 3 "0 or 6": the even-chance choice, 0 when
//      it is below 0.5, else 6. No other stop takes that third value.
double drawStop(MachineId id, int reel, double oddRandom, double oddWinRandom,
                const std::function<double()>& uniform);

// ---------------------------------------------------------------------------------------------
// Pay evaluation

struct Payout {
  int multiple = 0;                  // times the bet; 0 = no win
  bool big = false;                  // the deciding row is marked big
  std::array<double, 3> compared{};  // the values after the remap of reels 1 and 2
  int line = -1;                     // index into payChart(id).lines of the row that paid, or -1
};

// Reels 1 and 2 remapped; reel 3 as it is.
std::array<double, 3> remapped(MachineId id, double r1, double r2, double r3);

Payout evaluate(MachineId id, double r1, double r2, double r3);

// Whether a pattern matches three (already remapped) values.
bool matches(const Pattern& pattern, const std::array<double, 3>& values);

// ---------------------------------------------------------------------------------------------
// Reel features

// gameFour's nudge of one reel that rests half a symbol away from 0, 3 or 7.
struct Nudge {
  double move;           // the reel's y moves by this (-100 lifts the strip, +100 lowers it)
  double newValue;       // the stop value after the nudge
  double arrowY;         // the arrow is placed here
  double arrowRotation;  // degrees
  double arrowToY;       // the arrow sweeps to here
};
std::optional<Nudge> nudgeFor(double stopValue);

// The value evaluated for a reel that stopped on stopValue: nudged on machines that nudge.
double afterReelFeature(MachineId id, double stopValue);

// ---------------------------------------------------------------------------------------------
// Prize wheels

struct WheelSector {
  double finalAngle;  // degrees; the sector stands at the pointer when the wheel rests here
  int prizeBets;      // the prize in bets (0 for the jackpot sector)
  bool jackpot;       // the progressive jackpot instead of prizeBets
};
const std::array<WheelSector, 12>& wheelSectors(WheelKind kind);

// The mean prize of a wheel in bets, the jackpot sector counted at jackpotBets.
double meanWheelPrize(WheelKind kind, double jackpotBets);

// ---------------------------------------------------------------------------------------------
// Diagnostic line (gameTwo, gameSix, gameTwelve)

bool writesDiagnostic(MachineId id);
// The name written for a stop value; empty for values without one (half values included).
std::string_view diagnosticName(MachineId id, double endID);
// The three lines written into `logs` at a stop.
std::string diagnosticText(MachineId id, double oddRandom, double oddWinRandom, double endID);

// ---------------------------------------------------------------------------------------------
// Pay chart: the pay rules in reading order, drawn from the same steps that evaluate() reads.
// Read from the top, the first line whose cells match the reels (reels 1 and 2 after the remap)
// pays; a combination that matches no line pays nothing.

struct ChartCell {
  bool any = false;          // any value, a half value or the wheel stop included
  std::vector<int> symbols;  // otherwise one of these symbols (a single symbol, or a set)
};

struct PayChartLine {
  int step;               // index of the step the line belongs to, for grouping
  std::string stepLabel;  // what opens that step, in words ("Two JACKPOTs")
  std::array<ChartCell, 3> cells;
  CellOrder order;
  std::string_view note;  // "any order", "reels 1 and 2 in any order", or empty (reels 1, 2, 3)
  int multiple;
  bool big;
};

struct PayChart {
  MachineId id;
  std::vector<PayChartLine> lines;
  std::vector<std::string> notes;  // sentences: the remap, the wheel stop, the cherry, the feature
};

PayChart payChart(MachineId id);

// What symbol `symbol` of a machine shows, in a player's words ("JACKPOT", "cherry", "3X WILD"),
// and the same for more than one ("cherries"). A number the machine has no symbol for is its digits.
std::string symbolName(MachineId id, int symbol);
std::string symbolNames(MachineId id, int symbol);

// A cell in words: "JACKPOT", "BAR or horseshoe", "any".
std::string cellWords(MachineId id, const ChartCell& cell);

// "0", "2|3", "any".
std::string cellToken(const ChartCell& cell);

// A stop value as text: 0, 0.5, 1, ...
std::string formatStopValue(double value);

}  // namespace rules
