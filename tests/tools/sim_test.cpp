// slots-sim as a designer runs it: its report's figures, the same whatever the thread count.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/json.h"

using platform::Json;

namespace {

// Runs the slots-sim program through the shell and checks its exit status, its JSON report and its
// HTML page. runSim builds the command, waits for it and hands back what it left behind in a
// SimRun. figures then turns a report into text without its machine-dependent keys, so two runs
// can be compared as strings. The last case builds its own command, because it reads the error
// output that runSim throws away.
struct SimRun {
  int status = -1;
  Json report;
  std::string html;
};

SimRun runSim(const std::string& args, const std::string& dirName) {
  // One folder per process: ctest runs the cases side by side, and other checkouts may too.
  const std::string dir = testing::TempDir() + dirName + "_" + std::to_string(getpid());
  const std::string cmd =
      std::string(SLOTS_SIM) + " " + args + " --out " + dir + " > /dev/null 2>&1";
  SimRun r;
  r.status = std::system(cmd.c_str());
  std::ifstream json(dir + "/report.json"), html(dir + "/report.html");
  std::stringstream js, hs;
  js << json.rdbuf();
  hs << html.rdbuf();
  // A missing or broken report leaves r.report as a default Json, so callers assert the status
  // before they read any figures.
  if (auto j = Json::parse(js.str())) r.report = *j;
  r.html = hs.str();
  return r;
}

// The report without what depends on the machine it ran on.
std::string figures(Json report) {
  // "threads" is dropped because the compared runs use 1 and 3; the other three are timings that
  // change from run to run. The report is passed by value, so the caller's copy keeps its keys.
  for (const char* k : {"threads", "seconds", "spins_per_second", "cpu_seconds"})
    report.object().erase(k);
  return report.dump();
}

}  // namespace

TEST(Sim, SameSeedSameFiguresWhateverTheThreads) {
  for (const char* policy : {"plain", "player"}) {
    SCOPED_TRACE(policy);
    const std::string args = std::string("--players 6 --spins 120 --seed 7 --policy ") + policy;
    const SimRun one = runSim(args + " --threads 1", std::string("sim1-") + policy);
    const SimRun three = runSim(args + " --threads 3", std::string("sim3-") + policy);
    ASSERT_EQ(one.status, 0);
    ASSERT_EQ(three.status, 0);
    EXPECT_EQ(figures(one.report), figures(three.report));
    // Without this third run, the equality above would also pass for a report that ignores the
    // seed.
    const SimRun other =
        runSim("--players 6 --spins 120 --seed 8 --threads 3 --policy " + std::string(policy),
               std::string("sim8-") + policy);
    EXPECT_NE(figures(other.report), figures(three.report)) << "the seed decides the games";
  }
}

TEST(Sim, ReportHoldsTheDocumentedKeysAndItsPlots) {
  const SimRun r =
      runSim("--players 4 --spins 200 --threads 2 --machine gameOne --bet 10", "sim-keys");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.report.num("players", 0), 4);
  EXPECT_EQ(r.report.num("threads", 0), 2);
  // The fallback is -1, not 0, so that a report without this key fails.
  EXPECT_EQ(r.report.num("ledger_violations", -1), 0);
  EXPECT_GT(r.report.num("spins_per_second", 0), 0);
  const Json& m = r.report["machines"]["gameOne"];
  // 4 players times 200 spins make 800; at a bet of 10 they stake 8000.
  EXPECT_EQ(m.num("spins", 0), 800);
  EXPECT_EQ(m.num("staked", 0), 8000) << "every spin at the bet asked for";
  ASSERT_EQ(m["ci95"].asArray().size(), 2u);
  EXPECT_LE(m["ci95"].asArray()[0].asNumber(), m.num("rtp_observed", -1));
  EXPECT_GE(m["ci95"].asArray()[1].asNumber(), m.num("rtp_observed", -1));
  EXPECT_GT(m.num("rtp_exact", 0), 0);
  EXPECT_EQ(r.report["machines"].asObject().size(), 1u) << "the plain policy plays one machine";
  // The largest fixed award, and each award the run missed, with its exact odds.
  const Json& top = m["largest_win"];
  EXPECT_GT(top.num("bets", 0), 0);
  // one_in is the reciprocal of chance: a chance of 0.001 goes with one in 1000.
  EXPECT_NEAR(top.num("one_in", 0) * top.num("chance", 0), 1, 1e-9);
  EXPECT_NEAR(top.num("expected", 0), top.num("chance", 0) * 800, 1e-9);
  EXPECT_GE(m.num("largest_spin_bets", 0), 1);
  ASSERT_GT(m["awards_not_hit"].asArray().size(), 0u) << "800 spins miss some of the rarest";
  for (const Json& a : m["awards_not_hit"].asArray()) {
    EXPECT_FALSE(a.str("award").empty());
    EXPECT_GT(a.num("chance", 0), 0) << a.dump();
  }
  EXPECT_EQ(r.report["balance_over_spins"].asArray().size(), 41u);
  EXPECT_NE(r.html.find("<svg"), std::string::npos);
  // The search is for the bare letters, so even the usual xmlns address on an inline svg would
  // fail it.
  EXPECT_EQ(r.html.find("http"), std::string::npos) << "the page fetches nothing";
}

TEST(Sim, RefusesABetOffTheLadderAndBadArguments) {
  // A bet of 7 gets past the option parser, which asks only for at least 1, so a later step must
  // refuse it. The 0 players and the unknown policy below already stop in the parser.
  EXPECT_NE(runSim("--players 1 --spins 5 --bet 7", "sim-bad-bet").status, 0);
  EXPECT_NE(runSim("--players 0 --spins 5", "sim-bad-players").status, 0);
  EXPECT_NE(runSim("--policy lucky", "sim-bad-policy").status, 0);
}

TEST(Sim, AnOutputFolderItCannotMakeEndsWithTheReasonAndStatus2) {
  // The folder would go under a plain file, so it cannot be made.
  const std::string base = testing::TempDir() + "sim-out-blocked_" + std::to_string(getpid());
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // command starts.
  std::ofstream(base) << "a file, not a folder\n";
  const std::string err = base + ".err";
  const std::string cmd = std::string(SLOTS_SIM) + " --players 1 --spins 5 --out " + base +
                          "/report > /dev/null 2> " + err;
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code, and WEXITSTATUS means something only
  // after a normal exit.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal, status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::ifstream in(err);
  std::stringstream message;
  message << in.rdbuf();
  // rfind from position 0 can match only at the very start, so nothing may be printed before the
  // prefix.
  EXPECT_EQ(message.str().rfind("slots-sim: ", 0), 0u) << message.str();
  EXPECT_NE(message.str().find(base), std::string::npos) << message.str();
  std::remove(base.c_str());
  std::remove(err.c_str());
}
