// Verified play on every store backend, through a real server on a loopback port: deals
// survive a restart of the server; journal lines are appended in order, an overlap taken for
// its new part and a gap refused; a score post with the device's token is replayed by verifier
// processes (real programs: shell and Python scripts standing in for slots-verify, which lives
// elsewhere, and slots-verify itself where the build has it), and only a replay that ends at the
// posted score makes it ranked; a verifier that crashes, hangs or answers nonsense leaves the
// server answering and the score unverified.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app.h"
#include "device_token.h"
#include "http_client.h"
#include "store_backends.h"

namespace fs = std::filesystem;
using namespace slots_server;

namespace {

const char* kForm = "application/x-www-form-urlencoded";

std::string member(const std::string& json, const std::string& name) {
  std::size_t at = json.find("\"" + name + "\":");
  if (at == std::string::npos) return "";
  at += name.size() + 3;
  if (json[at] == '"') return json.substr(at + 1, json.find('"', at + 1) - at - 1);
  return json.substr(at, json.find_first_of(",}]", at) - at);
}

std::string values(const std::string& json) {
  std::size_t at = json.find("\"values\":[");
  if (at == std::string::npos) return "";
  return json.substr(at + 10, json.find(']', at) - at - 10);
}

std::string journalFields(long at, const std::string& lines) {
  return "&journalAt=" + std::to_string(at) + "&journal=" + test_http::encodeQueryParam(lines);
}

std::string scoreForm(const std::string& device, const std::string& score, int level = 3) {
  return "status=postScore&deviceID=" + device + "&score=" + score +
         "&userData=%7B%22levelNumber%22%3A" + std::to_string(level) + "%7D";
}

// A program of the test's own, in a folder that goes with the test.
class Programs {
 public:
  Programs() {
    char tmpl[] = "/tmp/slots-verifiers-XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
  }
  ~Programs() {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::string write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    std::ofstream(p) << text;
    ::chmod(p.c_str(), 0755);
    return p.string();
  }
  fs::path dir() const { return dir_; }

 private:
  fs::path dir_;
};

// Stands in for slots-verify: keeps every job it gets (one a line, in jobs.txt beside it) and
// judges by the journal: a line "cheat" diverges; otherwise the replay ends where the post says,
// in a state that names the line it ends at.
const char* kJudge = R"PY(#!/usr/bin/env python3
import json, os, sys
log = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "jobs.txt"), "a")
for line in sys.stdin:
    log.write(line)
    log.flush()
    job = json.loads(line)
    lines = job["journal"].split("\n") if job["journal"] else []
    if "cheat" in lines:
        at = lines.index("cheat")
        answer = {"job": job["job"], "verified": False, "reason": "a forced outcome",
                  "line": at, "command": "cheat\x1b[31m"}
    else:
        before = job["state"]["lines"] if job["state"] else 0
        answer = {"job": job["job"], "verified": True, "state": {"lines": before + len(lines)},
                  "balance": job["balance"], "level": job["level"]}
    print(json.dumps(answer), flush=True)
)PY";

class VerifiedPlayTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    backend = test_backends::make(GetParam());
    if (!backend) GTEST_SKIP() << GetParam() << " is not available here";
    store = backend->open();
  }
  void TearDown() override {
    client.reset();
    server.reset();
    store.reset();
  }
  void startServer(const std::string& verifier = "", std::chrono::milliseconds deadline = {}) {
    client.reset();
    server.reset();
    ServerOptions o;
    o.port = 0;
    o.threads = 2;
    o.posting.perAddress = {};
    o.posting.perDevice = {};
    o.verifier.program = verifier;
    if (deadline.count() > 0) o.verifier.deadline = deadline;
    server = std::make_unique<LeaderboardServer>(*store, o);
    server->start();
    client = std::make_unique<test_http::Client>("127.0.0.1", server->port());
  }
  // The server and its store stopped and started again on the same data.
  void restart(const std::string& verifier = "") {
    client.reset();
    server.reset();
    store.reset();
    store = backend->open();
    startServer(verifier);
  }
  test_http::Result post(const char* path, const std::string& body, const std::string& token) {
    test_http::Headers h;
    if (!token.empty()) h[kTokenHeader] = token;
    return client->send(boost::beast::http::verb::post, path, body, kForm, h);
  }
  std::string registerDevice(const std::string& id) {
    auto r = post(kRegisterPath, "deviceID=" + id, "");
    return r && r->status == 200 ? member(r->body, "token") : "";
  }
  test_http::Result deal(const std::string& id, const std::string& token, long seq,
                         const std::string& extra = "", const std::string& bet = "5") {
    return post(kDealPath,
                "deviceID=" + id + "&seq=" + std::to_string(seq) +
                    "&kind=spin&machine=gameOne&bet=" + bet + extra,
                token);
  }
  // Posts the score with the journal lines that follow what the server holds, and waits for
  // its replay.
  int play(const std::string& id, const std::string& token, const std::string& score,
           const std::string& lines, long& at) {
    auto r = post(kScorePath, scoreForm(id, score) + journalFields(at, lines), token);
    if (!r) return -1;
    if (r->status == 200) at = std::stol(member(r->body, "journalAt"));
    server->waitForReplays();
    return r->status;
  }

  std::unique_ptr<test_backends::Backend> backend;
  std::unique_ptr<ScoreStore> store;
  std::unique_ptr<LeaderboardServer> server;
  std::unique_ptr<test_http::Client> client;
};

TEST_P(VerifiedPlayTest, DealsSurviveARestartOfTheServer) {
  startServer();
  std::string token = registerDevice("dealt");
  ASSERT_FALSE(token.empty());
  std::vector<std::string> dealt;
  auto before = std::chrono::system_clock::now();
  for (long seq = 1; seq <= 3; ++seq) {
    auto r = deal("dealt", token, seq);
    ASSERT_TRUE(r && r->status == 200) << seq;
    dealt.push_back(values(r->body));
  }
  auto after = std::chrono::system_clock::now();
  restart();
  struct Ask {
    const char* what;
    long seq;
    std::string bet;
    int status;
    int sameAs = -1;
  };
  for (const Ask& a : std::vector<Ask>{
           {"a dealt number again", 2, "5", 200, 1},
           {"a dealt number, another bet", 2, "50", 409},
           {"the last dealt number again", 3, "5", 200, 2},
           {"a number past the next", 5, "5", 409},
           {"the next number", 4, "5", 200},
       }) {
    auto r = deal("dealt", token, a.seq, "", a.bet);
    ASSERT_TRUE(r) << a.what;
    EXPECT_EQ(r->status, a.status) << a.what << ": " << r->body;
    if (a.sameAs >= 0) {
      EXPECT_EQ(values(r->body), dealt[static_cast<std::size_t>(a.sameAs)]) << a.what;
    }
    if (a.status == 200 && a.sameAs < 0) {
      for (const std::string& v : dealt) EXPECT_NE(values(r->body), v) << a.what;
    }
  }
  // Every deal is kept with the server's time, for the replay.
  auto deals = store->lastDeals("dealt", 10);
  ASSERT_EQ(deals.size(), 4u);
  auto ms = [](auto t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  };
  for (std::size_t i = 0; i < deals.size(); ++i) {
    EXPECT_EQ(deals[i].seq, i + 1);
    EXPECT_EQ(deals[i].commitment, "machine=gameOne bet=5");
    EXPECT_EQ(deals[i].values.size(), 12u);
    if (i < 3) {
      EXPECT_GE(deals[i].atMs, ms(before));
      EXPECT_LE(deals[i].atMs, ms(after));
    }
  }
}

TEST_P(VerifiedPlayTest, JournalLinesAreAppendedInOrderAndAGapIsRefused) {
  startServer();
  std::string token = registerDevice("journaled");
  ASSERT_FALSE(token.empty());
  const std::string score = scoreForm("journaled", "50000");
  struct Step {
    const char* what;
    std::string body;  // "" for a deal
    long seq;
    std::string journal;
    int status;
    long journalAt;  // in the answer
  };
  for (const Step& s : std::vector<Step>{
           {"the first lines, with a deal", "", 1, journalFields(0, "a\nb"), 200, 2},
           {"an overlap, with the next deal", "", 2, journalFields(1, "b\nc"), 200, 3},
           {"a gap refuses the deal", "", 3, journalFields(5, "x"), 409, 3},
           {"the deal after the gap is dealt", "", 3, journalFields(3, "d"), 200, 4},
           {"lines with a score post", score, 0, journalFields(4, "e"), 200, 5},
           {"the same post again", score, 0, journalFields(4, "e"), 200, 5},
           {"a deal asked again", "", 2, journalFields(5, "f"), 200, 6},
           {"a post without lines", score, 0, "", 200, 6},
           {"journalAt without a number", score, 0, "&journalAt=x&journal=g", 400, -1},
           {"lines without journalAt", score, 0, "&journal=g", 400, -1},
           {"a gap in a score post", score, 0, journalFields(9, "g"), 409, 6},
           {"over 256 KB", score, 0,
            journalFields(6, std::string(std::size_t{256} * 1024 + 1, 'g')), 413, -1},
       }) {
    auto r = s.body.empty() ? deal("journaled", token, s.seq, s.journal)
                            : post(kScorePath, s.body + s.journal, token);
    ASSERT_TRUE(r) << s.what;
    EXPECT_EQ(r->status, s.status) << s.what << ": " << r->body;
    if (s.journalAt >= 0) {
      EXPECT_EQ(member(r->body, "journalAt"), std::to_string(s.journalAt)) << s.what;
    }
  }
  // 256 KB is taken; the replay gets every line in order, the deals with them.
  auto r =
      post(kScorePath, score + journalFields(6, std::string(std::size_t{256} * 1024, 'h')), token);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  auto job = store->replayJob("journaled");
  ASSERT_TRUE(job);
  EXPECT_EQ(job->fromLine, 0u);
  EXPECT_EQ(job->toLine, 7u);
  EXPECT_TRUE(job->journal == "a\nb\nc\nd\ne\nf\n" + std::string(std::size_t{256} * 1024, 'h'))
      << job->journal.substr(0, 40);
  ASSERT_EQ(job->deals.size(), 3u);
  EXPECT_EQ(job->deals.back().seq, 3u);
  EXPECT_EQ(job->balance, 50000);
  // Lines come only with the device's token.
  auto plain = post(kScorePath, score + journalFields(7, "i"), "");
  EXPECT_EQ(plain ? plain->status : -1, 403);
  EXPECT_EQ(store->replayJob("journaled")->toLine, 7u);
}

TEST_P(VerifiedPlayTest, OnlyAReplayThatEndsAtThePostRanksAndAFailedOneKeepsTheDeviceApart) {
  if (!test_support::onPath("python3")) GTEST_SKIP() << "python3 is not installed";
  Programs programs;
  startServer(programs.write("judge.py", kJudge));
  std::string token = registerDevice("honest"), other = registerDevice("bystander");
  ASSERT_FALSE(token.empty());
  long at = 0;
  ASSERT_EQ(deal("honest", token, 1, journalFields(at, "advance 100"))->status, 200);
  at = 1;
  ASSERT_EQ(play("honest", token, "60000", "tap spin", at), 200);
  auto row = store->find("honest");
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->row.verified);
  EXPECT_EQ(row->row.score, 60000);
  EXPECT_EQ(row->rank, 1);
  // A later post waits for its own replay, which starts where the last one ended.
  ASSERT_EQ(deal("honest", token, 2, journalFields(at, "advance 50"))->status, 200);
  at += 1;
  ASSERT_EQ(play("honest", token, "61000", "tap spin", at), 200);
  EXPECT_EQ(store->find("honest")->row.score, 61000);
  std::ifstream jobsFile(programs.dir() / "jobs.txt");
  std::vector<std::string> jobs;
  for (std::string line; std::getline(jobsFile, line);) jobs.push_back(line);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_NE(jobs[0].find("\"state\":null,\"journal\":\"advance 100\\ntap spin\""),
            std::string::npos)
      << jobs[0];
  EXPECT_NE(jobs[1].find("\"state\":{\"lines\": 2},\"journal\":\"advance 50\\ntap spin\""),
            std::string::npos)
      << jobs[1];
  EXPECT_NE(jobs[1].find("\"deals\":[{\"seq\":2,"), std::string::npos) << jobs[1];
  EXPECT_NE(jobs[1].find("\"balance\":61000,\"level\":3"), std::string::npos) << jobs[1];

  // Hand-made posts change no verified entry, and none is replayed.
  struct Attack {
    const char* what;
    std::string body, token;
    int status;
  };
  for (const Attack& a : std::vector<Attack>{
           {"a huge score, plain", scoreForm("honest", "1000000000000000"), "", 403},
           {"another device's token", scoreForm("honest", "1000000000000000"), other, 403},
           {"a plain form post of a new id", scoreForm("stranger", "1000000000000000", 1), "", 200},
       }) {
    auto r = post(kScorePath, a.body, a.token);
    EXPECT_EQ(r ? r->status : -1, a.status) << a.what;
    server->waitForReplays();
    EXPECT_EQ(store->find("honest")->row.score, 61000) << a.what;
    EXPECT_TRUE(store->find("honest")->row.verified) << a.what;
  }
  EXPECT_FALSE(store->find("stranger")->row.verified);
  EXPECT_FALSE(store->replayJob("stranger"));

  // A replay that diverges is logged, and the device stays apart from then on.
  testing::internal::CaptureStderr();
  EXPECT_EQ(play("honest", token, "9000000", "tap spin\ncheat", at), 200);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("device honest: replay diverged at line 5: cheat?[31m (a forced outcome)"),
            std::string::npos)
      << log;
  row = store->find("honest");
  EXPECT_FALSE(row->row.verified);
  EXPECT_EQ(row->row.score, 9000000);
  EXPECT_TRUE(store->top(Board::Verified, 5).empty());
  EXPECT_EQ(play("honest", token, "70000", "tap spin", at), 200);
  EXPECT_FALSE(store->find("honest")->row.verified);
  EXPECT_EQ(store->find("honest")->row.score, 70000);
  EXPECT_FALSE(store->replayJob("honest"));
}

TEST_P(VerifiedPlayTest, AScoreLeftWaitingByAStoppedServerIsReplayedByTheNextOne) {
  if (!test_support::onPath("python3")) GTEST_SKIP() << "python3 is not installed";
  Programs programs;
  startServer();  // no verifier: the score waits
  std::string token = registerDevice("patient");
  long at = 0;
  ASSERT_EQ(play("patient", token, "55000", "tap spin", at), 200);
  EXPECT_FALSE(store->find("patient")->row.verified);
  restart(programs.write("judge.py", kJudge));
  server->waitForReplays();
  EXPECT_TRUE(store->find("patient")->row.verified);
  EXPECT_EQ(store->find("patient")->row.score, 55000);
  EXPECT_TRUE(store->pendingReplays(10).empty());
}

TEST_P(VerifiedPlayTest, AVerifierThatCrashesHangsOrAnswersNonsenseIsRestartedAndVerifiesNothing) {
  Programs programs;
  int devices = 0;
  struct Fault {
    const char* what;
    std::string script;
  };
  for (const Fault& f : std::vector<Fault>{
           {"crashes", "#!/bin/sh\nread job\nkill -9 $$\n"},
           {"hangs", "#!/bin/sh\nread job\nexec sleep 600\n"},
           {"hangs in a child of its own", "#!/bin/sh\nread job\nsleep 600\n"},
           {"answers nonsense", "#!/bin/sh\nwhile read job; do echo 'not json'; done\n"},
           {"answers another job",
            "#!/bin/sh\nwhile read job; do echo '{\"job\":0,\"verified\":true}'; done\n"},
           {"exits at once", "#!/bin/sh\nexit 3\n"},
       }) {
    startServer(programs.write("verifier", f.script), std::chrono::milliseconds(300));
    // Two devices, so that the second replay needs the verifier started again.
    for (const std::string id : {"first", "second"}) {
      std::string device = id + std::to_string(++devices);
      std::string token = registerDevice(device);
      ASSERT_FALSE(token.empty()) << f.what;
      // Verified by an earlier replay.
      ASSERT_EQ(store->put({device, 1000, 2, true}), PostResult::Stored);
      long at = 0;
      testing::internal::CaptureStderr();
      EXPECT_EQ(play(device, token, "2000", "tap spin", at), 200) << f.what;
      std::string log = testing::internal::GetCapturedStderr();
      EXPECT_NE(log.find("device " + device + ": replay not verified: "), std::string::npos)
          << f.what << ": " << log;
      auto row = store->find(device);
      EXPECT_FALSE(row->row.verified) << f.what;
      EXPECT_EQ(row->row.score, 2000) << f.what;
      // The server answers all the while.
      auto page = client->Get(std::string(kPagePrefix) + "0/" + device);
      EXPECT_EQ(page ? page->status : -1, 200) << f.what;
    }
  }
}

// The real replay, where the build has slots-verify beside the server: a new game posted at
// its starting balance (and no level yet) with nothing played but its start is verified; one credit more is not,
// nor a post whose journal does not start the game.
TEST_P(VerifiedPlayTest, SlotsVerifyVerifiesANewGameAtItsStartingBalanceOnly) {
#ifdef SLOTS_VERIFY_BINARY
  const std::string verifier = SLOTS_VERIFY_BINARY;
#else
  const std::string verifier;
#endif
  if (verifier.empty()) GTEST_SKIP() << "the server is built without the game's slots-verify";
  startServer(verifier);
  const std::string start = "run 412 915 " +
                            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count()) +
                            " 0 0 0 0 online\nadvance 3000";
  for (const auto& [device, score, journal, verified] :
       std::vector<std::tuple<std::string, std::string, std::string, bool>>{
           {"newcomer", "50000", start, true},
           {"inflated", "50001", start, false},
           {"unstarted", "50000", "advance 3000", false}}) {
    std::string token = registerDevice(device);
    ASSERT_FALSE(token.empty());
    auto r = post(kScorePath, scoreForm(device, score, 0) + journalFields(0, journal), token);
    ASSERT_TRUE(r && r->status == 200);
    server->waitForReplays();
    EXPECT_EQ(store->find(device)->row.verified, verified) << device;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, VerifiedPlayTest, ::testing::ValuesIn(test_backends::kNames),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
