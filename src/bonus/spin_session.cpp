#include "bonus/spin_session.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "bonus/host.h"
#include "bonus/levels.h"
#include "bonus/multiplier_pick.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"
#include "rules/machine_data.h"
#include "rules/machine_rules.h"
#include "services/credit_ledger.h"
#include "services/player_profile.h"

namespace bonus {

using platform::Json;

const char* spinPhaseName(SpinPhase p) {
  switch (p) {
    case SpinPhase::idle: return "idle";
    case SpinPhase::reels: return "reels";
    case SpinPhase::evaluated: return "evaluated";
    case SpinPhase::counting: return "counting";
    case SpinPhase::wheelWaiting: return "wheelWaiting";
    case SpinPhase::wheelDrawn: return "wheelDrawn";
    case SpinPhase::crazyRespin: return "crazyRespin";
    case SpinPhase::doubleOrNothing: return "doubleOrNothing";
  }
  return "idle";
}

double paidAmount(double win, const PayFactors& f) {
  double amount = win;
  if (f.doubled) amount *= 2;
  if (f.multiplier) amount *= *f.multiplier;
  return amount;
}

int drawWinId(platform::Random& random) {
  // min(): a scripted value of 1 would otherwise name a 13th sector.
  return std::min(11, static_cast<int>(std::floor(random.next() * 12)));
}

namespace {

// The stored sessions, one object each (see SpinSession::write for the keys).
std::vector<Json> readStored(platform::Store& store) {
  auto text = store.string(SpinSession::key);
  if (!text) return {};
  auto doc = Json::parse(*text);
  if (!doc || !doc->isArray()) {
    platform::logWarning(std::string("stored \"") + SpinSession::key +
                         "\" does not read as spin sessions; it is dropped");
    return {};
  }
  std::vector<Json> out;
  for (const auto& e : doc->asArray())
    if (e.isObject()) out.push_back(e);
  return out;
}

void writeStored(platform::Store& store, const std::vector<Json>& sessions) {
  if (sessions.empty()) {
    store.remove(SpinSession::key);
    return;
  }
  Json doc(Json::Array{});
  for (const auto& s : sessions) doc.push(s);
  store.setString(SpinSession::key, doc.dump());
}

double creditOf(const Json& s, const char* key) { return s.num(key, 0); }

}  // namespace

bool SpinSession::crazyRespinFollows(rules::MachineId id, double amount, double bet) {
  const auto& r = rules::machineRules(id);
  return r.feature == rules::ReelFeature::crazyRespin && amount > 0 &&
         amount <= r.crazyRespinMaxBets * bet;
}

double SpinSession::wheelPrize(const rules::WheelSector& sector, double progressive, double bet) {
  return (sector.jackpot ? progressive : sector.prizeBets) * bet;
}

double SpinSession::winOn(rules::MachineId id, const std::array<double, 3>& stops, double bet) {
  return rules::evaluate(id, rules::afterReelFeature(id, stops[0]),
                         rules::afterReelFeature(id, stops[1]),
                         rules::afterReelFeature(id, stops[2]))
             .multiple *
         bet;
}

std::optional<SpinSession::Resumed> SpinSession::attach(services::PlayerProfile& profile,
                                                        rules::MachineId id, const BonusState& pick,
                                                        std::function<int()> streak) {
  profile_ = &profile;
  id_ = id;
  pick_ = &pick;
  streak_ = std::move(streak);
  auto sessions = readStored(profile.store());
  std::optional<Resumed> resumed;
  const std::string name(rules::machineName(id));
  for (auto it = sessions.begin(); it != sessions.end(); ++it)
    if (it->flag("resume", false) && it->str("machine") == name) {
      resumed =
          Resumed{it->num("bet", 0),           it->num("progressive", 50), it->flag("wheel", false),
                  it->flag("pickOpen", false), it->num("multiplier", 0),   {}};
      if ((*it)["wheelValues"].isArray())
        for (const auto& v : (*it)["wheelValues"].asArray())
          resumed->wheelValues.push_back(v.asNumber(0));
      sessions.erase(it);
      break;
    }
  for (const auto& s : sessions) visit_ = std::max(visit_, static_cast<int>(s.num("visit", 0)));
  ++visit_;
  writeStored(profile.store(), sessions);
  if (resumed) bet_ = resumed->bet;
  write();
  return resumed;
}

uint64_t SpinSession::owe(const std::string& source, double amount, double bet) {
  // Each count-up on a machine earns the diamonds of the bet when it ends.
  return profile_->credits().add(source, amount, diamondsForBet(bet));
}

void SpinSession::start(double bet, const std::array<double, 3>& stops, const PayFactors& factors,
                        double progressive, bool save) {
  bet_ = bet;
  drawn_ = stops;
  win_ = winOn(id_, stops, bet);
  doubled_ = factors.doubled;
  progressive_ = progressive;
  crazy_ = false;
  phase_ = SpinPhase::reels;
  spinCredit_ = owe(services::credit::spin, paidAmount(win_, factors), bet);
  write();
  if (save) profile_->save();
}

void SpinSession::redeal(const std::array<double, 3>& stops, const PayFactors& factors) {
  drawn_ = stops;
  win_ = winOn(id_, stops, bet_);
  auto credits = profile_->credits();
  if (auto written = credits.find(spinCredit_)) {
    const double amount = paidAmount(win_, factors);
    if (written->amount != amount) credits.setAmount(spinCredit_, amount);
  }
  write();
  profile_->save();
}

void SpinSession::wheelDealt(const std::vector<double>& values) {
  wheelValues_ = values;
  write();
  profile_->save();
}

void SpinSession::startRespin() {
  phase_ = SpinPhase::reels;
  write();
  profile_->save();
}

double SpinSession::landingStop(int reel) const {
  const auto i = static_cast<size_t>(reel - 1);
  // The crazy respin lands on the reel's own result of the spin before (-1 after a wheel).
  return crazy_ ? shown_[i].value_or(0) : drawn_[i];
}

void SpinSession::reelStopped(int reel, double value) {
  setShown(reel, value);
  if (reel == 3 && phase_ == SpinPhase::reels) {
    // No credit moves here (the spin's was owed at the tap): the change goes to disk with the
    // settlement's save, and a start-up finds the same credits in play either way.
    phase_ = SpinPhase::evaluated;
    write();
  }
}

double SpinSession::settle(const PayFactors& factors) {
  const double amount = paidAmount(win_, factors);
  const uint64_t owed = std::exchange(spinCredit_, 0);
  countingCredit_ = owed;
  if (phase_ != SpinPhase::crazyRespin) phase_ = SpinPhase::counting;
  auto credits = profile_->credits();
  auto written = credits.find(owed);
  write();
  // Something changed since the tap (the doubled-win period ended while the reels ran, a pick
  // multiplier was chosen): the count-up pays what the factors in force now make of the win.
  if (written && written->amount != amount) credits.setAmount(owed, amount);
  profile_->save();
  return amount;
}

AfterCountUp SpinSession::countUpEnded(const CountUpEnd& end, const PayFactors& respin) {
  AfterCountUp next;
  lastEndFree_ = end.onStage && !end.pickOpen;
  if (end.owed != 0 && end.owed == countingCredit_) countingCredit_ = 0;
  if (end.wheelPrize) {
    wheelUp_ = false;
    wheelCredit_ = 0;
    wheelValues_.clear();
  }
  if (shown_[2] && *shown_[2] == rules::machineRules(id_).wheelStop && !wheelUp_) {
    // -1: the wheel prize's own count-up must not start the wheel again.
    shown_[2] = -1;
    wheelUp_ = true;
    phase_ = SpinPhase::wheelWaiting;
    next = AfterCountUp::startWheel;
  } else if (wheelUp_ || (crazy_ && end.owed != respinCredit_)) {
    // Another count-up (a level-up reward, the gift) ended while the wheel is up: the wheel keeps
    // the controls locked until its own prize has counted up, or a spin could start under it.
    // Or it ended while a crazy respin waits or runs: the respin stays as it is, free and with
    // the controls locked, until its own count-up ends.
    next = AfterCountUp::keepLocked;
  } else if (end.onStage && !end.pickOpen && !crazy_ && shown_[0] && shown_[1] && shown_[2] &&
             crazyRespinFollows(id_, end.amount, end.bet)) {
    crazy_ = true;
    phase_ = SpinPhase::crazyRespin;
    // The second payment is owed from here: the respin lands on the same stops.
    const std::array<double, 3> stops{*shown_[0], *shown_[1], *shown_[2]};
    win_ = winOn(id_, stops, end.bet);
    spinCredit_ = owe(services::credit::crazyRespin, paidAmount(win_, respin), end.bet);
    respinCredit_ = spinCredit_;  // its own count-up ends it
    next = AfterCountUp::startCrazyRespin;
  } else {
    crazy_ = false;
    respinCredit_ = 0;
    if (phase_ != SpinPhase::reels && phase_ != SpinPhase::evaluated &&
        phase_ != SpinPhase::doubleOrNothing)
      phase_ = SpinPhase::idle;
    next = AfterCountUp::unlock;
  }
  write();
  return next;
}

void SpinSession::wheelStarted() {
  if (wheelUp_) return;
  wheelUp_ = true;
  phase_ = SpinPhase::wheelWaiting;
  write();
}

void SpinSession::wheelDrawn(double prize, double bet) {
  wheelUp_ = true;
  phase_ = SpinPhase::wheelDrawn;
  wheelCredit_ = owe(services::credit::wheelPrize, prize, bet);
  write();
  profile_->save();
}

void SpinSession::wheelPrizeFixed(double prize) {
  auto credits = profile_->credits();
  auto written = credits.find(wheelCredit_);
  if (!written || written->amount == prize) return;
  credits.setAmount(wheelCredit_, prize);
  profile_->save();
}

void SpinSession::donOpened(uint64_t owed) {
  donCredit_ = owed;
  if (phase_ == SpinPhase::idle) phase_ = SpinPhase::doubleOrNothing;
  write();
}

void SpinSession::donClosed() {
  donCredit_ = 0;
  if (phase_ == SpinPhase::doubleOrNothing) phase_ = SpinPhase::idle;
  write();
}

void SpinSession::visitEnded() {
  left_ = true;
  write();
  profile_->save();
}

bool SpinSession::holdsNothing() const {
  return phase_ == SpinPhase::idle && !wheelUp_ && !crazy_ && spinCredit_ == 0 &&
         countingCredit_ == 0 && wheelCredit_ == 0 && donCredit_ == 0;
}

// The stored form: only what a start-up needs to go on as live play would. Written on every phase
// change; the caller saves it with the balance. The entry is written straight out as text, its
// keys in order (as a dumped Json object), several times a spin.
void SpinSession::write() {
  if (!profile_) return;
  auto& store = profile_->store();
  const auto& values = store.values();
  const auto found = values.find(key);
  const bool same = found == values.end()
                        ? storedText_.empty()
                        : found->second.type == platform::StoreValue::Type::String &&
                              found->second.text == storedText_;
  if (!same) {
    othersText_.clear();
    for (const auto& s : readStored(store))
      if (s.flag("resume", false) || s.num("visit", 0) != visit_) {
        if (!othersText_.empty()) othersText_ += ',';
        othersText_ += s.dump();
      }
  }
  std::string text = "[" + othersText_;
  // A visit that has ended keeps its entry only while work of it is under way; the pick and its
  // multiplier belong to the visit and end with it.
  if (!(left_ && holdsNothing())) {
    platform::JsonObjectText s;
    s.number("bet", bet_);
    auto credit = [&](const char* name, uint64_t id) {
      if (id) s.number(name, static_cast<double>(id));
    };
    credit("countingCredit", countingCredit_);
    if (crazy_) s.flag("crazy", true);
    credit("donCredit", donCredit_);
    const bool started = phase_ != SpinPhase::idle;
    if (started) s.flag("doubled", doubled_);
    if (left_) s.flag("left", true);
    s.text("machine", rules::machineName(id_));
    const bool pick = !left_ && pick_;
    if (pick && pick_->singleMultiplier) s.number("multiplier", pick_->singleMultiplierVal);
    s.text("phase", spinPhaseName(phase_));
    if (pick && pick_->miniGamePage) s.flag("pickOpen", true);
    if (started) s.number("progressive", progressive_);
    credit("respinCredit", respinCredit_);
    credit("spinCredit", spinCredit_);
    if (started) {
      std::string stops = "[";
      for (double v : drawn_) {
        if (stops.size() > 1) stops += ',';
        stops += platform::formatJsonNumber(v);
      }
      s.raw("stops", stops + ']');
    }
    s.number("streak", streak_ ? streak_() : 0);
    s.number("visit", visit_);
    credit("wheelCredit", wheelCredit_);
    // Reel 3 will rest (or rests) on the wheel stop and the wheel has not come up yet.
    const bool wheelOwed =
        !wheelUp_ &&
        (spinning() ? rules::afterReelFeature(id_, drawn_[2]) == rules::machineRules(id_).wheelStop
                    : shown_[2] && *shown_[2] == rules::machineRules(id_).wheelStop);
    if (wheelOwed) s.flag("wheelOwed", true);
    if (wheelUp_) s.flag("wheelUp", true);
    if (!wheelValues_.empty()) {
      std::string v = "[";
      for (double x : wheelValues_) {
        if (v.size() > 1) v += ',';
        v += platform::formatJsonNumber(x);
      }
      s.raw("wheelValues", v + ']');
    }
    if (started) s.number("win", win_);
    if (!othersText_.empty()) text += ',';
    text += s.take();
  }
  text += ']';
  if (text.size() == 2) {
    store.remove(key);
    storedText_.clear();
  } else {
    storedText_ = text;
    store.setString(key, std::move(text));
  }
}

// --- start-up ---

namespace {

// The recovery of one lost run: its streak, the level it reaches, what it adds.
struct Replay {
  platform::Random& random;
  int streak = 0;
  double level = 1, diamond = 0;
  bool levelledUp = false;
  double added = 0;

  // A count-up that would have ended; true when it was a 25th of the run and opened the pick.
  bool countUp(double amount, double diamonds) {
    added += amount;
    services::ledgerCredit(amount, services::BalanceEntry::recovered);
    // Only a count-up on a machine (its credit carries diamonds) runs the streak.
    if (diamonds <= 0) return false;
    if (++streak % pickEvery == 0) return true;  // no diamonds for it
    // The level test of the count-up that never ended, at most one level each.
    diamond += diamonds;
    const auto test = levelTest(level, diamond, diamondRequirement(level));
    diamond = test.diamond;
    if (test.levelledUp) {
      level = test.level;
      levelledUp = true;
      added += levelUpReward(level);
      services::ledgerCredit(levelUpReward(level), services::BalanceEntry::recoveredLevelUp);
    }
    return false;
  }

  // What follows the end of a session's spin (or respin) count-up of `amount`, as its machine
  // would have gone on: the wheel, or the crazy respin.
  void after(Json& s, double amount, bool pickOpened) {
    const auto id = rules::machineFromName(s.str("machine")).value_or(rules::MachineId::gameOne);
    const bool left = s.flag("left", false);
    const double bet = s.num("bet", 0);
    if (s.flag("wheelOwed", false)) {
      s.set("wheelOwed", false);
      s.set("wheelUp", true);
      if (!left) return;  // shown again when the machine opens
      wheel(s, id);
      return;
    }
    const bool pickOpen = pickOpened || s.flag("pickOpen", false);
    if (left || pickOpen || s.flag("crazy", false) ||
        !SpinSession::crazyRespinFollows(id, amount, bet))
      return;
    // The respin lands on the same stops and pays the win again, doubled in a doubled-win period.
    std::array<double, 3> stops{};
    const auto& stored = s["stops"].asArray();
    for (size_t i = 0; i < 3 && i < stored.size(); ++i) stops[i] = stored[i].asNumber(0);
    const double respin =
        paidAmount(SpinSession::winOn(id, stops, bet), {s.flag("doubled", false), std::nullopt});
    if (countUp(respin, diamondsForBet(bet))) s.set("pickOpen", true);
  }

  // A wheel owed by a visit the player had left turns out of sight and pays its sector.
  void wheel(Json& s, rules::MachineId id) {
    s.set("wheelUp", false);
    const auto& r = rules::machineRules(id);
    // Drawn from the values dealt for it, where it had them.
    std::vector<double> dealt;
    if (s["wheelValues"].isArray())
      for (const auto& v : s["wheelValues"].asArray()) dealt.push_back(v.asNumber(0));
    platform::Random::Dealt values(random, dealt);
    const auto& sector = rules::wheelSectors(r.wheel)[static_cast<size_t>(drawWinId(random))];
    const double bet = s.num("bet", 0);
    const double prize = SpinSession::wheelPrize(sector, s.num("progressive", 50), bet);
    countUp(prize, diamondsForBet(bet));
  }
};

}  // namespace

Recovery settleStoredSessions(services::PlayerProfile& profile, platform::Random& random) {
  auto& store = profile.store();
  Recovery out;
  auto sessions = readStored(store);
  const bool creditsLeft = !store.get(services::PendingCredits::key).missing() ||
                           !store.get(services::PendingCredits::legacyStakeKey).missing();
  if (!creditsLeft && sessions.empty()) return out;

  Replay run{random};
  run.level = profile.levelNumber().value_or(1);
  run.diamond = profile.diamondOr0();
  // A visit kept to be resumed by an earlier start-up is settled already.
  std::vector<Json> resumes, lost;
  for (auto& s : sessions) (s.flag("resume", false) ? resumes : lost).push_back(s);
  for (const auto& s : lost)
    run.streak = std::max(run.streak, static_cast<int>(s.num("streak", 0)));

  const auto credits = profile.credits().takeAll();
  for (const auto& c : credits) {
    Json* owner = nullptr;
    const char* role = "";
    for (auto& s : lost)
      for (const char* key :
           {"spinCredit", "countingCredit", "respinCredit", "wheelCredit", "donCredit"})
        if (c.id != 0 && creditOf(s, key) == static_cast<double>(c.id)) {
          owner = &s;
          role = key;
        }
    const bool picked = run.countUp(c.amount, c.diamonds);
    if (!owner) {
      // A 25th count-up not of a spin (a level-up reward, say) opens the pick on the open visit.
      if (picked)
        for (auto it = lost.rbegin(); it != lost.rend(); ++it)
          if (!it->flag("left", false)) {
            it->set("pickOpen", true);
            break;
          }
      continue;
    }
    if (picked && !owner->flag("left", false)) owner->set("pickOpen", true);
    const std::string r = role;
    if (r == "wheelCredit") owner->set("wheelUp", false);
    if (r == "spinCredit" || r == "countingCredit") {
      // The spin's own credit: a pending multiplier was used up by its settlement.
      if (r == "spinCredit" && !owner->flag("crazy", false)) owner->set("multiplier", 0);
      if (owner->flag("crazy", false)) continue;  // a respin's count-up: nothing more follows
      run.after(*owner, c.amount, picked);
    }
  }
  // A wheel that had come up but not drawn its sector (the separate wheel waiting for its press).
  for (auto& s : lost)
    if (s.flag("wheelUp", false) && s.flag("left", false)) {
      const auto id = rules::machineFromName(s.str("machine")).value_or(rules::MachineId::gameOne);
      run.wheel(s, id);
    }

  // The latest visit still open goes on when its machine opens again, if it holds a bonus.
  for (auto it = lost.rbegin(); it != lost.rend(); ++it) {
    if (it->flag("left", false)) continue;
    const bool wheel = it->flag("wheelUp", false) || it->flag("wheelOwed", false);
    const bool pick = it->flag("pickOpen", false);
    const double multiplier = pick ? 0 : it->num("multiplier", 0);
    if (!wheel && !pick && multiplier <= 0) break;
    Json r(Json::Object{});
    r.set("resume", true);
    r.set("machine", it->str("machine"));
    r.set("bet", it->num("bet", 0));
    r.set("progressive", it->num("progressive", 50));
    if (wheel) r.set("wheel", true);
    if (wheel && (*it)["wheelValues"].isArray()) r.set("wheelValues", (*it)["wheelValues"]);
    if (pick) r.set("pickOpen", true);
    if (multiplier > 0) r.set("multiplier", multiplier);
    resumes.assign(1, r);
    break;
  }
  writeStored(store, resumes);
  if (!resumes.empty()) out.resumeOn = rules::machineFromName(resumes.front().str("machine"));

  profile.setBalance(profile.balanceOr0() + run.added);
  if (run.diamond != profile.diamondOr0()) profile.setDiamond(run.diamond);
  if (run.levelledUp) profile.setLevelNumber(run.level);
  profile.save();
  out.added = run.added;
  return out;
}

}  // namespace bonus
