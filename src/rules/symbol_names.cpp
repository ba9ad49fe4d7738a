// What each machine's symbols show, as a player reads them off the reels: the words the pay chart
// and its spoken table use in place of stop values.
#include <array>

#include "rules/machine_rules.h"

namespace rules {

namespace {

// Symbol k of a machine is names[k]; the reels' artwork draws the same (tools/artwork/themes.py).
std::vector<std::string_view> namesOf(MachineId id) {
  switch (id) {
    case MachineId::gameOne:
    case MachineId::gameTwo:
    case MachineId::gameSeven:
      return {"JACKPOT",         "7",    "BAR", "cherry", "double BAR", "triple BAR",
              "WILD MULTIPLIER", "BONUS"};
    case MachineId::gameThree:
      return {"JACKPOT",    "crown", "BAR",     "WILD", "double BAR",
              "triple BAR", "ruby",  "3X WILD", "BONUS"};
    case MachineId::gameFour:
      return {"JACKPOT",        "7",       "BAR",  "WILD", "double BAR", "triple BAR",
              "lightning bolt", "3X WILD", "BONUS"};
    case MachineId::gameFive:
      return {"JACKPOT",    "7",      "lemon",   "grapes", "apple",
              "strawberry", "orange", "2X WILD", "BONUS",  "melon"};
    case MachineId::gameSix: return {"JACKPOT", "7", "BAR", "cherry", "double BAR", "BONUS", "gem"};
    case MachineId::gameEight:
      return {"JACKPOT", "7", "BAR", "horseshoe", "double BAR", "triple BAR", "2X WILD", "BONUS"};
    case MachineId::gameNine:
      return {"JACKPOT", "diamond", "BAR", "WILD", "double BAR", "triple BAR", "star", "BONUS"};
    case MachineId::gameTen: return {"JACKPOT", "shell", "cherry", "starfish", "gem", "BONUS"};
    case MachineId::gameEleven:
      return {"JACKPOT",         "7",     "BAR", "cherry", "double BAR", "triple BAR",
              "WILD MULTIPLIER", "BONUS", "bell"};
    case MachineId::gameTwelve:
      return {"JACKPOT", "7", "BAR", "cherry", "double BAR", "triple BAR", "DOUBLE", "BONUS"};
  }
  return {};
}

}  // namespace

std::string symbolName(MachineId id, int symbol) {
  const auto names = namesOf(id);
  if (symbol < 0 || static_cast<size_t>(symbol) >= names.size()) return std::to_string(symbol);
  return std::string(names[static_cast<size_t>(symbol)]);
}

std::string symbolNames(MachineId id, int symbol) {
  std::string s = symbolName(id, symbol);
  const auto endsWith = [&s](std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  };
  if (endsWith("fish") || endsWith("s")) return s;
  if (endsWith("rry")) return s.substr(0, s.size() - 1) + "ies";
  return s + "s";
}

}  // namespace rules
