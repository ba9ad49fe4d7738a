// The spin session on its own, without a screen: its phases, what it owes, what follows each
// count-up, and what a start-up makes of the session a lost run left stored.
#include "bonus/spin_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bonus/host.h"
#include "platform/headless/headless_backend.h"
#include "platform/json.h"
#include "platform/random.h"
#include "platform/store.h"
#include "rules/machine_data.h"
#include "rules/machine_rules.h"
#include "services/pending_credits.h"
#include "services/player_profile.h"

namespace {

using bonus::AfterCountUp;
using bonus::SpinPhase;
using bonus::SpinSession;
using rules::MachineId;

// A stake other than 1 shows up an amount that was not multiplied by it: a prize of 30 bets has to
// come out as 90 here, not 30.
constexpr double bet = 3;

// Stops of a machine whose reel 3 is or is not the wheel stop and whose win is in a range of bets.
std::array<double, 3> stopsWith(MachineId id, bool wheel, double minBets, double maxBets) {
  // Searches the machine's own rules instead of naming stops, so the rows keep their meaning when
  // the reel tables change. The third stop runs fastest and the first fit is returned.
  const auto& r = rules::machineRules(id);
  for (double a = 0; a <= r.highestStop; a += 1)
    for (double b = 0; b <= r.highestStop; b += 1)
      for (double c = 0; c <= r.highestStop; c += 1) {
        const double m = rules::evaluate(id, a, b, c).multiple;
        // Both limits are inclusive, so 0 to 0 asks for stops that win exactly nothing.
        if ((c == r.wheelStop) == wheel && m >= minBets && m <= maxBets) return {a, b, c};
      }
  // This marks the test as failed but does not end it; the caller goes on with the stops 0, 0, 0.
  ADD_FAILURE() << "no stops fit";
  return {};
}

// A profile in a store kept in memory, and a session on it.
struct Visit {
  explicit Visit(MachineId machine = MachineId::gameEight)
      : backend(platform::HeadlessBackend::Options{}),
        store(backend, "myScoresObject"),
        profile(store),
        id(machine) {
    // Known starting values: later checks count from a balance of 10000, and with the diamonds at
    // 0 a row's diamonds are the total it expects.
    profile.setBalance(10000);
    profile.setLevelNumber(40);
    profile.setDiamond(0);
    open();
  }
  void open() {
    session = std::make_unique<SpinSession>();
    // The callback reads streak through this at the time of the call, so a row can change the
    // streak after the session is attached. It also ties the session to this object's address: a
    // Visit must not be copied or moved.
    session->attach(profile, id, pick, [this] { return streak; });
  }
  // A paid spin onto `stops`, its reels stopped and its pay settled; the count-up not yet ended.
  double spinToCount(const std::array<double, 3>& stops, bonus::PayFactors f = {}) {
    // The bet leaves the balance before the session starts. Rows that call start directly skip
    // this and keep the balance whole.
    profile.setBalance(profile.balanceOr0() - bet);
    session->start(bet, stops, f, 50);
    // The session numbers reels from 1 while the array counts from 0, so reel 3 takes stops[2].
    for (int n = 1; n <= 3; ++n) session->reelStopped(n, stops[static_cast<size_t>(n - 1)]);
    return session->settle(f);
  }
  // The end of the count-up of `amount` with credit `owed`: into the balance, as the screen does.
  AfterCountUp countUpEnds(double amount, uint64_t owed, bool wheelPrize = false) {
    // Raised before the session is told, so the callback already includes the count-up that is
    // ending: a streak of 24 is read as 25.
    ++streak;
    bonus::CountUpEnd end;
    end.amount = amount;
    end.owed = owed;
    end.bet = bet;
    // The page pointer alone says whether a pick is open, so a row can open one by setting any
    // display object there.
    end.pickOpen = pick.miniGamePage != nullptr;
    end.wheelPrize = wheelPrize;
    // The session decides what follows before the money moves. The credit goes only once the
    // balance holds the amount, and the save comes after both. An owed of 0 is what rows pass for
    // a count-up that no credit stands behind.
    const auto next = session->countUpEnded(end, {});
    profile.setBalance(profile.balanceOr0() + amount);
    profile.credits().remove(owed);
    profile.save();
    return next;
  }
  double inPlay() const {
    double sum = 0;
    // PendingCredits wants a store it may change; the cast lets this const reader use it just to
    // add up the amounts.
    for (const auto& c : services::PendingCredits(const_cast<platform::Store&>(store)).all())
      sum += c.amount;
    return sum;
  }
  // Gives the last entry of the stored array. No text, text that does not parse, a value that is
  // not an array and an empty array all give a null value, which the rows read as no entry.
  platform::Json stored() const {
    auto text = store.string(SpinSession::key);
    if (!text) return platform::Json();
    auto doc = platform::Json::parse(*text);
    return doc && doc->isArray() && !doc->asArray().empty() ? doc->asArray().back()
                                                            : platform::Json();
  }

  // The order of these members matters: the store is built on the backend, the profile on the
  // store. They are destroyed in reverse, so the session goes first, while the profile and pick it
  // was attached to still exist.
  platform::HeadlessBackend backend;
  platform::Store store;
  services::PlayerProfile profile;
  MachineId id;
  bonus::BonusState pick;
  int streak = 0;
  std::unique_ptr<SpinSession> session;
};

}  // namespace

// Each row plays steps on a live session and says the phase, the credits in play, what the last
// count-up led to and what the stored form holds.
TEST(SpinSession, PhasesChangeOnlyThroughItsStepsAndAreStoredWithWhatIsOwed) {
  const auto win = stopsWith(MachineId::gameEight, false, 5, 1000);
  const auto wheel = stopsWith(MachineId::gameEight, true, 0, 1000);
  const auto small = stopsWith(MachineId::gameTwelve, false, 1, 2);
  // Expected pays come from the same rules as the stops found above, so no amount is written out
  // by hand.
  const double winPay = SpinSession::winOn(MachineId::gameEight, win, bet);
  const double smallPay = SpinSession::winOn(MachineId::gameTwelve, small, bet);
  struct Row {
    const char* what;
    MachineId machine;
    // Returns what the last count-up led to, or nullopt when the row ends without looking at one.
    std::function<std::optional<AfterCountUp>(Visit&)> steps;
    SpinPhase phase;
    double inPlay;
    std::optional<AfterCountUp> next;
    const char* storedPhase;  // nullptr: no entry stored
  };
  const std::vector<Row> rows = {
      {"the tap owes the win at the tap's factors", MachineId::gameEight,
       [&](Visit& v) -> std::optional<AfterCountUp> {
         // The first factor doubles the pay and the second multiplies it. With true and no
         // multiplier, a win of 15 is owed as 30 from the tap on.
         v.session->start(bet, win, {true, std::nullopt}, 50);
         return std::nullopt;
       },
       SpinPhase::reels, 2 * winPay, std::nullopt, "reels"},
      {"reel 3 stopped: evaluated", MachineId::gameEight,
       [&](Visit& v) -> std::optional<AfterCountUp> {
         v.session->start(bet, win, {}, 50);
         for (int n = 1; n <= 3; ++n) v.session->reelStopped(n, win[static_cast<size_t>(n - 1)]);
         return std::nullopt;
       },
       SpinPhase::evaluated, winPay, std::nullopt, "evaluated"},
      {"settled at the factors in force then: the credit follows", MachineId::gameEight,
       [&](Visit& v) -> std::optional<AfterCountUp> {
         v.session->start(bet, win, {true, std::nullopt}, 50);
         for (int n = 1; n <= 3; ++n) v.session->reelStopped(n, win[static_cast<size_t>(n - 1)]);
         // Settling replaces what the tap owed instead of adding to it: for a win of 15, the
         // credit goes from 30 to 90.
         EXPECT_EQ(v.session->settle({false, 6.0}), 6 * winPay);
         return std::nullopt;
       },
       SpinPhase::counting, 6 * winPay, std::nullopt, "counting"},
      {"its count-up ends: the spin is over", MachineId::gameEight,
       [&](Visit& v) -> std::optional<AfterCountUp> {
         const double paid = v.spinToCount(win);
         return v.countUpEnds(paid, v.session->countingCredit());
       },
       SpinPhase::idle, 0, AfterCountUp::unlock, "idle"},
      {"reel 3 on the wheel stop: the wheel comes up", MachineId::gameEight,
       [&](Visit& v) -> std::optional<AfterCountUp> {
         const double paid = v.spinToCount(wheel);
         return v.countUpEnds(paid, v.session->countingCredit());
       },
       SpinPhase::wheelWaiting, 0, AfterCountUp::startWheel, "wheelWaiting"},
      {"another count-up under the wheel keeps it", MachineId::gameEight,
       [&](Visit& v) -> std::optional<AfterCountUp> {
         const double paid = v.spinToCount(wheel);
         v.countUpEnds(paid, v.session->countingCredit());
         // An amount from elsewhere, with no credit and not marked as the wheel's prize, must
         // neither start the wheel again nor unlock the screen.
         return v.countUpEnds(100, 0);
       },
       SpinPhase::wheelWaiting, 0, AfterCountUp::keepLocked, "wheelWaiting"},
      {"the sector drawn: its prize is owed", MachineId::gameEight,
       [&](Visit& v) -> std::optional<AfterCountUp> {
         const double paid = v.spinToCount(wheel);
         v.countUpEnds(paid, v.session->countingCredit());
         // 30 bets of 3 make 90 owed as soon as the sector is known, before any count-up of the
         // prize.
         v.session->wheelDrawn(30 * bet, bet);
         return std::nullopt;
       },
       SpinPhase::wheelDrawn, 30 * bet, std::nullopt, "wheelDrawn"},
      {"the prize's count-up ends the wheel", MachineId::gameEight,
       [&](Visit& v) -> std::optional<AfterCountUp> {
         const double paid = v.spinToCount(wheel);
         v.countUpEnds(paid, v.session->countingCredit());
         v.session->wheelDrawn(30 * bet, bet);
         // The prize has its own credit, apart from the spin's, and the true flag tells the
         // session that this count-up is the wheel's. That ends the phase, where the plain one in
         // the row above left it.
         return v.countUpEnds(30 * bet, v.session->wheelCredit(), true);
       },
       SpinPhase::idle, 0, AfterCountUp::unlock, "idle"},
      {"a small win on gameTwelve owes its crazy respin", MachineId::gameTwelve,
       [&](Visit& v) -> std::optional<AfterCountUp> {
         const double paid = v.spinToCount(small);
         // The helper removes the spin's credit, so the smallPay still in play afterwards is a
         // second credit, owed for the respin.
         return v.countUpEnds(paid, v.session->countingCredit());
       },
       SpinPhase::crazyRespin, smallPay, AfterCountUp::startCrazyRespin, "crazyRespin"},
      {"another count-up leaves the respin waiting", MachineId::gameTwelve,
       [&](Visit& v) -> std::optional<AfterCountUp> {
         const double paid = v.spinToCount(small);
         v.countUpEnds(paid, v.session->countingCredit());
         return v.countUpEnds(bet, 0);
       },
       SpinPhase::crazyRespin, smallPay, AfterCountUp::keepLocked, "crazyRespin"},
      {"the respin's own count-up ends it, with no second respin", MachineId::gameTwelve,
       [&](Visit& v) -> std::optional<AfterCountUp> {
         const double paid = v.spinToCount(small);
         v.countUpEnds(paid, v.session->countingCredit());
         // The respin is settled without reels being stopped again, and pays the same win. Its win
         // is just as small as the first, so only the session's memory of the respin keeps it from
         // owing another.
         v.session->startRespin();
         const double again = v.session->settle({});
         EXPECT_EQ(again, smallPay);
         return v.countUpEnds(again, v.session->countingCredit());
       },
       SpinPhase::idle, 0, AfterCountUp::unlock, "idle"},
      {"an open pick starts no crazy respin", MachineId::gameTwelve,
       [&](Visit& v) -> std::optional<AfterCountUp> {
         const double paid = v.spinToCount(small);
         // Set before the count-up ends, because the helper reads the page at that moment.
         v.pick.miniGamePage = platform::DisplayObject::create();
         return v.countUpEnds(paid, v.session->countingCredit());
       },
       SpinPhase::idle, 0, AfterCountUp::unlock, "idle"},
      {"double-or-nothing holds its stake", MachineId::gameEight,
       [&](Visit& v) -> std::optional<AfterCountUp> {
         // The stake is put in as a credit here and the session is handed its id, so the 30 in
         // play is that stake.
         v.session->donOpened(v.profile.credits().add(services::credit::doubleOrNothing, 30));
         return std::nullopt;
       },
       SpinPhase::doubleOrNothing, 30, std::nullopt, "doubleOrNothing"},
      {"a visit left with nothing under way keeps no entry", MachineId::gameEight,
       [&](Visit& v) -> std::optional<AfterCountUp> {
         const double paid = v.spinToCount(win);
         v.countUpEnds(paid, v.session->countingCredit());
         // Leaving while idle removes the entry altogether; without this call it would stay, with
         // the phase idle.
         v.session->visitEnded();
         return std::nullopt;
       },
       SpinPhase::idle, 0, std::nullopt, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh store and session for each row, so nothing owed in one row reaches the next.
    Visit v(row.machine);
    const auto next = row.steps(v);
    EXPECT_EQ(v.session->phase(), row.phase);
    EXPECT_EQ(v.inPlay(), row.inPlay);
    EXPECT_EQ(next, row.next);
    const auto stored = v.stored();
    if (row.storedPhase) EXPECT_EQ(stored.str("phase"), row.storedPhase) << stored.dump();
    else EXPECT_FALSE(stored.isObject()) << stored.dump();
  }
}

// Each row leaves a session as a lost run would (the app gone at that moment) and starts again:
// what is added, the diamonds earned, and the visit that opens again with its bonus.
TEST(SpinSession, AStartUpSettlesEveryPhaseAsLivePlayWouldHaveGoneOn) {
  const auto win = stopsWith(MachineId::gameEight, false, 5, 1000);
  // These stops win nothing, so whatever a row adds to the balance can come only from the wheel.
  const auto wheel = stopsWith(MachineId::gameEight, true, 0, 0);
  const auto small = stopsWith(MachineId::gameTwelve, false, 1, 2);
  const double winPay = SpinSession::winOn(MachineId::gameEight, win, bet);
  const double smallPay = SpinSession::winOn(MachineId::gameTwelve, small, bet);
  const auto& sector3 = rules::wheelSectors(rules::WheelKind::inMachine)[3];
  struct Row {
    const char* what;
    MachineId machine;
    std::function<void(Visit&)> lostAt;
    double added, diamonds;
    bool resumed, wheel, pickOpen;
    double multiplier;
  };
  const std::vector<Row> rows = {
      {"a spin in its reels is paid with its diamonds", MachineId::gameEight,
       [&](Visit& v) { v.session->start(bet, win, {}, 50); }, winPay, 1, false, false, false, 0},
      {"the 25th count-up opens the pick and earns no diamonds", MachineId::gameEight,
       [&](Visit& v) {
         // Set before the start so that the stored session carries it: the pay settled at start-up
         // is then count-up 25, which opens the pick.
         v.streak = 24;
         v.session->start(bet, win, {}, 50);
       },
       winPay, 0, true, false, true, 0},
      {"a wheel owed is shown again on the open visit", MachineId::gameEight,
       [&](Visit& v) { v.session->start(bet, wheel, {}, 50); }, 0, 1, true, true, false, 0},
      {"a wheel owed by a visit left is turned and paid", MachineId::gameEight,
       [&](Visit& v) {
         v.session->start(bet, wheel, {}, 50);
         // With the visit over there is no screen to show the wheel on, so the start-up draws it.
         // Two diamonds are earned: one for the spin, though it won nothing, and one for the
         // prize.
         v.session->visitEnded();
       },
       sector3.prizeBets * bet, 2, false, false, false, 0},
      {"a small win on gameTwelve pays its respin too", MachineId::gameTwelve,
       [&](Visit& v) { v.session->start(bet, small, {}, 50); }, 2 * smallPay, 2, false, false,
       false, 0},
      {"a won multiplier is kept for the next spin", MachineId::gameEight,
       [&](Visit& v) {
         v.pick.singleMultiplier = true;
         v.pick.singleMultiplierVal = 8;
         // The pick is changed from outside the session, so this call is what gets the multiplier
         // stored. No spin was started, hence no bet and nothing to pay.
         v.session->pickChanged();
       },
       0, 0, true, false, false, 8},
      {"a multiplier the spin in its reels used up is not kept", MachineId::gameEight,
       [&](Visit& v) {
         v.pick.singleMultiplier = true;
         v.pick.singleMultiplierVal = 8;
         // The pick still shows the multiplier, but the spin was started with it: a win of 15 pays
         // 120 and the 8 must not come back for another spin.
         v.session->start(bet, win, {false, 8.0}, 50);
       },
       8 * winPay, 1, false, false, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Visit v(row.machine);
    // The old session gets no further call, which stands for the app being gone: the start-up
    // below is handed just the profile and a random source.
    row.lostAt(v);
    v.profile.save();
    const double before = v.profile.balanceOr0();
    platform::Random random;
    // 3.5 / 12 is about 0.2917, the middle of the fourth of twelve equal shares. That is index 3,
    // the sector whose prize the row expects, and the middle keeps rounding from tipping it into a
    // neighbour.
    random.queue({(3 + 0.5) / 12});
    const auto r = bonus::settleStoredSessions(v.profile, random);
    EXPECT_EQ(r.added, row.added);
    EXPECT_EQ(v.profile.balanceOr0(), before + row.added);
    EXPECT_EQ(v.profile.diamondOr0(), row.diamonds);
    // Whatever was owed is now in the balance, so the credits' key must be gone or the next start
    // would pay it again.
    EXPECT_TRUE(v.store.get(services::PendingCredits::key).missing());
    EXPECT_EQ(r.resumeOn.has_value(), row.resumed);
    // The checks below need a visit to take over, so rows without one end here.
    if (!row.resumed) continue;
    // The machine opens again: its session takes the visit over.
    SpinSession next;
    // An empty pick and a streak of 0, so the values checked below must come from what was stored.
    bonus::BonusState pick;
    const auto resumed = next.attach(v.profile, row.machine, pick, [] { return 0; });
    // Stops the test here, as the lines below read through the optional.
    ASSERT_TRUE(resumed.has_value());
    // The bet of the visit's last spin; none before the first.
    EXPECT_EQ(resumed->bet, row.multiplier > 0 ? 0 : bet);
    EXPECT_EQ(resumed->wheel, row.wheel);
    EXPECT_EQ(resumed->pickOpen, row.pickOpen);
    EXPECT_EQ(resumed->multiplier, row.multiplier);
    // A second start-up finds nothing more to pay.
    EXPECT_EQ(bonus::settleStoredSessions(v.profile, random).added, 0);
  }
}

// Puts a value straight into the store under each older key, with no stored session beside it, and
// checks that a start-up pays it once and clears the key.
TEST(SpinSession, StoresOfEarlierBuildsLoadUnchanged) {
  struct Row {
    const char* key;
    platform::StoreValue value;
    double added;
  };
  // The first row holds two credits, 90 + 150 = 240, which have to be paid together. The second is
  // a bare number under a key of its own.
  const std::vector<Row> rows = {
      {services::PendingCredits::key,
       platform::StoreValue::ofString(
           R"([{"id":1,"source":"spin","amount":90,"diamonds":1},)"
           R"({"id":2,"source":"wheelPrize","amount":150,"diamonds":1}])"),
       240},
      {services::PendingCredits::legacyStakeKey, platform::StoreValue::ofNumber(600), 600},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    Visit v;
    // The session goes before its entry is removed, so the row's key is the one thing left to
    // settle.
    v.session.reset();
    v.store.remove(SpinSession::key);
    v.store.set(row.key, row.value);
    v.profile.save();
    // Nothing is queued, since neither row has a wheel left to draw.
    platform::Random random;
    EXPECT_EQ(bonus::settleStoredSessions(v.profile, random).added, row.added);
    EXPECT_EQ(v.profile.balanceOr0(), 10000 + row.added);
    EXPECT_TRUE(v.store.get(row.key).missing());
  }
}
