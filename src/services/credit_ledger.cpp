/*
 * Keeps one ledger pointer per thread and splits a spin's win into its parts.
 */
#include "services/credit_ledger.h"

namespace services {

namespace {
thread_local CreditLedger* current = nullptr;
}

void setCreditLedger(CreditLedger* ledger) { current = ledger; }
CreditLedger* creditLedger() { return current; }

// Pay 100, doubled, with multiplier 3 awards 100, then 100, then 400: 600 in all.
void CreditLedger::spinWin(double pay, bool doubled, double multiplier) {
  awarded(pay, WinSource::payRules);
  const double afterDoubling = doubled ? pay * 2 : pay;
  if (doubled) awarded(afterDoubling - pay, WinSource::doubledWin);
  if (multiplier != 1)
    awarded(afterDoubling * multiplier - afterDoubling, WinSource::multiplierPick);
}

}  // namespace services
