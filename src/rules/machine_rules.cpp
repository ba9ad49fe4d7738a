// The twelve machines' rules put together from the tables of each concern.
#include <cassert>

#include "rules/machine_data.h"
#include "rules/pay_shapes.h"

namespace rules {

namespace {

// Per-machine values that do not come from the data tables. basicsOf fills them by position, so a
// change in field order has to be made in its rows as well.
struct Basics {
  RuleShape shape;
  double highestStop;
  std::vector<BaseRange> baseTops;
  double wheelStop;
  std::optional<int> cherry;
  std::vector<Remap> remap;
};

// In each row highestStop equals the top of the widest base range, while wheelStop may lie below
// it: gameFour stops as high as 8.5 but starts the wheel at 8.
Basics basicsOf(MachineId id) {
  // upTo is cumulative: u = 0.93 gives 93, which is not below 90 but is below 100, so the base top
  // is 7.
  const std::vector<BaseRange> narrowOrWide = {{5, 90}, {7, 100}};  // 5 at 90 %, 7 at 10 %
  const std::vector<Remap> sevenIsTwo = {{7, 2}};
  const std::vector<Remap> reel3Multiplier = {{7, 2}, {6, 4}};
  switch (id) {
    // clang-format off
    // NOLINTNEXTLINE(bugprone-branch-clone): game one and game two share their rules.
    case MachineId::gameOne:    return {RuleShape::reel3Multiplier, 7, {{7, 100}}, 7, 3, reel3Multiplier};
    case MachineId::gameTwo:    return {RuleShape::reel3Multiplier, 7, {{7, 100}}, 7, 3, reel3Multiplier};
    case MachineId::gameThree:  return {RuleShape::threeWild, 8, {{8, 100}}, 8, std::nullopt, {{8, 2}}};
    case MachineId::gameFour:   return {RuleShape::threeWild, 8.5, {{8.5, 100}}, 8, std::nullopt, {{8, 2}}};
    case MachineId::gameFive:   return {RuleShape::twoWild, 9, {{9, 100}}, 8, std::nullopt, {{8, 2}}};
    case MachineId::gameSix:    return {RuleShape::jackpotWild, 6, {{6, 100}}, 5, 3, {{5, 2}}};
    case MachineId::gameSeven:  return {RuleShape::reel3Multiplier, 7, narrowOrWide, 7, 3, reel3Multiplier};
    case MachineId::gameEight:  return {RuleShape::twoWild, 7, narrowOrWide, 7, std::nullopt, sevenIsTwo};
    case MachineId::gameNine:   return {RuleShape::twoWild, 7, {{7, 100}}, 7, std::nullopt, sevenIsTwo};
    case MachineId::gameTen:    return {RuleShape::jackpotWild, 5, {{5, 100}}, 5, 2, {{5, 1}}};
    // clang-format on
    case MachineId::gameEleven:
      return {RuleShape::reel3Multiplier, 8, {{8, 100}}, 7, 3, reel3Multiplier};
    case MachineId::gameTwelve: return {RuleShape::jackpotWild, 7, {{7, 100}}, 7, 3, sevenIsTwo};
  }
  // Reached when id holds a value that no case names. With no default label, a compiler that
  // checks enum switches can report a machine without a row.
  return {};
}

const MachineFacts& factsOf(MachineId id) {
  // Ids count from 1 and rows from 0. The assert catches a table row out of place, in builds that
  // keep asserts.
  const auto& f = data::machineFacts[static_cast<size_t>(id) - 1];
  assert(f.id == id && "the facts table is in machine order");
  return f;
}

// The shape picks both the table and the builder, so it has to be the one basicsOf gives for this
// id.
std::vector<PayStep> stepsOf(MachineId id, RuleShape shape) {
  switch (shape) {
    case RuleShape::twoWild: return shapes::twoWildSteps(shapes::twoWildTable(id));
    case RuleShape::threeWild: return shapes::threeWildSteps(shapes::threeWildTable(id));
    case RuleShape::reel3Multiplier:
      return shapes::reel3MultiplierSteps(shapes::reel3MultiplierTable(id));
    case RuleShape::jackpotWild: return shapes::jackpotWildSteps(shapes::jackpotWildTable(id));
  }
  return {};
}

MachineRules build(MachineId id) {
  Basics b = basicsOf(id);
  MachineRules m{};
  m.id = id;
  m.shape = b.shape;
  m.highestStop = b.highestStop;
  m.baseTops = std::move(b.baseTops);
  m.wheelStop = b.wheelStop;
  const MachineFacts& facts = factsOf(id);
  m.hasWinSize = facts.hasWinSize;
  m.cherry = b.cherry;
  m.remap = std::move(b.remap);
  m.reels = data::reelConstantsOf(id);
  m.bands = data::bandsOf(id);
  m.wheel = facts.wheel;
  m.feature = facts.feature;
  m.crazyRespinMaxBets = facts.crazyRespinMaxBets;
  m.diagnostic = facts.diagnostic;
  m.jackpot = facts.jackpot;
  // Reads m.shape, so it has to follow the assignment of the shape above.
  m.steps = stepsOf(id, m.shape);
  return m;
}

}  // namespace

const MachineRules& machineRules(MachineId id) {
  // Built once, on the first call, and kept until the program ends, so callers may hold the
  // reference. Nothing that build calls may call machineRules: re-entering the initialisation of a
  // local static is undefined behaviour.
  static const std::array<MachineRules, 12> all = [] {
    std::array<MachineRules, 12> a{};
    for (MachineId m : allMachines) a[static_cast<int>(m) - 1] = build(m);
    return a;
  }();
  const int index = static_cast<int>(id) - 1;
  assert(index >= 0 && index < 12 && "not one of the twelve machines");
  return all[index];
}

}  // namespace rules
