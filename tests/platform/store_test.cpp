#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"
#include "platform/store.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
struct StoreFixture : ::testing::Test {
  fs::path dir;
  std::unique_ptr<Runtime> rt;
  HeadlessBackend* backend = nullptr;
  void SetUp() override {
    char tmpl[] = "/tmp/slots-store-XXXXXX";
    dir = mkdtemp(tmpl);
    restart();
  }
  void TearDown() override { fs::remove_all(dir); }
  void restart() {
    rt.reset();  // the store folder is one game's at a time
    HeadlessBackend::Options o;
    o.storeDir = dir.string();
    auto b = std::make_unique<HeadlessBackend>(o);
    backend = b.get();
    rt = std::make_unique<Runtime>(std::move(b));
    setRuntime(rt.get());
  }
  Store open() { return Store(rt->device(), "myScoresObject"); }
};
}  // namespace

TEST_F(StoreFixture, EveryTypeSurvivesSaveAndReload) {
  {
    Store s = open();
    EXPECT_TRUE(s.get("balance").missing());
    s.setNumber("balance", 50000);
    s.setNumber("half", 0.5);
    s.setString("ratedStatus", "rated");
    s.setBool("notificationStatus", false);
    s.setDate("lastPlayed", 1766484900000.0);
    s.setString("quoted", "a\"b");
    ASSERT_TRUE(s.save());
  }
  // The text stored copies of the game read, with the CRC-32 (zlib's) of the text without it.
  std::ifstream in(dir / "myScoresObject.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "{\"balance\":{\"type\":\"number\",\"value\":50000},\"half\":{\"type\":\"number\","
            "\"value\":0.5},"
            "\"lastPlayed\":{\"type\":\"date\",\"value\":1766484900000},"
            "\"notificationStatus\":{\"type\":\"boolean\",\"value\":false},"
            "\"quoted\":{\"type\":\"string\",\"value\":\"a\\\"b\"},"
            "\"ratedStatus\":{\"type\":\"string\",\"value\":\"rated\"},"
            "\"#crc32\":\"6a303230\"}");
  restart();
  Store s = open();
  EXPECT_EQ(s.number("balance"), 50000);
  EXPECT_EQ(s.number("half"), 0.5);
  EXPECT_EQ(s.string("ratedStatus"), "rated");
  EXPECT_EQ(s.boolean("notificationStatus"), false);
  EXPECT_EQ(s.date("lastPlayed"), 1766484900000.0);
  EXPECT_TRUE(s.get("neverWritten").missing());
}

// A save re-encodes only the entries changed since the last: the copy is the whole text all the
// same, whichever entries changed, came or went (the first one too).
TEST_F(StoreFixture, EachSaveWritesTheWholeCopyWhateverChanged) {
  Store s = open();
  auto saved = [&] {
    EXPECT_TRUE(s.save());
    std::ifstream in(dir / "myScoresObject.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, Store::copyText(s.values()));
  };
  s.setNumber("balance", 50000);
  s.setString("spinSessions", "[{\"phase\":\"reels\"}]");
  s.setBool("quickSpin", true);
  saved();
  s.setNumber("balance", 49997);  // the first entry
  saved();
  s.remove("balance");
  s.setString("spinSessions", "[]");
  saved();
  s.setNumber("aFirstKey", 1);
  s.setDate("zLastKey", 1766484900000.0);
  saved();
  s.setString("spinSessions", std::string(400, 'x'));  // longer than its room
  s.setNumber("aFirstKey", 2);
  saved();
  s.setString("spinSessions", "[]");
  s.set("aFirstKey", StoreValue{});  // set to nothing, then again
  saved();
  s.setNumber("aFirstKey", 3);
  saved();
  s.remove("quickSpin");
  s.remove("spinSessions");
  s.remove("zLastKey");
  s.remove("aFirstKey");
  saved();
}

TEST_F(StoreFixture, AValueOfAnotherTypeReadsAsMissing) {
  Store s = open();
  s.setString("balance", "abc");
  // A date is also kept as a number, but the type saved beside it decides: 5 stored as a number is
  // no date.
  s.setNumber("lastPlayed", 5);
  EXPECT_FALSE(s.number("balance").has_value());
  EXPECT_FALSE(s.date("lastPlayed").has_value());
  EXPECT_FALSE(s.boolean("balance").has_value());
  EXPECT_EQ(s.string("balance"), "abc");
}

TEST_F(StoreFixture, AnInterruptedSaveLeavesThePreviousCopyWhole) {
  {
    Store s = open();
    s.setNumber("balance", 1234);
    ASSERT_TRUE(s.save());
  }
  // A save cut short by a crash leaves at most a partial temporary file beside the store ...
  std::ofstream(dir / "myScoresObject.json.tmp") << "{\"balance\":{\"type\":\"num";
  // ... and a save that fails (a full disk) reports it and leaves the stored copy alone.
  {
    Store s = open();
    s.setNumber("balance", 99);
    backend->setFailSaves(true);
    EXPECT_FALSE(s.save());
    EXPECT_EQ(s.number("balance"), 99);  // still in memory for the run
  }
  // This drops the 99 held in memory, so 1234 can only come from the file.
  restart();
  EXPECT_EQ(open().number("balance"), 1234);
}

TEST_F(StoreFixture, AnUnreadableStoreIsSetAsideNotOverwritten) {
  std::ofstream(dir / "myScoresObject.json") << "not json at all";
  Store s = open();
  EXPECT_TRUE(s.values().empty());
  s.setNumber("balance", 50000);
  ASSERT_TRUE(s.save());
  std::ifstream kept(dir / "myScoresObject.json.unreadable");
  std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "not json at all");
}

TEST_F(StoreFixture, TheStoreFolderIsOneGamesAtATime) {
  HeadlessBackend::Options o;
  o.storeDir = dir.string();
  EXPECT_THROW(HeadlessBackend second(o), StoreInUse);
  restart();  // the first one's lock went with it
  o.storeDir = (dir / "no such folder").string();
  EXPECT_THROW(HeadlessBackend nowhere(o), std::runtime_error);
}
