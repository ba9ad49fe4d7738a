#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/json.h"

using platform::Json;

namespace {
// Runs slots-driver on a script and returns one parsed answer per line.
std::vector<Json> runDriver(const std::string& args, const std::string& script) {
  // One file per process: ctest runs the cases of this file side by side.
  std::string path = testing::TempDir() + "driver_script_" + std::to_string(getpid()) + ".txt";
  std::ofstream(path) << script;
  std::string cmd = std::string(SLOTS_DRIVER) + " " + args + " --script " + path;
  FILE* p = popen(cmd.c_str(), "r");
  std::vector<Json> out;
  char buf[65536];
  while (p && fgets(buf, sizeof buf, p)) {
    auto j = Json::parse(buf);
    EXPECT_TRUE(j.has_value()) << buf;
    if (j) out.push_back(*j);
  }
  if (p) EXPECT_EQ(pclose(p), 0);
  return out;
}
}  // namespace

TEST(Driver, AnswersEachCommandWithOneJsonLineOnASmallArtwork) {
  auto a = runDriver(std::string("--assets ") + SLOTS_TEST_DATA + "/mini --seed 3",
                     "# comments and blank lines are skipped\n\n"
                     "get splashScreen.loadingBar\n"
                     "advance 4000\n"
                     "get lobby.totalCredits\n"
                     "get lobby.hourlyBonusMc\n"
                     "get lobby.nothing\n"
                     "tap lobby.nothing\n"
                     "frobnicate\n"
                     "advance -5\n"
                     "state\n"
                     "profile\n"
                     "log\n"
                     "log\n");
  ASSERT_EQ(a.size(), 12u);
  EXPECT_TRUE(a[0]["exists"].asBool());
  EXPECT_EQ(a[0]["scaleX"].asNumber(-1), 0);  // the bar starts empty
  EXPECT_EQ(a[1]["nowMs"].asNumber(), 4000);
  EXPECT_EQ(a[2]["text"].asString(), "50,000");
  EXPECT_FALSE(a[2].has("frame"));
  EXPECT_EQ(a[3]["frame"].asNumber(), 2);  // a first launch has its hourly bonus ready
  EXPECT_TRUE(a[3]["visible"].asBool(false));
  EXPECT_TRUE(a[4]["ok"].asBool());
  EXPECT_FALSE(a[4]["exists"].asBool(true));
  for (int i : {5, 6, 7}) {
    EXPECT_FALSE(a[i]["ok"].asBool(true)) << a[i].dump();
    EXPECT_FALSE(a[i]["error"].asString().empty());
  }
  EXPECT_EQ(a[8]["shell"]["whatsOpen"].asString(), "lobby");
  EXPECT_TRUE(a[8]["machine"].isObject());
  EXPECT_EQ(a[9]["profile"]["balance"].asNumber(), 50000);
  EXPECT_FALSE(a[9]["profile"].has("lastPlayed"));
  EXPECT_FALSE(a[10]["log"].asArray().empty());
  EXPECT_TRUE(a[11]["log"].asArray().empty());  // drained by the first
}

TEST(Driver, StoreDirPresetAndNowCarryAcrossRuns) {
  std::string dir = testing::TempDir() + "driver_store_" + std::to_string(getpid());
  std::remove((dir + "/myScoresObject.json").c_str());
  std::string mk = "mkdir -p " + dir;
  ASSERT_EQ(system(mk.c_str()), 0);
  std::string base = std::string("--assets ") + SLOTS_TEST_DATA + "/mini --store " + dir;
  auto first = runDriver(base + " --preset '{\"balance\":\"abc\",\"levelNumber\":33,"
                                "\"lastPlayed\":{\"date\":\"2026-12-23T11:15:00\"}}' --now 2026-12-23T10:15:42",
                         "profile\nnow\n");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0]["profile"]["balance"].asNumber(), 50000);
  EXPECT_EQ(first[0]["profile"]["lastPlayed"].asString(), "2026-12-23T11:15:00");
  EXPECT_EQ(first[1]["wallClock"].asString(), "2026-12-23T10:15:42");
  auto second = runDriver(base, "profile\n");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["profile"]["totalOpen"].asNumber(), 1);
  EXPECT_EQ(second[0]["profile"]["levelNumber"].asNumber(), 33);
}

TEST(Driver, BadOptionsAreRefused) {
  std::string cmd = std::string(SLOTS_DRIVER) + " --device nonsense </dev/null >/dev/null 2>&1";
  EXPECT_NE(system(cmd.c_str()), 0);
}
