// The score store's contract, run against every backend: the latest post wins, competition
// ranks, the earlier of equal scores first, nothing lost to posts at once or to a reopen, and
// the board's bound (on the verified list, the ranked one, unless a test says otherwise); who
// may change a row: registered devices by their token only, verified rows never by a post
// without one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device_token.h"
#include "redis_store.h"
#include "sqlite_store.h"
#include "store_backends.h"

using namespace slots_server;

namespace {

class StoreTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    backend = test_backends::make(GetParam());
    if (!backend) GTEST_SKIP() << GetParam() << " is not available here";
    store = backend->open();
  }
  void reopen() {
    store.reset();
    store = backend->open();
  }
  std::vector<std::pair<long, std::string>> ranking(std::size_t limit = 50) {
    std::vector<std::pair<long, std::string>> out;
    for (const auto& r : store->top(Board::Verified, limit))
      out.emplace_back(r.rank, r.row.deviceId);
    return out;
  }

  std::unique_ptr<test_backends::Backend> backend;
  std::unique_ptr<ScoreStore> store;
};

TEST_P(StoreTest, RanksAreCompetitionRanksWithTheEarlierOfEqualScoresFirst) {
  // Posted in this order: "b" before "c" at 500, "f" before "g" at 0.
  for (auto [id, score] : std::vector<std::pair<const char*, double>>{
           {"d", 10}, {"b", 500}, {"a", 9000}, {"c", 500}, {"f", 0}, {"g", 0}, {"e", 12.5}})
    store->put({id, score, 1, true});
  using R = std::vector<std::pair<long, std::string>>;
  EXPECT_EQ(ranking(), (R{{1, "a"}, {2, "b"}, {2, "c"}, {4, "e"}, {5, "d"}, {6, "f"}, {6, "g"}}));
  EXPECT_EQ(ranking(3), (R{{1, "a"}, {2, "b"}, {2, "c"}}));
  struct Case {
    double score;
    long rank;
  };
  for (const Case& c : {Case{100000, 1}, Case{9000, 1}, Case{8999, 2}, Case{500, 2}, Case{499, 4},
                        Case{12.5, 4}, Case{12, 5}, Case{0, 6}})
    EXPECT_EQ(store->rankOf(c.score), c.rank) << c.score;
  auto c = store->find("c");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->rank, 2);
  EXPECT_EQ(c->row.score, 500);
  EXPECT_FALSE(store->find("nobody"));
  EXPECT_EQ(store->count(), 7);

  // The same score posted again keeps its place; a new score goes behind the equal ones.
  store->put({"b", 500, 2, true});
  EXPECT_EQ(ranking(3), (R{{1, "a"}, {2, "b"}, {2, "c"}}));
  store->put({"b", 400, 2, true});
  store->put({"b", 500, 3, true});
  EXPECT_EQ(ranking(3), (R{{1, "a"}, {2, "c"}, {2, "b"}}));
  // Order and ranks survive a reopen.
  reopen();
  EXPECT_EQ(ranking(3), (R{{1, "a"}, {2, "c"}, {2, "b"}}));
  EXPECT_EQ(store->rankOf(499), 4);
  store->put({"h", 500, 1, true});
  EXPECT_EQ(ranking(4), (R{{1, "a"}, {2, "c"}, {2, "b"}, {2, "h"}}));
}

TEST_P(StoreTest, TheLatestPostReplacesTheRow) {
  store->put({"dev", 90000, 5, true});
  store->put({"other", 50000, 1, true});
  store->put({"dev", 300, 6, true});  // a lower score still replaces the row
  auto mine = store->find("dev");
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->row.score, 300);
  EXPECT_EQ(mine->row.level, 6);
  EXPECT_EQ(mine->rank, 2);
  EXPECT_EQ(store->count(), 2);
  EXPECT_EQ(store->rankOf(60000), 1) << "the replaced score no longer counts";
  // Odd ids are stored as they are.
  for (const std::string& id : std::vector<std::string>{"<script>", "a b", std::string(128, 'x'),
                                                        "\xC3\xA9t\xC3\xA9", "1e5", "*"}) {
    store->put({id, 7, 1, true});
    auto r = store->find(id);
    ASSERT_TRUE(r) << id;
    EXPECT_EQ(r->row.deviceId, id);
  }
}

TEST_P(StoreTest, PostsAtOnceAreAllKeptAndEachIsStoredWhenAnswered) {
  constexpr int kThreads = 16, kPosts = 50;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  std::vector<int> missing(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        std::string id = "t" + std::to_string(t) + "-" + std::to_string(i);
        store->put({id, static_cast<double>(t * 1000 + i), i % 34, true});
        // Answered means stored: the row is there at once.
        if (!store->find(id)) ++missing[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(missing, std::vector<int>(kThreads, 0));
  EXPECT_EQ(store->count(), kThreads * kPosts);
  EXPECT_EQ(store->top(Board::Verified, 1).at(0).row.deviceId, "t15-49");
  reopen();
  EXPECT_EQ(store->count(), kThreads * kPosts);
  EXPECT_EQ(store->rankOf(0), kThreads * kPosts);
}

TEST_P(StoreTest, PastItsBoundTheBoardDropsTheLowestRowsTheEarliestOfEqualScoresFirst) {
  store = backend->open(3);
  struct Post {
    const char* id;
    double score;
    std::vector<std::pair<long, std::string>> after;
  };
  using R = std::vector<std::pair<long, std::string>>;
  for (const Post& p :
       std::vector<Post>{
           {"a", 50, R{{1, "a"}}},
           {"b", 10, R{{1, "a"}, {2, "b"}}},
           {"c", 10, R{{1, "a"}, {2, "b"}, {2, "c"}}},
           {"d", 30, R{{1, "a"}, {2, "d"}, {3, "c"}}},   // "b" posted 10 before "c"
           {"e", 5, R{{1, "a"}, {2, "d"}, {3, "c"}}},    // a newcomer at the bottom goes at once
           {"c", 60, R{{1, "c"}, {2, "a"}, {3, "d"}}},   // a stored device moves, nothing goes
           {"b", 40, R{{1, "c"}, {2, "a"}, {3, "b"}}}})  // back with a new post
  {
    store->put({p.id, p.score, 1, true});
    EXPECT_EQ(ranking(), p.after) << p.id << " " << p.score;
  }
  EXPECT_EQ(store->count(), 3);
  EXPECT_FALSE(store->find("d"));
  EXPECT_EQ(store->rankOf(45), 3);
  reopen();
  EXPECT_EQ(ranking(), (R{{1, "c"}, {2, "a"}, {3, "b"}}));
  // Opened with a lower bound, the next post takes the board down to it.
  store.reset();
  store = backend->open(2);
  store->put({"f", 70, 1, true});
  EXPECT_EQ(ranking(), (R{{1, "f"}, {2, "c"}}));
}

TEST_P(StoreTest, ARegisteredRowChangesOnlyByItsTokenAndAVerifiedRowNeverByAPlainPost) {
  const std::string mine = tokenHash(std::string(64, 'a')), other = tokenHash(std::string(64, 'b'));
  ASSERT_EQ(store->registerDevice("reg", mine), PostResult::Stored);
  EXPECT_EQ(store->registerDevice("reg", other), PostResult::Refused) << "an id is taken once";
  EXPECT_EQ(store->deviceTokenHash("reg"), mine);
  EXPECT_FALSE(store->deviceTokenHash("plain"));
  const PostResult S = PostResult::Stored, X = PostResult::Refused;
  struct Post {
    const char* what;
    ScoreRow row;
    std::string token;  // the hash the post carries
    PostResult want;
    double score;  // the device's row after it: score and whether verified (-1: no row)
    bool verified;
  };
  for (const Post& p : std::vector<Post>{
           {"a plain post of an unregistered id", {"plain", 100, 1}, "", S, 100, false},
           {"a token for an unregistered id", {"plain", 900, 1}, mine, X, 100, false},
           {"a huge plain post of a registered id", {"reg", 1e15, 1}, "", X, -1, false},
           {"another device's token", {"reg", 1e15, 1}, other, X, -1, false},
           {"the device's own token", {"reg", 500, 3}, mine, S, 500, false},
           {"the server's replay", {"reg", 600, 4, true}, "", S, 600, true},
           {"a plain post onto the verified row", {"reg", 1e15, 1}, "", X, 600, true},
           {"a wrong token onto the verified row", {"reg", 0, 1}, other, X, 600, true},
           {"a verified row of an unregistered id", {"solo", 700, 2, true}, "", S, 700, true},
           {"a plain post onto it", {"solo", 1e15, 1}, "", X, 700, true},
           {"the owner's post: the verified row waits for its replay",
            {"reg", 550, 5},
            mine,
            S,
            600,
            true},
       }) {
    EXPECT_EQ(store->put(p.row, p.token), p.want) << p.what;
    auto row = store->find(p.row.deviceId);
    ASSERT_EQ(row.has_value(), p.score >= 0) << p.what;
    if (!row) continue;
    EXPECT_EQ(row->row.score, p.score) << p.what;
    EXPECT_EQ(row->row.verified, p.verified) << p.what;
  }
  // The replay of the owner's post fails: the row goes apart at the posted score.
  auto job = store->replayJob("reg");
  ASSERT_TRUE(job);
  EXPECT_EQ(job->balance, 550);
  EXPECT_EQ(job->level, 5);
  store->recordUnverified(*job);
  EXPECT_FALSE(store->replayJob("reg"));
  // The lists: "solo" alone holds a rank; the others are listed apart, best first.
  using R = std::vector<std::pair<long, std::string>>;
  EXPECT_EQ(ranking(), (R{{1, "solo"}}));
  R apart;
  for (const auto& r : store->top(Board::Unverified, 10))
    apart.emplace_back(r.rank, r.row.deviceId);
  EXPECT_EQ(apart, (R{{1, "reg"}, {2, "plain"}}));
  EXPECT_EQ(store->count(Board::Verified), 1);
  EXPECT_EQ(store->count(Board::Unverified), 2);
  EXPECT_EQ(store->find("reg")->rank, 2) << "where its score would stand among verified players";
  EXPECT_EQ(store->rankOf(1e15), 1);
  // The page's view, read at once, says the same.
  for (const char* device : {"reg", "solo", "nobody"}) {
    ScoreStore::View v = store->view(device, 10);
    EXPECT_EQ(v.verifiedCount, 1) << device;
    EXPECT_EQ(v.unverifiedCount, 2) << device;
    ASSERT_EQ(v.verified.size(), 1u) << device;
    EXPECT_TRUE(v.verified[0].row.verified) << device;
    ASSERT_EQ(v.unverified.size(), 2u) << device;
    EXPECT_EQ(v.unverified[1].row.deviceId, "plain") << device;
    EXPECT_FALSE(v.unverified[1].row.verified) << device;
    auto alone = store->find(device);
    ASSERT_EQ(v.mine.has_value(), alone.has_value()) << device;
    if (!alone) continue;
    EXPECT_EQ(v.mine->rank, alone->rank) << device;
    EXPECT_EQ(v.mine->row.score, alone->row.score) << device;
    EXPECT_EQ(v.mine->row.level, alone->row.level) << device;
    EXPECT_EQ(v.mine->row.verified, alone->row.verified) << device;
  }
  // The registration and the lists survive a reopen.
  reopen();
  EXPECT_EQ(store->deviceTokenHash("reg"), mine);
  EXPECT_EQ(store->put({"reg", 1, 1}), PostResult::Refused);
  EXPECT_EQ(store->count(Board::Unverified), 2);
  // Each list keeps its own bound.
  store.reset();
  store = backend->open(1);
  EXPECT_EQ(store->put({"newcomer", 50, 1}), PostResult::Stored);
  EXPECT_EQ(store->count(Board::Unverified), 1);
  EXPECT_EQ(store->top(Board::Unverified, 5).at(0).row.deviceId, "reg");
  EXPECT_EQ(ranking(), (R{{1, "solo"}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::ValuesIn(test_backends::kNames),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace

namespace {

TEST(RedisStore, AddressesAreRedisUrls) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    int port, db;
  };
  for (const Case& c :
       {Case{"redis://127.0.0.1:6379", true, "127.0.0.1", 6379, 0},
        Case{"redis://cache.internal:6380/3", true, "cache.internal", 6380, 3},
        Case{"redis://[::1]:6379/0", true, "::1", 6379, 0}, Case{"redis://host", false, "", 0, 0},
        Case{"redis://:6379", false, "", 0, 0}, Case{"redis://h:0", false, "", 0, 0},
        Case{"redis://h:65536", false, "", 0, 0}, Case{"redis://h:6379/", false, "", 0, 0},
        Case{"redis://h:6379/x", false, "", 0, 0}, Case{"redis://h:63a9", false, "", 0, 0},
        Case{"http://h:6379", false, "", 0, 0}, Case{"sqlite:scores.db", false, "", 0, 0}}) {
    auto a = parseRedisUrl(c.url);
    EXPECT_EQ(a.has_value(), c.ok) << c.url;
    if (!a || !c.ok) continue;
    EXPECT_EQ(a->host, c.host) << c.url;
    EXPECT_EQ(a->port, c.port) << c.url;
    EXPECT_EQ(a->db, c.db) << c.url;
  }
}

TEST(RedisStore, PostsGoOnWhenRedisForgetsTheScriptAndBoardsKeepToTheirDatabase) {
  test_support::RedisServer redis;
  if (!redis.running()) GTEST_SKIP() << "redis-server is not installed";
  RedisAddress a;
  a.port = redis.port();
  RedisStore store(a);
  store.put({"before", 10, 1});
  // A restarted or flushed Redis has no scripts: the post is sent again with the script's text.
  std::string flush = "redis-cli -p " + std::to_string(redis.port()) + " SCRIPT FLUSH >/dev/null";
  ASSERT_EQ(std::system(flush.c_str()), 0);
  store.put({"after", 20, 2});
  ASSERT_TRUE(store.find("after"));
  EXPECT_EQ(store.find("after")->rank, 1);
  EXPECT_EQ(store.count(), 2);
  // Another database on the same server is another board.
  RedisAddress other = a;
  other.db = 5;
  RedisStore second(other);
  EXPECT_EQ(second.count(), 0);
  second.put({"elsewhere", 1, 1});
  EXPECT_EQ(store.count(), 2);
  EXPECT_FALSE(store.find("elsewhere"));
}

TEST(RedisStore, WarnsWhenRedisWouldLoseTheScoresAcrossARestartOrACrash) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string config;
    const char* warning;  // a part of it; empty: none
  };
  const std::string deployed = std::string(SLOTS_DEPLOY_DIR) + "/redis.conf";
  for (const Case& c :
       {Case{"no persistence", {"--save", "", "--appendonly", "no"}, "", "off"},
        Case{"snapshots only", {"--save", "60 1", "--appendonly", "no"}, "", "only snapshots"},
        Case{"the deploy configuration", {}, deployed, ""}}) {
    test_support::RedisServer redis(c.options, c.config);
    if (!redis.running()) GTEST_SKIP() << "redis-server is not installed";
    RedisAddress a;
    a.port = redis.port();
    std::string warning = RedisStore(a).persistenceWarning();
    if (*c.warning == 0) EXPECT_EQ(warning, "") << c.name;
    else EXPECT_NE(warning.find(c.warning), std::string::npos) << c.name << ": " << warning;
  }
}

}  // namespace

namespace {

// A board written before rows were verified keeps every row, all of them unverified.
TEST(StoreUpgrade, ABoardFromBeforeVerificationKeepsItsRowsAsUnverified) {
  test_backends::SqliteBackend sqlite;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(sqlite.path().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE scores(device_id TEXT PRIMARY KEY NOT NULL, score REAL NOT "
                     "NULL, level INTEGER NOT NULL, seq INTEGER NOT NULL);"
                     "CREATE INDEX scores_by_rank ON scores(score DESC, seq ASC);"
                     "INSERT INTO scores VALUES('old-a', 900, 4, 1), ('old-b', 300, 2, 2);",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
  }
  test_support::RedisServer redis;
  std::vector<std::unique_ptr<ScoreStore>> stores;
  stores.push_back(sqlite.open(kDefaultMaxRows));
  if (redis.running()) {
    std::string cli = "redis-cli -p " + std::to_string(redis.port()) + " ";
    ASSERT_EQ(std::system((cli +
                           "ZADD slots:order 900 999999999999998:old-a 300 "
                           "999999999999997:old-b >/dev/null && " +
                           cli + "HSET slots:rows old-a '900 1 4' old-b '300 2 2' >/dev/null && " +
                           cli + "SET slots:seq 2 >/dev/null")
                              .c_str()),
              0);
    RedisAddress a;
    a.port = redis.port();
    stores.push_back(std::make_unique<RedisStore>(a));
  }
  for (auto& store : stores) {
    EXPECT_EQ(store->count(Board::Verified), 0);
    auto rows = store->top(Board::Unverified, 10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].row.deviceId, "old-a");
    EXPECT_EQ(rows[0].row.level, 4);
    EXPECT_FALSE(rows[0].row.verified);
    EXPECT_EQ(rows[1].row.deviceId, "old-b");
    // The old rows take posts as before: an unregistered id, a plain post.
    EXPECT_EQ(store->put({"old-b", 1000, 3}), PostResult::Stored);
    EXPECT_EQ(store->top(Board::Unverified, 1).at(0).row.deviceId, "old-b");
    EXPECT_EQ(store->count(), 2);
  }
}

}  // namespace
