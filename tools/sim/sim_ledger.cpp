/*
 * Keeps a second balance built only from reported changes, and books what each paid spin returns
 * under its source. A stake closes the spin before it and opens a new one, which collects awards,
 * settlements and double-or-nothing money until the next stake or an explicit close. Closing
 * divides the amounts by the bet and adds them to the machine's tally. Awards never move the
 * expected balance; they are only totalled against the count-ups credited later.
 */
#include "sim_ledger.h"

#include <algorithm>
#include <cstddef>

#include "rules/machine_rules.h"
#include "rules/pay_table.h"

namespace sim {

using services::BalanceEntry;
using services::WinSource;

// Counts, sums and raw squares simply add up, and a map key missing here starts at zero. The
// largest spin is a maximum instead: 40 merged with 25 stays 40.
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
  for (auto& [k, n] : o.lineHits) lineHits[k] += n;
  for (auto& [k, n] : o.wheelPrizeHits) wheelPrizeHits[k] += n;
  jackpotSectors += o.jackpotSectors;
  largestSpinBets = std::max(largestSpinBets, o.largestSpinBets);
}

// Needs the stake to have opened the spin already. The stops are looked up as they stand after the
// reel feature, and a combination without an entry, or with a negative line, is not tallied.
void SimLedger::spinDrawn(const std::array<double, 3>& stops) {
  if (!open_) return;
  const auto id = static_cast<rules::MachineId>(spin_.machine);
  const rules::PayTable::Entry* e = rules::payTable(id).find(rules::afterReelFeature(id, stops[0]),
                                                             rules::afterReelFeature(id, stops[1]),
                                                             rules::afterReelFeature(id, stops[2]));
  if (e && e->line >= 0)
    machines[static_cast<std::size_t>(spin_.machine - 1)].lineHits[e->line] += 1;
}

void SimLedger::closeSpin() {
  if (!open_) return;
  // Cleared first, so a second close without a new stake counts nothing twice.
  open_ = false;
  MachineTally& t = machines[static_cast<std::size_t>(spin_.machine - 1)];
  t.spins += 1;
  double all = 0;
  for (int s = 0; s < sourceCount; ++s) {
    const double r = spin_.parts[s] / spin_.bet;
    t.sum[s] += r;
    t.square[s] += r * r;
    t.hits[s] += r != 0 ? 1 : 0;
    all += spin_.parts[s];
  }
  t.sum[sourceCount] += all / spin_.bet;
  // The square of the total, not the total of the squares: parts of 2.5 and -0.5 bets give 2 and
  // add 4, not 6.5.
  t.square[sourceCount] += (all / spin_.bet) * (all / spin_.bet);
  t.hits[sourceCount] += all != 0 ? 1 : 0;
  t.staked += spin_.bet;
  t.returned += all;
  // A multiplier of 3 on a doubled spin adds (3 - 1) * 2 = 4; a multiplier of 1 adds nothing.
  t.multiplierWeight += (spin_.multiplier - 1) * (spin_.doubled ? 2 : 1);
  t.doubledSpins += spin_.doubled ? 1 : 0;
  t.jackpotBets += spin_.jackpotBets;
  if (spin_.settlements > 0 && spin_.freeForRespin) {
    t.respinsFree[spin_.paidFactor] += 1;
    if (spin_.doubledFirst) t.respinsFreeDoubled[spin_.paidFactor] += 1;
  }
  t.otherRespinPay += spin_.otherRespinPay;
  t.largestSpinBets = std::max(t.largestSpinBets, all / spin_.bet);
}

void SimLedger::balanceChanged(double delta, BalanceEntry entry) {
  expected_ += delta;
  switch (entry) {
    case BalanceEntry::spinStake:
      ++stakes;
      // Must come before the reset below, since closing reads the old spin's bet and parts.
      closeSpin();
      open_ = true;
      spin_ = {};
      spin_.machine = machine;
      // A stake arrives as a negative change: -100 makes a bet of 100.
      spin_.bet = -delta;
      break;
    case BalanceEntry::countUp:
      countUpCredited_ += delta;
      // The first count-up of a settled spin is its own.
      if (open_ && spin_.settlements > 0 && !spin_.counted) {
        spin_.counted = true;
        spin_.freeForRespin = respinFree ? respinFree() : true;
      }
      break;
    // A double-or-nothing stake and its return belong to the spin whose win was staked.
    case BalanceEntry::donStake:
    case BalanceEntry::donReturned:
      // The stake is negative and its return positive, so 200 staked and returned nets to zero.
      if (open_) spin_.parts[doubleOrNothing] += delta;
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
  // With no spin open the part is dropped, though the amount still counts towards the count-ups
  // owed.
  auto part = [&](Source s) {
    if (open_) spin_.parts[s] += amount;
  };
  switch (source) {
    case WinSource::payRules: part(payRules); break;
    case WinSource::doubledWin: part(doubledWin); break;
    case WinSource::multiplierPick: part(multiplierPick); break;
    case WinSource::wheelPrize:
      part(wheelPrize);
      // Keyed by the prize in bets: 500 credits at a bet of 100 count under 5.
      if (open_)
        machines[static_cast<std::size_t>(spin_.machine - 1)].wheelPrizeHits[amount / spin_.bet] +=
            1;
      break;
    case WinSource::jackpot:
      part(jackpot);
      if (open_) machines[static_cast<std::size_t>(spin_.machine - 1)].jackpotSectors += 1;
      break;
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
    // A later settlement with multiplier 1 leaves the earlier pick's multiplier in place for the
    // tally.
    if (multiplier != 1) spin_.multiplier = multiplier;
    spin_.doubled = spin_.doubled || doubled;
    if (spin_.settlements == 0) {
      spin_.ownWin = pay / spin_.bet;
      spin_.paidFactor = (doubled ? 2 : 1) * multiplier;
      spin_.doubledFirst = doubled;
    } else {
      // The respin of a small own win comes first; any other repays the spin's stops because
      // another count-up (a level-up reward, the gift) ended small while they were still set.
      const double limit =
          rules::machineRules(static_cast<rules::MachineId>(spin_.machine)).crazyRespinMaxBets;
      // The count still excludes this settlement, so 1 means the second. An own win of 2 bets paid
      // at factor 3 is compared as 6 with the limit.
      const bool ownRespin = spin_.settlements == 1 && spin_.freeForRespin && spin_.ownWin > 0 &&
                             spin_.ownWin * spin_.paidFactor <= limit;
      if (!ownRespin) spin_.otherRespinPay += pay / spin_.bet;
    }
    ++spin_.settlements;
  }
  CreditLedger::spinWin(pay, doubled, multiplier);
}

}  // namespace sim
