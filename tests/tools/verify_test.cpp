// slots-verify's replay: honest play replays to its balance; an edited journal, an edited
// balance, deals out of order, a clock run ahead and a forced value do not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/format.h"
#include "verify/recorded_play.h"
#include "verify/replay.h"

namespace {

using verify::Job;
using verify::RecordedPlay;

// Plays games through RecordedPlay, turns each into a Job and checks the verdict that
// verify::replay gives on it. The artwork library is read once, on first use, and shared by the
// cases. lines, joined and edited take a journal apart by line, so that a case can alter one
// command or cut off a part already sent. The last case sends jobs as text through the
// slots-verify program instead of calling replay directly.
const platform::ArtworkLibrary& library() {
  static const platform::ArtworkLibrary lib = [] {
    std::ifstream in(std::string(SLOTS_ASSETS) + "/library.json");
    std::stringstream text;
    text << in.rdbuf();
    platform::ArtworkLibrary l;
    l.load(text.str());
    return l;
  }();
  return lib;
}

// Milliseconds since the epoch, at 10:15:42 UTC on that day.
constexpr double wall = 1798020942000;  // 2026-12-23

// A final newline gives no extra empty line: "a\nb\n" becomes two entries.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Takes the lines from `from` up to but not including `to`, and puts no newline after the last
// one.
std::string joined(const std::vector<std::string>& ls, size_t from = 0, size_t to = SIZE_MAX) {
  std::string out;
  for (size_t i = from; i < ls.size() && i < to; ++i) out += (out.empty() ? "" : "\n") + ls[i];
  return out;
}

// The journal with line `n` of those starting with `prefix` changed by `edit`.
std::string edited(const std::string& journal, const std::string& prefix, int n,
                   const std::function<std::string(const std::string&)>& edit) {
  auto ls = lines(journal);
  // n counts from 0 and drops by one at each matching line, so 2 picks the third match. After that
  // it is negative, and no second line is edited. With too few matches the journal comes back
  // unchanged.
  for (auto& l : ls)
    if (l.rfind(prefix, 0) == 0 && n-- == 0) l = edit(l);
  return joined(ls);
}

}  // namespace

TEST(Verify, HonestPlayIsVerifiedAndEveryTamperingIsNot) {
  RecordedPlay play(library(), 11, wall);
  play.playSpins(40);
  const Job honest = play.job();
  // The cases below index deals up to 6 and change the last one, so a short list must stop the
  // test here.
  ASSERT_GE(honest.deals.size(), 40u);
  struct Case {
    const char* what;
    std::function<void(Job&)> tamper;
    const char* reason;  // a part of the reason
  };
  const Case cases[] = {
      {"honest play", nullptr, ""},
      {"a spin's tap moved off the button",
       [](Job& j) {
         // The tenth such tap is replaced outright, so a spin is lost and the deals no longer fit
         // the journal.
         j.journal =
             edited(j.journal, "tapAt 773", 9, [](const std::string&) { return "tapAt 5 5"; });
       },
       "deal"},
      {"a higher balance posted", [](Job& j) { j.balance += 1; }, "the post says"},
      {"a higher level posted", [](Job& j) { j.level += 1; }, "the post says"},
      {"two deals swapped", [](Job& j) { std::swap(j.deals[3], j.deals[4]); },
       "the server's next deal is 5"},
      {"a deal for another bet",
       [](Job& j) { j.deals[6].commitment = "machine=gameEight bet=50000"; }, "was dealt for"},
      {"the clock run ahead of the server's",
       [](Job& j) {
         // The first deal keeps its time as the anchor and the others follow 10 ms apart, so the
         // fortieth lands only 390 ms after it, far less time than the journal's spins take.
         for (size_t i = 1; i < j.deals.size(); ++i)
           j.deals[i].atMs = j.deals[0].atMs + 10 * double(i);
       },
       "ahead of the server's"},
      {"the wall clock set an hour ahead",
       [](Job& j) {
         // The new line goes in front of the third tap, which stays; 3600000 ms is one hour.
         j.journal = edited(j.journal, "tapAt 773", 2, [](const std::string& l) {
           return "wall " + platform::formatPlain(wall + 3600000) + "\n" + l;
         });
       },
       "wall clock is"},
      {"a forced value",
       [](Job& j) {
         // The tap itself is kept, so the replay has only the added line to object to.
         j.journal = edited(j.journal, "tapAt 773", 5,
                            [](const std::string& l) { return "random 0.5 0.99\n" + l; });
       },
       "random is no input"},
      {"a deal never played",
       [](Job& j) {
         // The copy takes the next sequence number, so the order is right and the only thing wrong
         // is that no spin uses it.
         auto extra = j.deals.back();
         extra.seq += 1;
         j.deals.push_back(extra);
       },
       "never played"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case changes its own copy, so no tampering carries over to the next.
    Job job = honest;
    if (c.tamper) c.tamper(job);
    const auto v = verify::replay(job, library());
    EXPECT_EQ(v.verified, c.tamper == nullptr)
        << v.reason << " at line " << v.line.value_or(0) << ": " << v.command;
    EXPECT_NE(v.reason.find(c.reason), std::string::npos) << v.reason;
    if (c.tamper == nullptr) { EXPECT_EQ(v.balance, play.balance()); }
  }
}

TEST(Verify, AJobGoesOnFromTheStateOfTheOneBeforeAcrossARestart) {
  RecordedPlay play(library(), 23, wall);
  play.playSpins(15);
  const Job first = play.job();
  play.restart();
  play.playSpins(15);
  Job second = play.job();
  // The second post carries what the server did not have yet.
  const auto all = lines(second.journal);
  // The second job holds the whole play from the start, so the line count of the first marks where
  // the new part of the journal begins. The deals are cut in the same way below.
  const size_t had = lines(first.journal).size();
  ASSERT_GT(all.size(), had);
  second.journal = joined(all, had);
  second.deals.erase(second.deals.begin(),
                     second.deals.begin() + static_cast<std::ptrdiff_t>(first.deals.size()));

  const auto v1 = verify::replay(first, library());
  // This has to hold before going on, since the second job starts from the state this verdict
  // returns.
  ASSERT_TRUE(v1.verified) << v1.reason << ": " << v1.command;
  second.state = v1.state;
  const auto v2 = verify::replay(second, library());
  EXPECT_TRUE(v2.verified) << v2.reason << " at line " << v2.line.value_or(0) << ": " << v2.command;
  // The same journal without the state it goes on from is not the game played.
  second.state = platform::Json();
  EXPECT_FALSE(verify::replay(second, library()).verified);
}

TEST(Verify, TheVerifierAnswersEveryLineAndNeverStopsOnABadJob) {
  RecordedPlay play(library(), 5, wall);
  play.playSpins(3);
  const Job honest = play.job();
  // The id of 7 set on this copy lets its answer be told from that of the bad job 3.
  Job job = honest;
  job.id = 7;
  job.device = "D";
  job.state = platform::Json();
  const std::string input = "not json\n{\"job\":3}\n" + verify::jobJson(job).dump() + "\n";
  const std::string dir = testing::TempDir();
  { std::ofstream(dir + "/jobs.txt") << input; }
  const std::string command =
      std::string(SLOTS_VERIFY) + " < " + dir + "/jobs.txt > " + dir + "/answers.txt 2>/dev/null";
  // Bad lines are answered, not fatal, so the program still ends with status 0.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(dir + "/answers.txt");
  std::vector<platform::Json> answers;
  for (std::string l; std::getline(in, l);) answers.push_back(*platform::Json::parse(l));
  ASSERT_EQ(answers.size(), 3u);
  // The fallback is true, so an answer without "verified" fails the check instead of passing as a
  // refusal.
  EXPECT_FALSE(answers[0]["verified"].asBool(true));
  // Answers come in input order, and a job that cannot be replayed still gets its id back.
  EXPECT_EQ(answers[1].num("job", 0), 3);
  EXPECT_FALSE(answers[1]["verified"].asBool(true));
  EXPECT_EQ(answers[2].num("job", 0), 7);
  EXPECT_TRUE(answers[2]["verified"].asBool()) << answers[2].dump();
  EXPECT_EQ(answers[2].num("balance", -1), honest.balance);
}
