// The headless game (a real slots-driver process) killed with SIGKILL at random moments of a
// session with won spins, a wheel prize, the hourly bonus, a level-up and double-or-nothing, then
// started again on the same store: the balance must be the start, less the stakes, plus every
// credit owed, each exactly once. The outcome of every spin is scripted, so what it owes is known
// from the pay rules.
//
// SLOTS_CRASH_KILLS sets the number of kills (a CI-sized sample by default; thousands for a long
// run), SLOTS_CRASH_SEED the seed that picks the moments.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/json.h"
#include "support/machine_support.h"

namespace {

using platform::Json;
using rules::MachineId;

constexpr double startBalance = 100000;
constexpr double bet = 3;
constexpr const char* machine = "gameEight";
const MachineId machineId = MachineId::gameEight;

// One line to the driver and what it makes owed: credits that a start-up after the command would
// find in the balance or in play (a stake taken is -bet, a spin's win +, a double-or-nothing guess
// the payout less the stake). A level-up's reward is counted from the level found afterwards.
struct Step {
  std::string command;
  std::vector<double> owed;
};

// A bonus a restart must show again when the run is killed between two steps that both hold it.
enum class Pending { none, wheel, pick, multiplier };

// A running slots-driver: commands in, one JSON answer a line out.
class Driver {
 public:
  Driver(const std::string& storeDir, const std::string& preset) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
      close(in[1]);
      close(out[0]);
      std::vector<std::string> args{
          SLOTS_DRIVER, "--store", storeDir, "--seed", "7", "--now", "2026-12-23T10:15:42"};
      if (!preset.empty()) {
        args.push_back("--preset");
        args.push_back(preset);
      }
      std::vector<char*> argv;
      argv.reserve(args.size() + 1);
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = fdopen(out[0], "r");
  }
  ~Driver() {
    if (to_ >= 0) close(to_);
    if (from_) fclose(from_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void send(const std::string& line) {
    std::string text = line + "\n";
    if (write(to_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
  }
  Json answer() {
    char buf[1 << 16];
    if (!fgets(buf, sizeof buf, from_)) return Json();
    return Json::parse(buf).value_or(Json());
  }
  Json run(const std::string& line) {
    send(line);
    return answer();
  }
  void killNow() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Ends the driver the ordinary way (end of input) and waits for it.
  void finish() {
    close(to_);
    to_ = -1;
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  FILE* from_ = nullptr;
};

std::string randomLine(const std::vector<double>& values) {
  std::string line = "random";
  for (double v : values) line += " " + platform::formatJsonNumber(v);
  return line;
}

std::array<double, 3> stopsWhere(const std::function<bool(double, double, double)>& fits,
                                 MachineId id = machineId) {
  const auto& r = rules::machineRules(id);
  for (double a = 0; a <= r.highestStop; a += 1)
    for (double b = 0; b <= r.highestStop; b += 1)
      for (double c = 0; c <= r.highestStop; c += 1)
        if (fits(a, b, c)) return {a, b, c};
  ADD_FAILURE() << "no stops fit";
  return {};
}

double pays(const std::array<double, 3>& s) {
  return rules::evaluate(machineId, s[0], s[1], s[2]).multiple * bet;
}

// Stops of a kind on a machine: a plain win (no fast spin, no wheel; at most `maxBets` bets), a
// loss, or reel 3 on the wheel stop.
enum class Stops { win, smallWin, loss, wheel };
std::array<double, 3> stopsOf(MachineId id, Stops kind) {
  const auto& r = rules::machineRules(id);
  auto fast = [&](double v) {
    return std::find(r.reels.fastSpinSymbols.begin(), r.reels.fastSpinSymbols.end(), v) !=
           r.reels.fastSpinSymbols.end();
  };
  return stopsWhere(
      [&](double a, double b, double c) {
        if (fast(a) && fast(b)) return false;
        const double multiple = rules::evaluate(id, a, b, c).multiple;
        switch (kind) {
          case Stops::wheel: return c == r.wheelStop;
          case Stops::loss: return c != r.wheelStop && multiple == 0;
          case Stops::win: return c != r.wheelStop && multiple > r.crazyRespinMaxBets;
          case Stops::smallWin:
            return c != r.wheelStop && multiple > 0 && multiple <= r.crazyRespinMaxBets;
        }
        return false;
      },
      id);
}

// The session, its wheel prize step found by a run without kills (see wheelStarts).
struct Session {
  std::vector<Step> steps;
  double wheelPrize = 0;
  double levelUpFrom = 33;  // the level of the preset
  std::string preset;
  // The steps that begin and end each bonus's wait (the first wheel's end is found by the run
  // without kills): a kill after `from` and before `to` must find the bonus again.
  struct Span {
    Pending bonus;
    size_t from, to;
  };
  std::vector<Span> spans;
  Pending pendingAfter(size_t step) const {
    for (const auto& sp : spans)
      if (step >= sp.from && step < sp.to) return sp.bonus;
    return Pending::none;
  }
};

// NOLINTNEXTLINE(readability-function-size): the session is one script, read top to bottom.
Session buildSession() {
  const auto& r = rules::machineRules(machineId);
  auto fast = [&](double v) {
    return std::find(r.reels.fastSpinSymbols.begin(), r.reels.fastSpinSymbols.end(), v) !=
           r.reels.fastSpinSymbols.end();
  };
  auto plainWin = [&](double a, double b, double c) {
    return !(fast(a) && fast(b)) && c != r.wheelStop &&
           rules::evaluate(machineId, a, b, c).multiple > 0;
  };
  const auto win1 = stopsWhere(plainWin);
  const auto wheelStop = stopsWhere(
      [&](double a, double b, double c) { return c == r.wheelStop && !(fast(a) && fast(b)); });
  const auto loss = stopsWhere([&](double a, double b, double c) {
    return !(fast(a) && fast(b)) && c != r.wheelStop &&
           rules::evaluate(machineId, a, b, c).multiple == 0;
  });
  const int sector = 3;

  Session s;
  // 899 diamonds: the first count-up on the machine levels up (33 opens gameTwelve).
  s.preset = R"({"balance": 100000, "levelNumber": 33, "diamond": 899})";
  s.wheelPrize = rules::wheelSectors(rules::WheelKind::inMachine)[sector].prizeBets * bet;
  auto& st = s.steps;
  auto advance = [&](double ms) {
    for (double t = 0; t < ms; t += 50) st.push_back({"advance 50", {}});
  };
  auto spin = [&](const std::array<double, 3>& stops, std::vector<double> extra = {}) {
    auto values = testing_support::spinOnto(machineId, stops);
    values.insert(values.end(), extra.begin(), extra.end());
    st.push_back({randomLine(values), {}});
    st.push_back({std::string("tap ") + machine + ".buttonCont.spinBtn", {-bet, pays(stops)}});
  };
  const std::string m = machine;
  st.push_back({"advance 4000", {}});
  st.push_back({"tap lobby.hourlyBonusMc.collectBtn", {500}});
  advance(3000);
  st.push_back({"tap lobby.iconHolder.game9", {}});
  // A won spin whose count-up levels up; the reward counts up after OK. The second launch's first
  // count-up also asks for a rating, which waits its turn behind the level-up message.
  spin(win1);
  advance(3000);
  st.push_back({"tap " + m + ".levelUpMsg.okBtn", {}});
  st.push_back({"tap ratePage.laterBtn", {}});
  advance(1500);
  // A spin onto the wheel stop: the wheel turns after its count-up; its prize is collected.
  spin(wheelStop, {(sector + 0.5) / 12});
  s.spans.push_back({Pending::wheel, st.size() - 1, 0});  // its end: where the wheel starts
  advance(10500);
  st.push_back({"tap " + m + ".spinWheelPopUp.collectBtn", {}});
  advance(2000);
  // Double-or-nothing won (card 1, red) and lost (card 1 on black).
  for (bool right : {true, false}) {
    spin(win1);
    advance(3000);
    st.push_back({"tap " + m + ".DONbtn", {}});
    st.push_back({randomLine({0.125}), {}});
    st.push_back({"tap " + m + ".DONGame." + (right ? "redBtn" : "blackBtn"),
                  {right ? pays(win1) : -pays(win1)}});
    advance(4500);
  }
  spin(loss);
  advance(3000);
  // Eight count-ups so far (a spin, the reward, the wheel's spin and prize, three more spins and
  // a payout); 16 losses more, and the 25th opens the pick. Its 8x pays on the next spin.
  for (int i = 0; i < 16; ++i) {
    spin(loss);
    st.push_back({"advance 2500", {}});
  }
  spin(win1);
  const size_t pickFrom = st.size() - 1;
  advance(3000);
  st.push_back({randomLine({0.35}), {}});
  st.push_back({"tap " + m + ".miniGame.box1", {}});
  s.spans.push_back({Pending::pick, pickFrom, st.size() - 1});
  const size_t multiplierFrom = st.size() - 1;
  st.push_back({"tap " + m + ".congratsPageMc.thankYou", {}});
  auto values = testing_support::spinOnto(machineId, win1);
  st.push_back({randomLine(values), {}});
  st.push_back({"tap " + m + ".buttonCont.spinBtn", {-bet, 8 * pays(win1)}});
  s.spans.push_back({Pending::multiplier, multiplierFrom, st.size() - 1});
  advance(5000);

  // gameTwelve: a small win and its free respin, then the separate wheel, spun by its button.
  const MachineId twelve = MachineId::gameTwelve;
  const std::string t = "gameTwelve";
  st.push_back({"key back", {}});
  st.push_back({"advance 4500", {}});
  st.push_back({"tap lobby.iconHolder.game12", {}});
  const auto small = stopsOf(twelve, Stops::smallWin);
  const double smallPay = rules::evaluate(twelve, small[0], small[1], small[2]).multiple * bet;
  st.push_back({randomLine(testing_support::spinOnto(twelve, small)), {}});
  st.push_back({"tap " + t + ".buttonCont.spinBtn", {-bet, smallPay, smallPay}});
  advance(9000);
  const auto wheel12 = stopsOf(twelve, Stops::wheel);
  const double wheelPay =
      rules::evaluate(twelve, wheel12[0], wheel12[1], wheel12[2]).multiple * bet;
  st.push_back({randomLine(testing_support::spinOnto(twelve, wheel12)), {}});
  st.push_back({"tap " + t + ".buttonCont.spinBtn", {-bet, wheelPay}});
  const size_t wheelFrom = st.size() - 1;
  advance(5000);
  st.push_back({randomLine({(5 + 0.5) / 12}), {}});
  const double prize12 = rules::wheelSectors(rules::WheelKind::separateScreen)[5].prizeBets * bet;
  st.push_back({"tap " + t + ".spinWheel.spinWheelBtn", {prize12}});
  s.spans.push_back({Pending::wheel, wheelFrom, st.size() - 1});
  advance(8000);
  st.push_back({"tap " + t + ".spinWheelPopUp.collectBtn", {}});
  advance(3000);
  return s;
}

double levelRewards(double from, double to) {
  double sum = 0;
  for (double l = from + 1; l <= to; ++l) sum += 100 * l;
  return sum;
}

// A store folder of its own, removed however the trial ends.
struct FreshStore {
  explicit FreshStore(int n)
      : dir((std::filesystem::temp_directory_path() /
             ("slots-crash-" + std::to_string(getpid()) + "-" + std::to_string(n)))
                .string()) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~FreshStore() { std::filesystem::remove_all(dir); }
  std::string dir;
};

bool setAside(const std::string& dir) {
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().string().find("unreadable") != std::string::npos) return true;
  return false;
}

// The preset written by a run of its own that ends normally, so every kill finds it stored.
void writePreset(const std::string& dir, const std::string& preset) {
  Driver d(dir, preset);
  d.run("profile");
  d.finish();
}

}  // namespace

TEST(CrashTest, KilledAtRandomMomentsEveryCreditIsPaidExactlyOnce) {
  signal(SIGPIPE, SIG_IGN);
  Session s = buildSession();
  // The spin's phase after each step of the run without kills, and the kills made in each.
  std::vector<std::string> phaseAfter;
  std::map<std::string, int> killsIn;

  // A run without kills: every command answered, the wheel's start found, and the whole ledger
  // paid at the end.
  {
    FreshStore store(0);
    const std::string& dir = store.dir;
    writePreset(dir, s.preset);
    Driver d(dir, "");
    bool wheelSeen = false;
    size_t twentyFifth = s.spans[1].from;  // the 25th count-up's spin, until its pick opens
    for (auto& step : s.steps) {
      Json a = d.run(step.command);
      ASSERT_TRUE(a.flag("ok", false)) << step.command << " " << a.dump();
      if (step.command.rfind("tap ", 0) == 0) {
        EXPECT_TRUE(a.flag("taken", false)) << step.command;
      }
      Json m = d.run("state")["machine"];
      const size_t i = static_cast<size_t>(&step - s.steps.data());
      std::string& label = phaseAfter.emplace_back(m.str("spinPhase", "lobby"));
      if (m.flag("miniGameOpen", false)) label = "pick open";
      else if (m.flag("singleMultiplier", false)) label = "multiplier won";
      if (i >= twentyFifth && twentyFifth > 0 && label != "pick open") label = "25th count-up";
      else if (label == "pick open") twentyFifth = 0;
      if (!wheelSeen && m.str("wheelPhase", "idle") != "idle") {
        wheelSeen = true;
        step.owed.push_back(s.wheelPrize);  // drawn as the wheel starts, in this command
        s.spans.front().to = static_cast<size_t>(&step - s.steps.data());
      }
    }
    ASSERT_TRUE(wheelSeen);
    Json p = d.run("profile")["profile"];
    double owed = startBalance;
    for (auto& step : s.steps)
      for (double v : step.owed) owed += v;
    EXPECT_EQ(p.num("levelNumber", 0), 34) << "one level-up";
    EXPECT_EQ(p.num("balance", -1), owed + levelRewards(s.levelUpFrom, p.num("levelNumber", 1)));
    EXPECT_FALSE(p.has("creditsInPlay"));
    d.finish();
  }

  const char* killsEnv = std::getenv("SLOTS_CRASH_KILLS");
  const char* seedEnv = std::getenv("SLOTS_CRASH_SEED");
  const int kills = killsEnv ? std::atoi(killsEnv) : 40;
  std::mt19937_64 pick(seedEnv ? std::strtoull(seedEnv, nullptr, 10) : 20261224);
  int lost = 0, twice = 0, unreadable = 0, other = 0, inFlight = 0, bonusesLost = 0;
  int bonusKills = 0;
  for (int n = 1; n <= kills; ++n) {
    FreshStore store(n);
    const std::string& dir = store.dir;
    writePreset(dir, s.preset);
    const size_t at = std::uniform_int_distribution<size_t>(0, s.steps.size() - 1)(pick);
    const int delayUs = std::uniform_int_distribution<int>(0, 400)(pick);
    const bool spinTap = s.steps[at].command.find(".buttonCont.spinBtn") != std::string::npos;
    ++killsIn[spinTap ? "tap" : at > 0 ? phaseAfter[at - 1] : "lobby"];
    double certain = startBalance;
    {
      Driver d(dir, "");
      for (size_t i = 0; i < at; ++i) {
        d.run(s.steps[i].command);
        for (double v : s.steps[i].owed) certain += v;
      }
      d.send(s.steps[at].command);
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
      d.killNow();
    }
    // What the killed command may or may not have got to: its credits in order, none to all.
    std::vector<double> allowed{certain};
    for (double v : s.steps[at].owed) allowed.push_back(allowed.back() + v);

    inFlight += testing_support::readText(dir + "/myScoresObject.json").find("creditsInPlay") !=
                std::string::npos;
    Driver again(dir, "");
    Json p = again.run("profile")["profile"];
    again.finish();
    Driver third(dir, "");
    Json p2 = third.run("profile")["profile"];
    // A bonus held on both sides of the kill is shown again once the machine has opened.
    const Pending held =
        at > 0 && s.pendingAfter(at - 1) == s.pendingAfter(at) ? s.pendingAfter(at) : Pending::none;
    if (held != Pending::none) {
      ++bonusKills;
      third.run("advance 4500");
      Json m = third.run("state")["machine"];
      const bool shown = held == Pending::wheel  ? m.str("wheelPhase", "idle") != "idle"
                         : held == Pending::pick ? m.flag("miniGameOpen", false)
                                                 : m.flag("singleMultiplier", false);
      if (!shown) {
        ++bonusesLost;
        ADD_FAILURE() << "kill " << n << " at step " << at << " (" << s.steps[at].command
                      << "): the bonus it held is not shown again " << m.dump();
      }
    }
    third.finish();
    if (setAside(dir) || !p.has("balance")) {
      ++unreadable;
      ADD_FAILURE() << "kill " << n << " at step " << at << " (" << s.steps[at].command
                    << "): the store did not read";
      continue;
    }
    const double rewards = levelRewards(s.levelUpFrom, p.num("levelNumber", 1));
    const double balance = p.num("balance", -1) - rewards;
    const bool fits = std::find(allowed.begin(), allowed.end(), balance) != allowed.end();
    const bool stillInPlay = p.has("creditsInPlay");
    if (!fits || stillInPlay) {
      const double lo = *std::min_element(allowed.begin(), allowed.end());
      const double hi = *std::max_element(allowed.begin(), allowed.end());
      (balance < lo ? lost : balance > hi ? twice : other) += 1;
      ADD_FAILURE() << "kill " << n << " at step " << at << " (" << s.steps[at].command
                    << ") after " << delayUs << " us: balance " << p.num("balance", -1)
                    << " less level rewards " << rewards << " is " << balance << ", owed "
                    << allowed.front() << " to " << allowed.back()
                    << (stillInPlay ? "; credits still in play after start-up" : "");
    } else if (p2.num("balance", -1) != p.num("balance", -1)) {
      ++twice;
      ADD_FAILURE() << "kill " << n << ": a second start-up changed the balance to "
                    << p2.num("balance", -1);
    }
  }
  std::printf(
      "crash test: %d kills, %d credits lost, %d credited twice, %d unreadable stores, %d other "
      "mismatches, %d bonuses lost of %d kills that held one; %d start-ups found credits in "
      "flight\n",
      kills, lost, twice, unreadable, other, bonusesLost, bonusKills, inFlight);
  std::string phases = "kills by phase:";
  for (const auto& [phase, count] : killsIn)
    phases += " " + phase + " " + std::to_string(count) + ",";
  std::printf("%s\n", phases.c_str());
}

namespace {

// --- a kill at a known moment of each phase, against the same play without it ---

// Scripts of a machine at bet 3, by the player's steps.
struct Play {
  explicit Play(MachineId on) : id(on), m(rules::machineName(on)) {}
  MachineId id;
  std::string m;
  std::vector<std::string> lines;

  Play& open() {
    const int icon = id == MachineId::gameTwelve ? 12 : id == MachineId::gameEleven ? 11 : 9;
    lines.push_back("advance 4000");
    lines.push_back("tap lobby.iconHolder.game" + std::to_string(icon));
    return *this;
  }
  Play& spin(Stops kind, std::vector<double> extra = {}) {
    auto values = testing_support::spinOnto(id, stopsOf(id, kind));
    values.insert(values.end(), extra.begin(), extra.end());
    lines.push_back(randomLine(values));
    lines.push_back("tap " + m + ".buttonCont.spinBtn");
    return *this;
  }
  Play& wait(double ms) {
    lines.push_back("advance " + platform::formatJsonNumber(ms));
    return *this;
  }
  Play& tap(const std::string& path) {
    lines.push_back("tap " + m + "." + path);
    return *this;
  }
  Play& random(double v) {
    lines.push_back(randomLine({v}));
    return *this;
  }
  // Ended count-ups of the run, by losing spins.
  Play& losses(int n) {
    for (int i = 0; i < n; ++i) spin(Stops::loss).wait(2500);
    return *this;
  }
  // The pick's first box draws 8x; its confirmation closed; a won spin then pays 8 times.
  Play& pickAndUse() {
    random(0.35).tap("miniGame.box1").tap("congratsPageMc.thankYou");
    return spin(Stops::win).wait(5000);
  }
  Play& line(const std::string& command) {
    lines.push_back(command);
    return *this;
  }
};

double sectorValue(int sector) { return (sector + 0.5) / 12; }

struct KillCase {
  const char* phase;
  Play before;   // played, then the driver is killed
  Play live;     // how live play goes on
  Play resumed;  // how play goes on after the start-up
};

// NOLINTNEXTLINE(readability-function-size): the table, one case a phase.
std::vector<KillCase> killCases() {
  const MachineId eight = MachineId::gameEight, twelve = MachineId::gameTwelve;
  auto p = [](MachineId id) { return Play(id); };
  std::vector<KillCase> cases;
  cases.push_back(
      {"tap", p(eight).open().spin(Stops::win), p(eight).wait(3000), p(eight).wait(4000)});
  cases.push_back({"reels", p(eight).open().spin(Stops::win).wait(1000), p(eight).wait(3000),
                   p(eight).wait(4000)});
  // The in-machine wheel owed, the reels still turning: the machine opens again and turns it.
  cases.push_back(
      {"wheel owed", p(eight).open().spin(Stops::wheel).wait(1000),
       p(eight).random(sectorValue(3)).wait(11000).tap("spinWheelPopUp.collectBtn").wait(3000),
       p(eight)
           .random(sectorValue(3))
           .wait(4000)
           .wait(11000)
           .tap("spinWheelPopUp.collectBtn")
           .wait(3000)});
  // The separate wheel waits for its press: shown again to be spun.
  cases.push_back({"wheel waiting", p(twelve).open().spin(Stops::wheel).wait(5000),
                   p(twelve)
                       .random(sectorValue(5))
                       .tap("spinWheel.spinWheelBtn")
                       .wait(8000)
                       .tap("spinWheelPopUp.collectBtn")
                       .wait(3000),
                   p(twelve)
                       .wait(4000)
                       .wait(1000)
                       .random(sectorValue(5))
                       .tap("spinWheel.spinWheelBtn")
                       .wait(8000)
                       .tap("spinWheelPopUp.collectBtn")
                       .wait(3000)});
  cases.push_back({"wheel drawn", p(eight).open().spin(Stops::wheel, {sectorValue(3)}).wait(4000),
                   p(eight).wait(9000).tap("spinWheelPopUp.collectBtn").wait(3000),
                   p(eight).wait(4000)});
  // The 25th count-up opens the pick.
  cases.push_back({"pick open", p(eight).open().losses(24).spin(Stops::win).wait(3000),
                   p(eight).pickAndUse(), p(eight).wait(4000).pickAndUse()});
  cases.push_back({"multiplier won",
                   p(eight)
                       .open()
                       .losses(24)
                       .spin(Stops::win)
                       .wait(3000)
                       .random(0.35)
                       .tap("miniGame.box1")
                       .tap("congratsPageMc.thankYou"),
                   p(eight).spin(Stops::win).wait(5000),
                   p(eight).wait(4000).spin(Stops::win).wait(5000)});
  // Killed in the reels of the 25th: its count-up opens the pick and earns no diamonds.
  cases.push_back({"25th count-up", p(eight).open().losses(24).spin(Stops::win).wait(500),
                   p(eight).wait(3000).pickAndUse(), p(eight).wait(4000).pickAndUse()});
  // A small win on gameTwelve: the free respin pays it again.
  cases.push_back({"crazy respin owed", p(twelve).open().spin(Stops::smallWin).wait(500),
                   p(twelve).wait(9000), p(twelve).wait(4000)});
  cases.push_back({"crazy respin", p(twelve).open().spin(Stops::smallWin).wait(3500),
                   p(twelve).wait(6000), p(twelve).wait(4000)});
  cases.push_back({"double-or-nothing stake",
                   p(eight).open().spin(Stops::win).wait(3000).tap("DONbtn"),
                   p(eight).line("key back").wait(4000), p(eight).wait(4000)});
  cases.push_back({"double-or-nothing payout",
                   p(eight)
                       .open()
                       .spin(Stops::win)
                       .wait(3000)
                       .tap("DONbtn")
                       .random(0.125)
                       .tap("DONGame.redBtn"),
                   p(eight).wait(4500), p(eight).wait(4000)});
  return cases;
}

struct Outcome {
  double balance = 0, diamond = 0, level = 0;
  bool inPlay = false;
};

Outcome outcomeOf(Driver& d) {
  Json p = d.run("profile")["profile"];
  return {p.num("balance", -1), p.num("diamond", -1), p.num("levelNumber", -1),
          p.has("creditsInPlay")};
}

// Runs the lines; every tap must be taken.
void play(Driver& d, const std::vector<std::string>& lines, const std::string& what) {
  for (const auto& line : lines) {
    Json a = d.run(line);
    EXPECT_TRUE(a.flag("ok", false)) << what << ": " << line << " " << a.dump();
    if (line.rfind("tap ", 0) == 0) { EXPECT_TRUE(a.flag("taken", false)) << what << ": " << line; }
  }
}

const char* killPreset =
    R"({"balance": 100000, "levelNumber": 33, "diamond": 0, "ratedStatus": "rated"})";

}  // namespace

TEST(CrashTest, AKillInEachPhaseEndsAsLivePlayEnds) {
  signal(SIGPIPE, SIG_IGN);
  int n = 10000;
  for (const auto& c : killCases()) {
    SCOPED_TRACE(c.phase);
    Outcome live, recovered;
    {
      FreshStore store(++n);
      writePreset(store.dir, killPreset);
      Driver d(store.dir, "");
      play(d, c.before.lines, c.phase);
      play(d, c.live.lines, std::string(c.phase) + " live");
      live = outcomeOf(d);
      d.finish();
    }
    {
      FreshStore store(++n);
      writePreset(store.dir, killPreset);
      {
        Driver d(store.dir, "");
        play(d, c.before.lines, c.phase);
        d.killNow();
      }
      Driver again(store.dir, "");
      play(again, c.resumed.lines, std::string(c.phase) + " resumed");
      recovered = outcomeOf(again);
      again.finish();
    }
    EXPECT_EQ(recovered.balance, live.balance);
    EXPECT_EQ(recovered.diamond, live.diamond);
    EXPECT_EQ(recovered.level, live.level);
    EXPECT_FALSE(live.inPlay);
    EXPECT_FALSE(recovered.inPlay);
  }
}
