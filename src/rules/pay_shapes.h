#pragma once
// Builders of the four rule shapes. Each lays out its shape's ordered steps and rows from one
// machine's constants; machines of one shape differ only in the tables handed in.
#include <initializer_list>
#include <string>
#include <vector>

#include "rules/machine_rules.h"

namespace rules::shapes {

// A symbol in a step's label, which the pay chart puts into the machine's words: "{3}" names one
// symbol 3, "{3+}" more than one.
inline std::string one(int s) { return "{" + std::to_string(s) + "}"; }
inline std::string many(int s) { return "{" + std::to_string(s) + "+}"; }

constexpr CellMask cellOf(std::initializer_list<int> symbols) {
  CellMask m = 0;
  for (int s : symbols) m |= symbolCell(s);
  return m;
}

struct SymbolPay {
  int symbol;
  int multiple;
  bool big = false;
};

struct GroupPay {
  CellMask group;
  int multiple;
  bool big = false;
};

// --- two-wild shape (gameEight, gameFive, gameNine) -------------------------------------------
struct TwoWild {
  int wildA;  // 0 on all three
  int wildB;
  std::vector<SymbolPay> triples;  // step 1, in test order; big marks here
  std::vector<int> ordinary;       // order of the pair rows
  int factorTwoA, factorTwoB, factorAB, factorA, factorB;
  int flat;  // two A with a B, two B with an A
  bool flatBig;
  std::vector<GroupPay> groups;     // worth before the factor, in test order
  std::vector<int> bigSymbols;      // every row that pays on one of these is big (gameEight: 1)
  std::vector<int> twoBOrder = {};  // order of step 3's rows where it differs from `ordinary`
};
std::vector<PayStep> twoWildSteps(const TwoWild& c);

// --- three-wild shape (gameThree, gameFour) ---------------------------------------------------
struct ThreeWild {
  std::array<int, 3> wilds;  // in the order the steps test them: 0, 7, 3
  std::vector<SymbolPay> triples;
  std::vector<int> ordinary;
  std::array<int, 3> factorTwo;   // two of wilds[i]
  std::array<int, 3> factorPair;  // one each of (0,1), (0,2), (1,2)
  std::array<int, 3> factorOne;   // one of wilds[i]
  int flat;
  // Which flat rows are big: two of wilds[i] with wilds[j] as the remaining reel is bigTwoWith[i][j];
  // one each of the three wilds is bigAllThree.
  std::array<std::array<bool, 3>, 3> bigTwoWith;
  bool bigAllThree;
  std::vector<GroupPay> groups;
};
std::vector<PayStep> threeWildSteps(const ThreeWild& c);

// --- reel-3 multiplier shape (gameOne, gameTwo, gameSeven, gameEleven) -------------------------
// Final multiples as tabled, per step.
struct PairsGroupsCherry {
  std::vector<SymbolPay> pairs;
  std::vector<GroupPay> groups;
  SymbolPay cherry;  // one of the two shows the cherry; symbol = the cherry
};
struct Reel3Multiplier {
  int jackpot = 0, cherry = 3, multiplier = 6;
  std::vector<SymbolPay> triples;
  SymbolPay flat;                             // two 0s and the multiplier on reel 3 (symbol unused)
  std::vector<SymbolPay> twoZeros;            // the remaining reel
  std::vector<SymbolPay> zeroWithMultiplier;  // the other of reels 1 and 2
  PairsGroupsCherry zeroOnly;
  PairsGroupsCherry multiplierOnly;
  std::vector<GroupPay> plainGroups;
  int twoCherries, oneCherry;
};
std::vector<PayStep> reel3MultiplierSteps(const Reel3Multiplier& c);

// --- jackpot-wild shape (gameSix, gameTen, gameTwelve) ----------------------------------------
struct JackpotWild {
  int jackpot = 0;
  int cherry;
  std::vector<SymbolPay> triples;
  std::vector<SymbolPay> twoZeros;
  PairsGroupsCherry zeroOnly;
  std::vector<GroupPay> plainGroups;
  int twoCherries, oneCherry;
};
std::vector<PayStep> jackpotWildSteps(const JackpotWild& c);

// Each machine's table, kept beside its shape's builder.
const TwoWild& twoWildTable(MachineId id);
const ThreeWild& threeWildTable(MachineId id);
const Reel3Multiplier& reel3MultiplierTable(MachineId id);
const JackpotWild& jackpotWildTable(MachineId id);

// Pattern shorthands.
constexpr Pattern inOrder(CellMask a, CellMask b, CellMask c) {
  return Pattern{{a, b, c}, CellOrder::inOrder};
}
constexpr Pattern anyOrder(CellMask a, CellMask b, CellMask c) {
  return Pattern{{a, b, c}, CellOrder::anyOrder};
}
constexpr Pattern reel3Fixed(CellMask a, CellMask b, CellMask c) {
  return Pattern{{a, b, c}, CellOrder::reel3Fixed};
}
constexpr CellMask sym(int s) { return symbolCell(s); }
inline constexpr CellMask any = anyValue;

// Step 1 of every shape: all three reels show the same value; the value picks the row.
PayStep allEqualStep(const std::vector<SymbolPay>& triples);
// "One 0" of the two cherry shapes: the other two reels — pairs, then groups, then one cherry
// among them.
PayStep oneZeroStep(const PairsGroupsCherry& zeroOnly, int jackpot, int cherry);
// The last step of the two cherry shapes: a plain group on all three reels, else two cherries,
// else one cherry (the cherry pays beside anything).
PayStep cherryStep(std::string label, const std::vector<GroupPay>& plainGroups, int twoCherries,
                   int oneCherry, int cherry);

}  // namespace rules::shapes
