/*
 * Fills a machine's table by running evaluate() over every triple of half-step stop values, then
 * answers payouts from it, going back to evaluate() for values off the strip.
 */
#include "rules/pay_table.h"

#include <array>
#include <cmath>
#include <memory>
#include <mutex>

namespace rules {

PayTable::PayTable(MachineId id)
    : id_(id), n_(static_cast<int>(std::lround(machineRules(id).highestStop * 2)) + 1) {
  entries_.resize(static_cast<size_t>(n_) * n_ * n_);
  size_t i = 0;
  for (int a = 0; a < n_; ++a)
    for (int b = 0; b < n_; ++b)
      for (int c = 0; c < n_; ++c) {
        const Payout p = evaluate(id, a * 0.5, b * 0.5, c * 0.5);
        // Filling with c fastest must match the index find() computes, (a * n_ + b) * n_ + c.
        entries_[i++] = {static_cast<std::int16_t>(p.multiple), static_cast<std::int16_t>(p.line),
                         p.big};
      }
}

Payout PayTable::payout(double r1, double r2, double r3) const {
  const Entry* e = find(r1, r2, r3);
  if (!e) return evaluate(id_, r1, r2, r3);
  Payout p;
  p.multiple = e->multiple;
  p.big = e->big;
  p.line = e->line;
  // Entry does not store compared, so it is worked out on each call.
  p.compared = remapped(id_, r1, r2, r3);
  return p;
}

const PayTable& payTable(MachineId id) {
  // Each machine's table is built when first asked for, so one machine's odds table only its own.
  static std::array<std::once_flag, allMachines.size()> built;
  static std::array<std::unique_ptr<PayTable>, allMachines.size()> tables;
  // Id 1 takes slot 0.
  const size_t i = static_cast<size_t>(id) - 1;
  std::call_once(built[i], [&] { tables[i] = std::make_unique<PayTable>(id); });
  return *tables[i];
}

}  // namespace rules
