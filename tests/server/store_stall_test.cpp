// The store gate's bounds and deadline; and a store that stops answering stops nothing else: with Redis frozen (SIGSTOP) or the SQLite
// file write-locked by another connection, the web build's files are served as usual, the
// store's routes answer 503 with Retry-After, and everything works again once the store does.
// A real redis-server and a real second SQLite connection; one I/O thread, so that a store
// call made on it would hold up every other request.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app.h"
#include "http_client.h"
#include "page_rows.h"
#include "store_backends.h"
#include "store_gate.h"

namespace fs = std::filesystem;
using namespace slots_server;

namespace {

const char* kForm = "application/x-www-form-urlencoded";

std::string form(const std::string& device, int score) {
  return "status=postScore&deviceID=" + device + "&score=" + std::to_string(score) +
         "&userData=%7B%22levelNumber%22%3A%201%7D";
}

// Another process's connection holding the write lock (as a long batch job or a backup would).
class WriteLock {
 public:
  explicit WriteLock(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~WriteLock() { release(); }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  bool locked() const { return locked_; }
  void release() {
    if (db_) sqlite3_close_v2(db_);  // rolls the open transaction back
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
  bool locked_ = false;
};

// Replies as the gate gives them: each status, and how many times each reply was called.
struct Replies {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> status;
  Reply make(std::size_t i) {
    {
      std::lock_guard lock(mutex);
      if (status.size() <= i) status.resize(i + 1, 0);
    }
    return [this, i, calls = std::make_shared<int>(0)](const HttpResponse& res) {
      std::lock_guard lock(mutex);
      status[i] = ++*calls == 1 ? static_cast<int>(res.result_int()) : -1;  // -1: called twice
      changed.notify_all();
    };
  }
  int wait(std::size_t i) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return status[i] != 0; });
    return status[i];
  }
};

HttpResponse ok() { return HttpResponse{boost::beast::http::status::ok, 11}; }

TEST(StoreGate, ReadsBeyondTheQueueOrPastTheDeadlineAre503AndAReadNoLongerWantedIsNotMade) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> made{0};
  auto blocked = [&] {
    ++made;
    released.wait();
    return ok();
  };
  Replies r;
  {
    // One store thread, two places: the first read holds the thread, the second waits, the
    // third is answered at once. A deadline no test run reaches.
    StoreGate gate({1, 2, 1, std::chrono::minutes(10)});
    gate.read(blocked, r.make(0));
    gate.read(blocked, r.make(1));
    gate.read(blocked, r.make(2));
    EXPECT_EQ(r.status[2], 503);
    release.set_value();
    EXPECT_EQ(r.wait(0), 200);
    EXPECT_EQ(r.wait(1), 200);
  }
  EXPECT_EQ(made, 2);

  std::promise<void> started, release2;
  std::shared_future<void> holding = release2.get_future().share();
  std::atomic<int> late{0};
  {
    // The first read holds the only store thread past the deadline; the second waits behind it.
    StoreGate gate({1, 4, 1, std::chrono::milliseconds(300)});
    gate.read(
        [&] {
          started.set_value();
          holding.wait();
          return ok();
        },
        r.make(3));
    ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    gate.read(
        [&] {
          ++late;
          return ok();
        },
        r.make(4));
    EXPECT_EQ(r.wait(3), 503);
    EXPECT_EQ(r.wait(4), 503);
    release2.set_value();
  }
  EXPECT_EQ(late, 0) << "the read answered 503 while it waited is not made";
  EXPECT_EQ(r.status[3], 503) << "each client is answered once";
}

TEST(StoreGate, PostsBeyondTheBoundAre503AtOnce) {
  test_backends::SqliteBackend backend;
  auto store = backend.open(kDefaultMaxRows);
  Replies r;
  {
    WriteLock lock(backend.path());
    ASSERT_TRUE(lock.locked());
    StoreGate gate({1, 1, 1, std::chrono::minutes(10)});
    gate.post(*store, {"a", 1, 1}, "", ok(), ok(), r.make(0));
    gate.post(*store, {"b", 1, 1}, "", ok(), ok(), r.make(1));
    EXPECT_EQ(r.status[1], 503);
    lock.release();
    EXPECT_EQ(r.wait(0), 200);
  }
  EXPECT_EQ(store->count(), 1);
}

struct Stall {
  const char* backend;
  bool pagesStall;  // SQLite's readers never wait for a writer: its pages go on
};

void PrintTo(const Stall& s, std::ostream* os) { *os << s.backend; }

class StoreStallTest : public ::testing::TestWithParam<Stall> {};

TEST_P(StoreStallTest, FilesAreServedStoreRoutesAnswer503AndAllRecovers) {
  const Stall& c = GetParam();
  auto backend = test_backends::make(c.backend);
  if (!backend) GTEST_SKIP() << c.backend << " is not available here";
  auto store = backend->open();
  char tmpl[] = "/tmp/slots-stall-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path web = tmpl;
  std::ofstream(web / "index.html") << "<!doctype html><title>game</title>";

  ServerOptions o;
  o.port = 0;
  o.webRoot = web;
  o.threads = 1;
  o.posting.perAddress = {};
  o.posting.perDevice = {};  // a post retried while the store recovers is not over a rate
  o.store.threads = 2;
  o.store.maxQueued = 8;
  o.store.deadline = std::chrono::milliseconds(300);
  auto server = std::make_unique<LeaderboardServer>(*store, o);
  server->start();
  test_http::Client client("127.0.0.1", server->port());
  const std::string page = std::string(kPagePrefix) + "500/me";
  auto status = [](const test_http::Result& r) { return r ? r->status : -1; };
  ASSERT_EQ(status(client.Post(kScorePath, form("before", 100), kForm)), 200);
  ASSERT_EQ(status(client.Get(page)), 200);

  std::unique_ptr<WriteLock> lock;
  if (std::string(c.backend) == "redis") {
    static_cast<test_backends::RedisBackend&>(*backend).server().pause();
  } else {
    lock = std::make_unique<WriteLock>(static_cast<test_backends::SqliteBackend&>(*backend).path());
    ASSERT_TRUE(lock->locked());
  }
  // More store requests at once than store threads, each on its own connection.
  std::vector<std::future<test_http::Result>> posts, pages;
  for (int i = 0; i < 6; ++i) {
    auto request = [port = server->port(), page](bool post, int n) {
      test_http::Client cl("127.0.0.1", port);
      return post ? cl.Post(kScorePath, form("during" + std::to_string(n), n), kForm)
                  : cl.Get(page);
    };
    posts.push_back(std::async(std::launch::async, request, true, i));
    pages.push_back(std::async(std::launch::async, request, false, i));
  }
  for (int i = 0; i < 5; ++i) {
    auto file = client.Get("/index.html");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
  }
  for (auto& f : posts) {
    auto r = f.get();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(r->get_header_value("Retry-After"), "1");
  }
  for (auto& f : pages) EXPECT_EQ(status(f.get()), c.pagesStall ? 503 : 200);

  if (lock) lock->release();
  else static_cast<test_backends::RedisBackend&>(*backend).server().resume();
  // Back: the next post is stored and shown. The store may take a moment to work off what
  // waited for it, and answers 503 meanwhile; it must not take long.
  auto recovered = [&](auto request) {
    test_http::Result r = request();
    for (int i = 0; i < 40 && r && r->status == 503; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      r = request();
    }
    return r;
  };
  ASSERT_EQ(status(recovered([&] { return client.Post(kScorePath, form("after", 900), kForm); })),
            200);
  auto r = recovered([&] { return client.Get(std::string(kPagePrefix) + "900/after"); });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(r->body.find(test_page::myRow(0, "1", "900")), std::string::npos) << r->body;
  server.reset();
  fs::remove_all(web);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreStallTest,
                         ::testing::Values(Stall{"redis", true}, Stall{"sqlite", false}),
                         [](const auto& p) { return std::string(p.param.backend); });

}  // namespace
