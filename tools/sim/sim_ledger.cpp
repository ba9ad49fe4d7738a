#include "sim_ledger.h"

#include <cstddef>

#include "rules/machine_rules.h"

namespace sim {

using services::BalanceEntry;
using services::WinSource;

void MachineTally::add(const MachineTally& o) {
  spins += o.spins;
  for (std::size_t i = 0; i < sum.size(); ++i) {
    sum[i] += o.sum[i];
    square[i] += o.square[i];
    hits[i] += o.hits[i];
  }
  staked += o.staked;
  returned += o.returned;
  multiplierWeight += o.multiplierWeight;
  doubledSpins += o.doubledSpins;
  jackpotBets += o.jackpotBets;
  for (auto& [k, n] : o.respinsFree) respinsFree[k] += n;
  for (auto& [k, n] : o.respinsFreeDoubled) respinsFreeDoubled[k] += n;
  otherRespinPay += o.otherRespinPay;
}

void SimLedger::closeSpin() {
  if (!open_) return;
  open_ = false;
  MachineTally& t = machines[static_cast<std::size_t>(spinMachine_ - 1)];
  t.spins += 1;
  double all = 0;
  for (int s = 0; s < sourceCount; ++s) {
    const double r = parts_[s] / bet_;
    t.sum[s] += r;
    t.square[s] += r * r;
    t.hits[s] += r != 0 ? 1 : 0;
    all += parts_[s];
  }
  t.sum[sourceCount] += all / bet_;
  t.square[sourceCount] += (all / bet_) * (all / bet_);
  t.hits[sourceCount] += all != 0 ? 1 : 0;
  t.staked += bet_;
  t.returned += all;
  t.multiplierWeight += (multiplier_ - 1) * (doubled_ ? 2 : 1);
  t.doubledSpins += doubled_ ? 1 : 0;
  t.jackpotBets += jackpotBets_;
  if (settlements_ > 0 && freeForRespin_) {
    t.respinsFree[paidFactor_] += 1;
    if (doubledFirst_) t.respinsFreeDoubled[paidFactor_] += 1;
  }
  t.otherRespinPay += otherRespinPay_;
}

void SimLedger::balanceChanged(double delta, BalanceEntry entry) {
  expected_ += delta;
  switch (entry) {
    case BalanceEntry::spinStake:
      ++stakes;
      closeSpin();
      open_ = true;
      spinMachine_ = machine;
      bet_ = -delta;
      parts_ = {};
      multiplier_ = 1;
      doubled_ = false;
      jackpotBets_ = 0;
      settlements_ = 0;
      ownWin_ = otherRespinPay_ = 0;
      paidFactor_ = 1;
      doubledFirst_ = counted_ = freeForRespin_ = false;
      break;
    case BalanceEntry::countUp:
      countUpCredited_ += delta;
      // The first count-up of a settled spin is its own.
      if (open_ && settlements_ > 0 && !counted_) {
        counted_ = true;
        freeForRespin_ = respinFree ? respinFree() : true;
      }
      break;
    // A double-or-nothing stake and its return belong to the spin whose win was staked.
    case BalanceEntry::donStake:
    case BalanceEntry::donReturned:
      if (open_) parts_[doubleOrNothing] += delta;
      break;
    case BalanceEntry::hourlyBonus: hourlyCredits += delta; break;
    case BalanceEntry::gift:
      giftCredits += delta;
      gifts += 1;
      break;
    case BalanceEntry::startRepair: repairCredits += delta; break;
    case BalanceEntry::levelUpLeft:
    case BalanceEntry::recoveredLevelUp: levelUpCredits += delta; break;
    case BalanceEntry::recovered: recoveredCredits += delta; break;
  }
}

void SimLedger::awarded(double amount, WinSource source) {
  awardedForCountUps_ += amount;
  auto part = [&](Source s) {
    if (open_) parts_[s] += amount;
  };
  switch (source) {
    case WinSource::payRules: part(payRules); break;
    case WinSource::doubledWin: part(doubledWin); break;
    case WinSource::multiplierPick: part(multiplierPick); break;
    case WinSource::wheelPrize: part(wheelPrize); break;
    case WinSource::jackpot: part(jackpot); break;
    case WinSource::doubleOrNothing: part(doubleOrNothing); break;
    case WinSource::levelUp: levelUpCredits += amount; break;
    case WinSource::gift:
      giftCredits += amount;
      gifts += 1;
      break;
  }
}

void SimLedger::spinWin(double pay, bool doubled, double multiplier) {
  // A crazy respin settles a second time in the same paid spin; the pick multiplier is used up
  // by the first settlement.
  if (open_) {
    if (multiplier != 1) multiplier_ = multiplier;
    doubled_ = doubled_ || doubled;
    if (settlements_ == 0) {
      ownWin_ = pay / bet_;
      paidFactor_ = (doubled ? 2 : 1) * multiplier;
      doubledFirst_ = doubled;
    } else {
      // The respin of a small own win comes first; any other repays the spin's stops because
      // another count-up (a level-up reward, the gift) ended small while they were still set.
      const double limit =
          rules::machineRules(static_cast<rules::MachineId>(spinMachine_)).crazyRespinMaxBets;
      const bool ownRespin =
          settlements_ == 1 && freeForRespin_ && ownWin_ > 0 && ownWin_ * paidFactor_ <= limit;
      if (!ownRespin) otherRespinPay_ += pay / bet_;
    }
    ++settlements_;
  }
  CreditLedger::spinWin(pay, doubled, multiplier);
}

}  // namespace sim
