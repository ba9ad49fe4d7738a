/*
 * Tests a scripted game driver in two ways. The first tests start the slots-driver program through
 * the shell, feed it commands and parse the JSON lines it prints, which covers options, exit codes
 * and what a store folder keeps between runs. The later ones hold a game inside the test process
 * through GameHarness and send it the same kind of command lines, so they can also look at the
 * game's own state, such as its queue of random values. The runs of the program share one scratch
 * folder per process, while each in-process test builds its own game.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/json.h"
#include "support/game_harness.h"

using platform::Json;

namespace {
// A folder of this test process's own: the tests run in parallel, and so may other checkouts'.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    // mkdtemp replaces the six X's in place, so the template must be a writable string, and the
    // name it ends up with is the folder's path.
    std::string tmpl = testing::TempDir() + "slots-driver-test-XXXXXX";
    path = mkdtemp(tmpl.data());
  }
  // The one instance is a static, so this runs when the test process exits normally and takes
  // every script, store and error file below the folder with it.
  ~ScratchDir() { std::filesystem::remove_all(path); }
};
// The folder is made on the first call and shared by all tests in the process, so each test that
// needs a store picks a subfolder name of its own.
const std::string& scratchDir() {
  static ScratchDir dir;
  return dir.path;
}

// Runs slots-driver on a script and returns one parsed answer per line.
std::vector<Json> runDriver(const std::string& args, const std::string& script) {
  // Each call overwrites the same script file. That works because a call returns only after its
  // driver has ended, so two runs in one process never overlap.
  std::string path = scratchDir() + "/driver_script.txt";
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // driver is started and reads the file.
  std::ofstream(path) << script;
  // The command goes through a shell, so args may hold several options, and a value with spaces or
  // double quotes needs single quotes around it, as the --preset below has.
  std::string cmd = std::string(SLOTS_DRIVER) + " " + args + " --script " + path;
  FILE* p = popen(cmd.c_str(), "r");
  std::vector<Json> out;
  // fgets takes one line at a time, up to 65535 characters. A longer answer would arrive in
  // pieces, and the pieces would fail to parse.
  char buf[65536];
  while (p && fgets(buf, sizeof buf, p)) {
    auto j = Json::parse(buf);
    EXPECT_TRUE(j.has_value()) << buf;
    // An unparsable line is reported but not kept, which moves the later answers down by one
    // index. Callers therefore assert the size before they index.
    if (j) out.push_back(*j);
  }
  // pclose waits for the driver and gives its exit status. Zero is expected even for scripts with
  // refused commands: a refusal is an answer, not a failed run.
  if (p) { EXPECT_EQ(pclose(p), 0); }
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
  // The script has twelve commands; the comment line and the blank line give no answer, so a[i]
  // belongs to the i-th command counted from 0.
  ASSERT_EQ(a.size(), 12u);
  EXPECT_TRUE(a[0]["exists"].asBool());
  // Here and below, the argument given to asNumber or asBool is a value the check would reject, so
  // a fallback cannot pass for the real answer.
  EXPECT_EQ(a[0]["scaleX"].asNumber(-1), 0);  // the bar starts empty
  EXPECT_EQ(a[1]["nowMs"].asNumber(), 4000);
  EXPECT_EQ(a[2]["text"].asString(), "50,000");
  EXPECT_FALSE(a[2].has("frame"));
  EXPECT_EQ(a[3]["frame"].asNumber(), 2);  // a first launch has its hourly bonus ready
  EXPECT_TRUE(a[3]["visible"].asBool(false));
  EXPECT_TRUE(a[4]["ok"].asBool());
  EXPECT_FALSE(a[4]["exists"].asBool(true));
  // Asking about a missing object succeeds with exists false, as a[4] shows, but tapping one is an
  // error, like an unknown command and a negative advance.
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

TEST(Driver, BoundsReportTheTouchAreaThatTapsReach) {
  // The collect button is drawn 200 x 80 at (480, 0); its touch area reaches 20 beyond each side.
  auto a = runDriver(std::string("--assets ") + SLOTS_TEST_DATA + "/mini",
                     "advance 4000\n"
                     "bounds lobby.hourlyBonusMc.collectBtn\n"
                     "bounds lobby.iconHolder.game9\n"
                     "tapAt 462 98\n"
                     "tapAt 458 98\n");
  ASSERT_EQ(a.size(), 5u);
  // The comparison is on dumped text, so it depends on the key order h, w, x, y as well as on the
  // numbers.
  EXPECT_EQ(a[1]["design"].dump(), R"({"h":80,"w":200,"x":480,"y":0})");
  // 20 more on each side: x 480 - 20 = 460, y 0 - 20 = -20, width 200 + 40 = 240, height 80 + 40 =
  // 120. The area thus runs from x 460 to 700 and y -20 to 100, so the tap at (462, 98) is inside
  // and the one at (458, 98) is 2 units too far left.
  EXPECT_EQ(a[1]["touch"].dump(), R"({"h":120,"w":240,"x":460,"y":-20})");
  EXPECT_NEAR(a[1]["touchDevice"]["w"].asNumber(), 240 * 1920 / 1708.0, 1e-3)
      << "the height limits the scale";
  EXPECT_EQ(a[2]["touch"].dump(), a[2]["design"].dump()) << "without a touch area, what is drawn";
  EXPECT_EQ(a[3]["hit"].asString(), "lobby.hourlyBonusMc.collectBtn") << a[3].dump();
  EXPECT_NE(a[4]["hit"].asString(), "lobby.hourlyBonusMc.collectBtn") << a[4].dump();
}

TEST(Driver, StoreDirPresetAndNowCarryAcrossRuns) {
  std::string dir = scratchDir() + "/driver_store";
  // create_directory returns true only when it made the folder, so the first run is sure to start
  // from an empty store.
  ASSERT_TRUE(std::filesystem::create_directory(dir));
  std::string base = std::string("--assets ") + SLOTS_TEST_DATA + "/mini --store " + dir;
  auto first =
      runDriver(base +
                    " --preset '{\"balance\":\"abc\",\"levelNumber\":33,"
                    "\"lastPlayed\":{\"date\":\"2026-12-23T11:15:00\"}}' --now 2026-12-23T10:15:42",
                "profile\nnow\n");
  ASSERT_EQ(first.size(), 2u);
  // The preset balance is text, not a number, and the profile shows 50000, the same as the first
  // test gets with no preset.
  EXPECT_EQ(first[0]["profile"]["balance"].asNumber(), 50000);
  EXPECT_EQ(first[0]["profile"]["lastPlayed"].asString(), "2026-12-23T11:15:00");
  EXPECT_EQ(first[1]["wallClock"].asString(), "2026-12-23T10:15:42");
  // This run gets neither --preset nor --now, so the level 33 checked below can only have come
  // from the store folder.
  auto second = runDriver(base, "profile\n");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["profile"]["totalOpen"].asNumber(), 1);
  EXPECT_EQ(second[0]["profile"]["levelNumber"].asNumber(), 33);
}

TEST(Driver, ASecondDriverOnTheSameStoreIsRefusedAndAKilledOneLocksNobodyOut) {
  std::string dir = scratchDir() + "/locked_store";
  ASSERT_TRUE(std::filesystem::create_directory(dir));
  std::string base =
      std::string(SLOTS_DRIVER) + " --assets " + SLOTS_TEST_DATA + "/mini --store " + dir;
  // The first driver waits on its input, holding the folder; it names itself in the lock file.
  FILE* first = popen((base + " >/dev/null").c_str(), "w");
  ASSERT_TRUE(first);
  std::string holder;
  // Waits at most 1000 x 10 ms, about ten seconds, for the lock file to have content. Starting the
  // second driver earlier could let it take the folder first.
  for (int i = 0; i < 1000 && holder.empty(); ++i) {
    holder = testing_support::readText(dir + "/store.lock");
    if (holder.empty()) usleep(10000);
  }
  ASSERT_FALSE(holder.empty()) << "the first driver took the folder";
  // popen gives no process ID, so the one in the lock file serves both for the expected message
  // and for the kill.
  const pid_t pid = std::atoi(holder.c_str());

  const std::string err = scratchDir() + "/second.err";
  // std::system returns a wait status, from which WEXITSTATUS takes the exit code. Standard error
  // goes to a file so the whole message can be compared.
  int status = std::system((base + " </dev/null >/dev/null 2>" + err).c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(testing_support::readText(err),
            "slots-driver: the store folder " + dir + " is in use by another game (process " +
                std::to_string(pid) + "); close that one first or give this one another folder\n");

  // Killed, the first driver leaves its lock file behind, but not its lock.
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  // Waits for the killed run to be over before the next driver opens the store. The status is not
  // checked, since the process was killed.
  pclose(first);
  // runDriver puts the program's path in front itself, so the path is cut off here: what remains
  // starts at " --assets" and still names the same store.
  auto a = runDriver(base.substr(base.find(" --")), "profile\n");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0]["profile"]["balance"].asNumber(), 50000);
}

TEST(Driver, BadOptionsAreRefused) {
  std::string cmd = std::string(SLOTS_DRIVER) + " --device nonsense </dev/null >/dev/null 2>&1";
  EXPECT_NE(system(cmd.c_str()), 0);
}

// In-process: the same interpreter the tool and the browser use, on the full artwork.
namespace {
struct InMachine {
  testing_support::GameHarness g;
  InMachine() {
    // The order matters: the lobby has to be up before its icon can be tapped, and the second
    // advance gives the machine time to open.
    g.start();
    g.advance(4000);
    g.tap("lobby.iconHolder.game9");
    g.advance(3000);
    g.cmd("random 0.25");  // one value queued, so a refused line can be seen not to touch the queue
  }
  // Everything a refused command could have changed.
  std::string snapshot() {
    // These four commands must not change anything themselves, or two snapshots would differ
    // without a cause. A bare random reports the queue and adds nothing to it. log is not among
    // them, since reading it empties it.
    return g.cmd("state").dump() + g.cmd("profile").dump() + g.cmd("now").dump() +
           g.cmd("random").dump();
  }
};
}  // namespace

TEST(Driver, RefusesWhatItCannotDoAndChangesNothing) {
  struct Case {
    const char* line;
    const char* error;  // the answer's error text begins so
  };
  // Several cases sit right at a limit: 86400001 is one over the day's 24 x 3600 x 1000 ms, 1 is
  // the excluded end of [0, 1), and 9007199254740992 is exactly 2^53.
  const Case cases[] = {
      {"advance", "advance needs a number of milliseconds"},
      {"advance soon", "advance needs a number of milliseconds"},
      {"advance -5", "advance needs a number of milliseconds"},
      {"advance -0.001", "advance needs a number of milliseconds"},
      {"advance nan", "advance needs a number of milliseconds"},
      {"advance inf", "advance needs a number of milliseconds"},
      {"advance -inf", "advance needs a number of milliseconds"},
      {"advance 1e999",
       "advance needs a number of milliseconds"},  // out of range: read as infinity
      {"advance 86400001",
       "advance takes at most 86400000 ms (one virtual day) a command, not 86400001"},
      {"advance 1e12", "advance takes at most 86400000 ms"},
      {"random nan", "random takes values in [0, 1), not nan"},
      {"random 0.5 nan",
       "random takes values in [0, 1), not nan"},  // the good value is not queued either
      {"random 0.5 0.7 1", "random takes values in [0, 1), not 1"},
      {"random -0.1", "random takes values in [0, 1), not -0.1"},
      {"random inf", "random takes values in [0, 1), not inf"},
      {"random -inf 0.5", "random takes values in [0, 1), not -inf"},
      {"random 0.5 x", "random takes values in [0, 1), not x"},
      {"tapAt nan 400", "tapAt needs X Y in design units"},
      {"tapAt 400 inf", "tapAt needs X Y in design units"},
      {"down 1 nan", "down needs X Y in design units"},
      {"up 1", "up needs X Y in design units"},
      {"device 0 100", "device needs W H in device pixels"},
      {"device 100.5 100", "device needs W H in device pixels"},
      {"insets 1 2 3", "insets needs LEFT TOP RIGHT BOTTOM"},
      {"online maybe", "online takes: on, off"},
      {"wall -1", "wall needs the wall clock"},
      {"hold maybe", "hold takes: on, off"},
      {"answer 7 ok", "no post 7 is held"},
      {"answer x ok", "answer needs ID ok|failed"},
      {"answer 7 perhaps", "answer needs ID ok|failed"},
      {"registered", "registered needs the post's ID"},
      {"dealt 1 -4", "dealt takes whole numbers below 2^53, not -4"},
      {"dealt 1 9007199254740992", "dealt takes whole numbers below 2^53"},
      {"dealt 1 0.5", "dealt takes whole numbers below 2^53"},
      {"dealt 99 5", "no deal 99 is asked for"},
      {"undealt 3", "undealt: the device drew this play itself"},
      {"run 1080 1920 0 0 0 0 0 online", "run starts a game on a device"},
      {"frobnicate", "unknown command frobnicate ("},
  };
  InMachine m;
  const std::string before = m.snapshot();
  // Makes sure the queued value shows in the snapshot; without it, a refused random line that
  // altered the queue could go unnoticed.
  ASSERT_NE(before.find("\"queued\":1"), std::string::npos) << before;
  for (const Case& c : cases) {
    Json a = m.g.cmd(c.line);
    EXPECT_FALSE(a["ok"].asBool(true)) << c.line;
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with c.error. The rest, such as the command list after "(", is free to change.
    EXPECT_EQ(a["error"].asString().rfind(c.error, 0), 0u) << c.line << ": " << a.dump();
    // One game serves all the cases, and each is compared with the snapshot from before the first,
    // so a change that lasts is reported from the line that caused it onwards.
    EXPECT_EQ(m.snapshot(), before) << c.line;
  }
}

TEST(Driver, TakesTheEdgesOfWhatItAccepts) {
  InMachine m;
  const double t0 = m.g.cmd("now")["nowMs"].asNumber();
  Json day = m.g.cmd("advance 86400000");
  EXPECT_TRUE(day["ok"].asBool()) << day.dump();
  EXPECT_DOUBLE_EQ(day["nowMs"].asNumber(), t0 + 86400000);
  // Zero is the lower edge: accepted, and the clock stays where the full day left it.
  EXPECT_DOUBLE_EQ(m.g.cmd("advance 0")["nowMs"].asNumber(), t0 + 86400000);
  // The queue holds the value queued before and both of these, in order.
  Json q = m.g.cmd("random 0 0.9999999999999999");
  EXPECT_TRUE(q["ok"].asBool()) << q.dump();
  // One value from InMachine plus these two makes three, which also shows that the day advanced
  // above drew nothing from the queue.
  EXPECT_EQ(q["queued"].asNumber(), 3);
  EXPECT_EQ(m.g.rt->random.next(), 0.25);
  EXPECT_EQ(m.g.rt->random.next(), 0);
  // The largest double below 1 must come out exactly, not rounded up to the excluded 1.
  EXPECT_EQ(m.g.rt->random.next(), 0.9999999999999999);
}

TEST(Driver, TheUnknownCommandAnswerListsEveryCommand) {
  InMachine m;
  const std::string e = m.g.cmd("frobnicate")["error"].asString();
  const size_t open = e.find('('), close = e.rfind(')');
  ASSERT_NE(open, std::string::npos) << e;
  std::string list = e.substr(open + 1, close - open - 1);
  size_t named = 0;
  // For a list "a, b" of size 4, at goes 0, 3, 6: the last name finds no further comma, takes the
  // list's end instead, and 6 ends the loop with named at 2.
  for (size_t at = 0; at <= list.size(); ++named) {
    size_t comma = list.find(", ", at);
    if (comma == std::string::npos) comma = list.size();
    const std::string name = list.substr(at, comma - at);
    // Each name listed is a command: whatever it answers, it is not "unknown command".
    EXPECT_EQ(m.g.cmd(name)["error"].asString().rfind("unknown command", 0), std::string::npos)
        << name;
    at = comma + 2;
  }
  EXPECT_GE(named, 16u) << e;  // every command the README documents
}

TEST(Driver, AStoredDateOutOfRangeShowsAsInvalid) {
  testing_support::GameHarness g;
  g.preset("{}");
  g.start();
  // Written after start-up, whose repair would remove it.
  g.rt->store(shell::PlayerProfile::storeName).setDate("lastPlayed", 1e300);
  EXPECT_EQ(g.profile()["lastPlayed"].asString(), "Invalid Date");
}

// A script reads each answer as text written straight out, a caller in process as a tree: two
// games played alike (one after the other: a game is its thread's) give the same document either
// way, command by command.
TEST(Driver, AnAnswerAsTextIsTheSameDocumentAsTheTree) {
  // The lines run in order on one game, so later answers depend on earlier commands. Refused,
  // unknown and blank lines are included, and each line adds exactly one entry, which keeps texts,
  // trees and lines aligned by index.
  const std::vector<std::string> lines = {"tap gameEight.buttonCont.spinBtn",
                                          "tap gameEight.buttonCont.spinBtn",
                                          "advance 700",
                                          "get gameEight.buttonCont.spinBtn",
                                          "get gameEight.nothing",
                                          "bounds gameEight.spinWheel",
                                          "tap gameEight.spinWheel.spinWheelBtn",
                                          "tapAt 480 900",
                                          "advance 2500",
                                          "state",
                                          "profile",
                                          "now",
                                          "random 0.5",
                                          "log",
                                          "key back",
                                          "quickspin on",
                                          "advance -1",
                                          "dialog OK",
                                          "frobnicate \"quoted\"",
                                          "  "};
  std::vector<std::string> texts, trees;
  {
    InMachine m;
    for (const auto& line : lines) texts.push_back(m.g.driver->execute(line));
  }
  {
    InMachine m;
    for (const auto& line : lines) trees.push_back(m.g.driver->run(line).dump());
  }
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(texts[i], trees[i]) << lines[i];
}
