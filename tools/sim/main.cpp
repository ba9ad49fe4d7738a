// slots-sim: many virtual players, each a whole headless game, on every core; a report of what
// the machines returned against the exact figures, the players' ledgers, levels and balances.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "report.h"
#include "virtual_player.h"

#ifndef SLOTS_DEFAULT_ASSETS
#define SLOTS_DEFAULT_ASSETS "assets"
#endif

namespace {

void usage() {
  std::fprintf(
      stderr,
      "usage: slots-sim --players N --spins M [--threads T] [--seed S] [--policy plain|player]\n"
      "                 [--machine ID] [--bet B] [--out DIR] [--assets DIR] [--progress]\n"
      "       slots-sim --monkey [--players N] [--minutes M] [--threads T] [--seed S] [--out "
      "DIR]\n");
}

[[noreturn]] void die(const std::string& msg) {
  std::fprintf(stderr, "slots-sim: %s\n", msg.c_str());
  usage();
  std::exit(2);
}

long number(const std::string& option, const std::string& v, long min) {
  char* end = nullptr;
  const long n = std::strtol(v.c_str(), &end, 10);
  if (v.empty() || *end || n < min)
    die(option + " needs a whole number of at least " + std::to_string(min));
  return n;
}

sim::SimOptions parse(int argc, char** argv) {
  sim::SimOptions o;
  o.assets = SLOTS_DEFAULT_ASSETS;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) die(a + " needs a value");
      return argv[++i];
    };
    if (a == "--players") o.players = static_cast<int>(number(a, value(), 1));
    else if (a == "--spins") o.spins = number(a, value(), 1);
    else if (a == "--threads") o.threads = static_cast<int>(number(a, value(), 1));
    else if (a == "--seed") o.seed = static_cast<uint64_t>(number(a, value(), 0));
    else if (a == "--policy") {
      std::string p = value();
      if (p == "plain") o.policy = sim::Policy::plain;
      else if (p == "player") o.policy = sim::Policy::player;
      else die("--policy takes plain or player");
    } else if (a == "--machine") {
      auto id = rules::machineFromName(value());
      if (!id) die("--machine takes gameOne ... gameTwelve");
      o.machine = *id;
    } else if (a == "--bet") o.bet = static_cast<double>(number(a, value(), 1));
    else if (a == "--out") o.out = value();
    else if (a == "--assets") o.assets = value();
    else if (a == "--monkey") o.monkey = true;
    else if (a == "--minutes") o.minutes = static_cast<double>(number(a, value(), 1));
    else if (a == "--progress") o.progress = true;
    else if (a == "--help" || a == "-h") {
      usage();
      std::exit(0);
    } else die("unknown option " + a);
  }
  return o;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die("cannot read " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void drawProgress(double done, double total) {
  const int width = 40;
  const int filled = total > 0 ? static_cast<int>(width * std::min(1.0, done / total)) : 0;
  std::fprintf(stderr, "\r[%s%s] %3.0f %%", std::string(static_cast<size_t>(filled), '#').c_str(),
               std::string(static_cast<size_t>(width - filled), '.').c_str(),
               total > 0 ? 100 * done / total : 0);
}

// Writes the report into the output folder and sums it up on the standard output; the exit
// status: 1 when the ledger was broken or a player failed, else 0.
int writeReport(const sim::SimOptions& o, const std::vector<sim::PlayerResult>& results,
                const sim::RunFacts& facts) {
  const platform::Json report = sim::buildReport(o, results, facts);
  std::filesystem::create_directories(o.out);
  std::ofstream(o.out + "/report.json") << report.dump() << "\n";
  std::ofstream(o.out + "/report.html") << sim::reportHtml(report);

  const double failures = static_cast<double>(report["failures"].asArray().size());
  std::printf(
      "%s: %d players, %.0f spins in %.2f s (%.0f spins/s, %d threads); ledger violations %d; "
      "failures %.0f\n",
      report.str("mode").c_str(), o.players, report.num("spins", 0), facts.seconds,
      report.num("spins_per_second", 0), facts.threads,
      static_cast<int>(report.num("ledger_violations", 0)), failures);
  for (const auto& f : report["failures"].asArray()) std::printf("  %s\n", f.asString().c_str());
  return report.num("ledger_violations", 0) > 0 || failures > 0 ? 1 : 0;
}

// The run: the games on their threads, then the report written to the output folder.
int run(int argc, char** argv) {
  const sim::SimOptions o = parse(argc, argv);
  const std::string library = readFile(o.assets + "/library.json");
  const int threads =
      std::max(1, std::min(o.players, o.threads > 0
                                          ? o.threads
                                          : static_cast<int>(std::thread::hardware_concurrency())));
  std::vector<sim::PlayerResult> results(static_cast<size_t>(o.players));
  std::atomic<int> next{0};
  std::atomic<long> spinsDone{0};
  std::atomic<int> playersDone{0};
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpuStart = std::clock();
  // Players are handed out in turn; each writes only its own slot, and the report sums them in
  // player order.
  // Each thread notes when it ran out of players: the run's time ends with the last of them, not
  // with the progress loop's next look.
  std::vector<std::chrono::steady_clock::time_point> finished(static_cast<size_t>(threads), start);
  auto work = [&](int thread) {
    for (int i; (i = next.fetch_add(1)) < o.players;) {
      try {
        results[static_cast<size_t>(i)] =
            o.monkey ? sim::monkeyGame(o, i, library) : sim::playGame(o, i, library, spinsDone);
      } catch (const std::exception& e) {
        results[static_cast<size_t>(i)].seed = sim::playerSeed(o.seed, i);
        results[static_cast<size_t>(i)].failures.push_back(
            "player seed " + std::to_string(sim::playerSeed(o.seed, i)) +
            ": exception: " + e.what());
      }
      playersDone.fetch_add(1);
    }
    finished[static_cast<size_t>(thread)] = std::chrono::steady_clock::now();
  };
  tzset();  // the time zone read once, before the games read the local time on their threads
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(threads));
  for (int t = 0; t < threads; ++t) pool.emplace_back(work, t);
  const bool progress = o.progress || isatty(2);
  const double total =
      o.monkey ? o.players : static_cast<double>(o.players) * static_cast<double>(o.spins);
  while (playersDone.load() < o.players) {
    std::this_thread::sleep_for(std::chrono::milliseconds(progress ? 200 : 20));
    if (progress)
      drawProgress(o.monkey ? playersDone.load() : static_cast<double>(spinsDone.load()), total);
  }
  for (auto& t : pool) t.join();
  if (progress) {
    drawProgress(total, total);
    std::fprintf(stderr, "\n");
  }
  sim::RunFacts facts;
  facts.threads = threads;
  facts.cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  facts.seconds =
      std::chrono::duration<double>(*std::max_element(finished.begin(), finished.end()) - start)
          .count();
  return writeReport(o, results, facts);
}

}  // namespace

int main(int argc, char** argv) {
  // A run that cannot go on (an output folder it cannot make, say) ends with the reason and
  // status 2, as a wrong option does.
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "slots-sim: %s\n", e.what());
  } catch (...) { std::fprintf(stderr, "slots-sim: stopped by an unknown error\n"); }
  return 2;
}
