// Many clients that ask for a large file and read nothing: every answer in flight shares the
// one copy of the file, so the server's memory stays bounded however many there are.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app.h"
#include "process_memory.h"
#include "raw_socket.h"
#include "sqlite_store.h"
#include "static_files.h"

namespace fs = std::filesystem;
using namespace slots_server;
using namespace std::chrono_literals;
using test_http::RawConnection;

namespace {

// The server is not started here, because the test sets its own options and must first write the
// files it serves. TearDown still stops it before the store it refers to.
class StaticMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/slots-static-memory-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fs::create_directories(dir / "web");
    store = std::make_unique<SqliteStore>((dir / "scores.sqlite3").string());
  }
  void TearDown() override {
    server.reset();
    store.reset();
    fs::remove_all(dir);
  }
  void writeFile(const std::string& name, std::size_t bytes) {
    std::string text(bytes, 'x');
    // A letter at every 61st byte varies the content, so the file is not one single repeated byte.
    for (std::size_t i = 0; i < bytes; i += 61) text[i] = static_cast<char>('a' + i % 26);
    std::ofstream(dir / "web" / name, std::ios::binary) << text;
  }

  fs::path dir;
  std::unique_ptr<SqliteStore> store;
  std::unique_ptr<LeaderboardServer> server;
};

TEST_F(StaticMemoryTest, ClientsThatReadNothingShareOneCopyOfTheFile) {
  struct Case {
    const char* name;
    int connections;
  };
  // With a copy for each answer, 200 clients would need 800 MiB for this file and 1000 clients
  // about 810 MiB for the next, so sharing shows clearly in the peak.
  writeFile("big.bin", std::size_t{4} * 1024 * 1024);
  writeFile("library.json", std::size_t{829} * 1024);
  ServerOptions o;
  o.port = 0;
  o.threads = 2;
  o.webRoot = dir / "web";
  // All the clients come from the loopback address, so a limit per address would turn most of them
  // away.
  o.http.maxConnectionsPerAddress = 0;
  o.http.writeTimeout = 120s;  // the stalled answers stay in flight for the whole test
  server = std::make_unique<LeaderboardServer>(*store, o);
  server->start();
  for (const Case& c : {Case{"big.bin", 200}, Case{"library.json", 1000}}) {
    test_memory::PeakWatch peak;
    // Keeps every connection open until the end of the round; closing one early would end its
    // answer and free the memory being measured.
    std::vector<std::unique_ptr<RawConnection>> conns;
    for (int i = 0; i < c.connections; ++i) {
      conns.push_back(std::make_unique<RawConnection>(server->port()));
      ASSERT_TRUE(
          conns.back()->send(std::string("GET /") + c.name + " HTTP/1.1\r\nHost: x\r\n\r\n"))
          << c.name << " " << i;
    }
    // Waits until each client has something to read, so every answer has begun before the peak is
    // taken.
    for (auto& conn : conns) ASSERT_TRUE(conn->waitReadable(30s)) << c.name;
    EXPECT_LT(peak.aboveStartBytes(), test_memory::kAttackBound)
        << c.name << " x " << c.connections;
  }
}

TEST(FileCache, KeepsOneCopyUntilTheFileChanges) {
  char tmpl[] = "/tmp/slots-file-cache-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path file = fs::path(tmpl) / "app.js";
  std::ofstream(file) << "one";
  FileCache cache;
  auto first = cache.load(file, "");
  auto again = cache.load(file, "");
  ASSERT_TRUE(first && again);
  // Compares the pointers, not the text: equal content in two buffers would still mean a second
  // read.
  EXPECT_EQ(first->bytes.get(), again->bytes.get()) << "read once per answer";
  EXPECT_EQ(*first->bytes, "one");
  // A rebuilt file (another size, another time) is read again, under a new validator.
  std::ofstream(file) << "second";
  // Moves the time on by two seconds, because both writes can fall within one tick of a coarse
  // file clock.
  fs::last_write_time(file, fs::last_write_time(file) + 2s);
  auto changed = cache.load(file, "");
  ASSERT_TRUE(changed);
  EXPECT_EQ(*changed->bytes, "second");
  EXPECT_NE(changed->etag, first->etag);
  // The first result still owns its bytes, so the cache must replace its entry and never overwrite
  // the old buffer.
  EXPECT_EQ(*first->bytes, "one") << "an answer in flight keeps the bytes it started with";
  EXPECT_FALSE(cache.load(fs::path(tmpl) / "missing.js", ""));
  fs::remove_all(tmpl);
}

}  // namespace
