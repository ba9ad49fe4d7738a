// End-to-end runs of the slots-math binary: output formats and refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "rules/machine_rules.h"

namespace {

// Runs the slots-math binary as a separate process and checks what it prints and how it exits.
// run() starts a command through the shell and collects its output and exit code, and lines() and
// fields() cut that text into rows and tab-separated columns. The tests then compare the pay,
// table, draw and rtp commands with fixed text or with the rules library linked into the test.
struct ToolRun {
  // The exit code, or -1 if the pipe could not be opened or the process did not exit normally.
  int status;
  std::string out;
};

ToolRun run(const std::string& args, bool quietStderr = true) {
  // args reaches the shell unquoted, so its spaces separate the arguments. Error output is dropped
  // unless the caller wants it mixed into out.
  const std::string cmd =
      std::string(SLOTS_MATH) + " " + args + (quietStderr ? " 2>/dev/null" : " 2>&1");
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, ""};
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // The output has been read to its end by now, so the tool is not cut off while still writing.
  const int raw = pclose(p);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// An empty field at the end of a line is dropped, so a row ending in a tab comes out one short and
// fails the size checks.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
  return out;
}

TEST(SlotsMath, Pay) {
  struct C {
    std::string args, out;
  };
  for (const C& c : std::vector<C>{{"pay gameEight 0 0 1", "225\tbig\n"},
                                   {"pay gameEight 0 3 3", "45\tsmall\n"},
                                   {"pay gameEight 1.5 1.5 1.5", "0\tsmall\n"},
                                   {"pay gameFour 3 3 3", "50\tsmall\n"},
                                   {"pay gameThree 3 3 3", "50\tbig\n"},
                                   {"pay gameTwelve 0 0 0", "100\tnone\n"},
                                   {"pay gameEleven 0 1 6", "900\tnone\n"}}) {
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.status, 0) << c.args;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
}

TEST(SlotsMath, TableListsEveryCombinationReelOneSlowest) {
  const ToolRun r = run("table gameTen");
  ASSERT_EQ(r.status, 0);
  const auto l = lines(r.out);
  // One header and 1331 rows: 0 to 5 in half steps gives 11 values per reel.
  ASSERT_EQ(l.size(), 1u + 11 * 11 * 11);
  EXPECT_EQ(l[0], "r1\tr2\tr3\tmultiple\tsize");
  EXPECT_EQ(l[1], "0\t0\t0\t75\tbig");
  // Rows start at l[1], so reel 2 first moves 11 rows later at l[12] and reel 1 after 121 rows at
  // l[122].
  EXPECT_EQ(fields(l[2])[2], "0.5");
  EXPECT_EQ(fields(l[12])[1], "0.5");
  EXPECT_EQ(fields(l[122])[0], "0.5");
  EXPECT_EQ(l.back().substr(0, 6), "5\t5\t5\t");
  // Every line agrees with evaluate().
  for (size_t i = 1; i < l.size(); ++i) {
    const auto f = fields(l[i]);
    ASSERT_EQ(f.size(), 5u) << l[i];
    const auto p = rules::evaluate(rules::MachineId::gameTen, std::stod(f[0]), std::stod(f[1]),
                                   std::stod(f[2]));
    ASSERT_EQ(f[3], std::to_string(p.multiple)) << l[i];
    ASSERT_EQ(f[4], p.big ? "big" : "small") << l[i];
  }
}

TEST(SlotsMath, DrawChancesAddUpToOnePerReel) {
  for (const char* m : {"gameOne", "gameFour", "gameEight"}) {
    const ToolRun r = run(std::string("draw ") + m);
    ASSERT_EQ(r.status, 0);
    const auto l = lines(r.out);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l[0], "reel\tvalue\tprobability");
    std::map<std::string, double> sum;
    for (size_t i = 1; i < l.size(); ++i) {
      const auto f = fields(l[i]);
      ASSERT_EQ(f.size(), 3u) << l[i];
      // The output has rows for reels 1 and 3 only.
      ASSERT_TRUE(f[0] == "1" || f[0] == "3") << l[i];
      sum[f[0]] += std::stod(f[2]);
    }
    // A reel without rows fails too, because operator[] then gives a sum of 0.
    EXPECT_NEAR(sum["1"], 1, 1e-12) << m;
    EXPECT_NEAR(sum["3"], 1, 1e-12) << m;
  }
}

TEST(SlotsMath, RtpAllIsOneJsonLinePerMachine) {
  const ToolRun r = run("rtp all");
  ASSERT_EQ(r.status, 0);
  const auto l = lines(r.out);
  ASSERT_EQ(l.size(), 12u);
  for (size_t i = 0; i < l.size(); ++i) {
    EXPECT_EQ(l[i].front(), '{');
    EXPECT_EQ(l[i].back(), '}');
    EXPECT_NE(
        l[i].find("\"machine\":\"" + std::string(rules::machineName(rules::allMachines[i])) + "\""),
        std::string::npos)
        << l[i];
    for (const char* key : {"rtp_base", "hit_frequency", "wheel_chance", "rtp_wheel", "rtp_total",
                            "max_multiple", "volatility"})
      EXPECT_NE(l[i].find(std::string("\"") + key + "\":"), std::string::npos)
          << key << " in " << l[i];
  }
  // Index 7 is gameEight. The comma keeps a longer number such as 2250 from matching.
  EXPECT_NE(l[7].find("\"max_multiple\":225,"), std::string::npos) << l[7];
  EXPECT_EQ(run("rtp gameEight").out, l[7] + "\n");
}

TEST(SlotsMath, BadArgumentsExitWithTwo) {
  // 7.5 lies past gameEight's highest stop and 0.25 between half steps. -1 is refused here,
  // although evaluate() accepts it on reel 3.
  for (const char* args : {"", "pay", "pay gameEight 0 0", "pay gameEight 0 0 1 2",
                           "pay gameX 0 0 0", "pay gameEight 0 0 7.5", "pay gameEight 0 0 0.25",
                           "pay gameEight 0 0 x", "pay gameEight -1 0 0", "table",
                           "table gameEight extra", "rtp", "rtp every", "spin gameEight"}) {
    // Error output is kept, because the message is searched for in out.
    const ToolRun r = run(args, false);
    EXPECT_EQ(r.status, 2) << "'" << args << "'";
    EXPECT_NE(r.out.find("slots-math: "), std::string::npos) << "'" << args << "' said: " << r.out;
  }
}

}  // namespace
