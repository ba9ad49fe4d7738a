// Posting limits: token buckets on a clock of the test's own, their bounded memory, and the
// server's 429 with Retry-After per device and per address.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "http_client.h"
#include "post_limits.h"
#include "sqlite_store.h"

namespace fs = std::filesystem;
using namespace slots_server;
using namespace std::chrono_literals;

namespace {

TEST(TokenBuckets, BurstsThenTheRateAndEachKeyOnItsOwn) {
  struct Take {
    const char* key;
    std::chrono::milliseconds at;
    std::chrono::milliseconds wait;  // 0: taken
  };
  struct Case {
    const char* name;
    RateLimit limit;
    std::vector<Take> takes;
  };
  const std::vector<Case> cases = {
      {"a burst, then one a second",
       {1, 3},
       {{"a", 0ms, 0ms},
        {"a", 0ms, 0ms},
        {"a", 0ms, 0ms},
        {"a", 0ms, 1000ms},
        {"a", 400ms, 600ms},
        {"a", 1000ms, 0ms},
        {"a", 1000ms, 1000ms}}},
      {"refills up to the burst only",
       {2, 2},
       {{"a", 0ms, 0ms}, {"a", 0ms, 0ms}, {"a", 60s, 0ms}, {"a", 60s, 0ms}, {"a", 60s, 500ms}}},
      {"keys do not share",
       {1, 1},
       {{"a", 0ms, 0ms}, {"a", 0ms, 1000ms}, {"b", 0ms, 0ms}, {"b", 0ms, 1000ms}}},
      {"no rate, no limit", {0, 1}, {{"a", 0ms, 0ms}, {"a", 0ms, 0ms}, {"a", 0ms, 0ms}}},
  };
  for (const Case& c : cases) {
    TokenBuckets buckets(c.limit, 100);
    const auto start = TokenBuckets::Clock::now();
    for (std::size_t i = 0; i < c.takes.size(); ++i) {
      const Take& t = c.takes[i];
      const std::chrono::duration<double, std::milli> wait = buckets.take(t.key, start + t.at);
      EXPECT_NEAR(wait.count(), static_cast<double>(t.wait.count()), 1.0)
          << c.name << ", take " << i;
    }
  }
}

TEST(TokenBuckets, KeepAtMostTheirBoundDroppingTheLeastRecentlyUsed) {
  TokenBuckets buckets({1, 1}, 3);
  const auto t = TokenBuckets::Clock::now();
  for (const char* k : {"a", "b", "c"}) EXPECT_EQ(buckets.take(k, t).count(), 0) << k;
  EXPECT_GT(buckets.take("a", t).count(), 0);  // "a" is the most recent now
  for (int i = 0; i < 1000; ++i) buckets.take("k" + std::to_string(i % 2 ? i : 1000 - i), t);
  EXPECT_EQ(buckets.size(), 3u);
  // "a" went with the rest: it starts on a full bucket, as an unseen key does.
  EXPECT_EQ(buckets.take("a", t).count(), 0);
}

class PostLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/slots-limits-post-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    store = std::make_unique<SqliteStore>((dir / "scores.sqlite3").string());
    ServerOptions o;
    o.port = 0;
    // Slow enough to refill nothing while the test runs.
    o.posting.perDevice = {0.01, 2};
    o.posting.perAddress = {0.01, 3};
    server = std::make_unique<LeaderboardServer>(*store, o);
    server->start();
  }
  void TearDown() override {
    server.reset();
    store.reset();
    fs::remove_all(dir);
  }
  fs::path dir;
  std::unique_ptr<SqliteStore> store;
  std::unique_ptr<LeaderboardServer> server;
};

TEST_F(PostLimitsTest, PostsBeyondADevicesOrAnAddresssBucketAre429WithRetryAfter) {
  struct Post {
    const char* device;
    int status;
  };
  // A device over its own limit takes nothing from the address's bucket.
  const std::vector<Post> posts = {{"d1", 200}, {"d1", 200}, {"d1", 429}, {"d1", 429},
                                   {"d2", 200}, {"d3", 429}, {"d2", 429}};
  test_http::Client client("127.0.0.1", server->port());
  for (std::size_t i = 0; i < posts.size(); ++i) {
    auto r = client.Post(kScorePath,
                         std::string("status=postScore&deviceID=") + posts[i].device +
                             "&score=5&userData=%7B%22levelNumber%22%3A%201%7D",
                         "application/x-www-form-urlencoded");
    ASSERT_TRUE(r) << i;
    EXPECT_EQ(r->status, posts[i].status) << "post " << i << " from " << posts[i].device;
    if (r->status != 429) continue;
    // One token at 0.01 a second: up to 100 s.
    int after = std::atoi(r->get_header_value("Retry-After").c_str());
    EXPECT_GE(after, 1) << i;
    EXPECT_LE(after, 100) << i;
  }
  EXPECT_EQ(store->count(), 2) << "refused posts store nothing";
}

}  // namespace
