#pragma once
// Every combination of a machine's stop values with what evaluate() pays for it, tabled once from
// the pay rules. The game, the odds and the math tool read pays here; the rules stay the one
// source (a table is only ever filled by evaluate()).
#include <cstdint>
#include <vector>

#include "rules/machine_rules.h"

namespace rules {

class PayTable {
 public:
  explicit PayTable(MachineId id);

  struct Entry {
    std::int16_t multiple = 0;
    std::int16_t line = -1;
    bool big = false;
  };

  MachineId id() const { return id_; }
  int valuesPerReel() const { return n_; }  // 0, 0.5, ..., highestStop
  size_t size() const { return entries_.size(); }

  // The entry of three stop values, or null for a value off the machine's strip (a half step
  // past the end, or the -1 the wheel leaves on reel 3).
  const Entry* find(double r1, double r2, double r3) const {
    const int a = slot(r1), b = slot(r2), c = slot(r3);
    if ((a | b | c) < 0) return nullptr;
    return &entries_[(static_cast<size_t>(a) * n_ + b) * n_ + c];
  }
  // What evaluate() answers, read from the table where the values are on the strip.
  int multiple(double r1, double r2, double r3) const {
    const Entry* e = find(r1, r2, r3);
    return e ? e->multiple : evaluate(id_, r1, r2, r3).multiple;
  }
  Payout payout(double r1, double r2, double r3) const;

 private:
  // The index of a stop value (twice the value), or -1 when it is not one.
  int slot(double v) const {
    const double twice = v * 2;
    if (!(twice >= 0 && twice < n_)) return -1;
    const int k = static_cast<int>(twice);
    return k == twice ? k : -1;
  }
  MachineId id_;
  int n_;
  std::vector<Entry> entries_;
};

// The machine's table, built on first use (once per process, safe from any thread).
const PayTable& payTable(MachineId id);

}  // namespace rules
