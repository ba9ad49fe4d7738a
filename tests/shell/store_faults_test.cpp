#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

#include "support/game_harness.h"

using testing_support::GameHarness;
using testing_support::readText;

namespace {

const char* const restored = "Saved game restored";
const char* const startedNew = "New game started";
const char* const savesFailing = "Progress cannot be saved";

// The titles of the dialogs shown since the last look.
std::vector<std::string> dialogTitles(GameHarness& g) {
  std::vector<std::string> out;
  for (auto& e : g.entries("dialog.show")) out.push_back(e.str("title"));
  return out;
}

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A change to a stored copy's text; nothing: the file is removed.
using Damage = std::function<std::optional<std::string>(const std::string&)>;

std::optional<std::string> kept(const std::string& t) { return t; }
std::optional<std::string> removed(const std::string&) { return std::nullopt; }
std::optional<std::string> truncated(const std::string& t) { return t.substr(0, t.size() / 2); }
std::optional<std::string> zeroFilled(const std::string& t) { return std::string(t.size(), '\0'); }
std::optional<std::string> randomBytes(const std::string& t) {
  std::mt19937 bytes(19);
  std::string out(t.size(), ' ');
  for (auto& c : out) c = static_cast<char>(bytes() & 0xFF);
  return out;
}
// 123489 becomes 163489: one bit of one digit.
std::optional<std::string> flippedBit(const std::string& t) {
  std::string out = t;
  out[out.find("123489") + 1] ^= 0x04;
  return out;
}
// As earlier builds wrote it: no checksum.
std::optional<std::string> withoutChecksum(const std::string& t) {
  return t.substr(0, t.find(",\"#crc32\"")) + "}";
}
std::optional<std::string> withBom(const std::string& t) { return "\xEF\xBB\xBF" + t; }
std::optional<std::string> oldStoreWithBom(const std::string& t) {
  return withBom(*withoutChecksum(t));
}
// An old store whose balance no longer reads as a number, with a credit of 36 in play.
std::optional<std::string> unreadableBalanceWithCredit(const std::string& t) {
  std::string out = *withoutChecksum(t);
  const std::string balance = "\"value\":123489";
  out.replace(out.find(balance), balance.size(), "\"value\":\"12?489\"");
  out.insert(1, R"("creditsInPlay":{"type":"string","value":"[{\"id\":1,\"source\":\"spin\",)"
                R"(\"amount\":36,\"diamonds\":0}]"},)");
  return out;
}

}  // namespace

// Two saves are stored: 100,000 credits at level 3, then 123,489 at level 4. The current copy
// holds the second, the last good copy the first; each is damaged as the row says.
TEST(StoreFaults, ADamagedCopyGivesWayToTheLastGoodOneAndOnlyBothBadStartNew) {
  struct Case {
    const char* what;
    Damage current, last;
    double balance, level;
    const char* notice;  // the dialog's title; nullptr: none
    bool currentAside, lastAside;
  };
  const Case cases[] = {
      {"intact", kept, kept, 123489, 4, nullptr, false, false},
      {"truncated", truncated, kept, 100000, 3, restored, true, false},
      {"zero-filled", zeroFilled, kept, 100000, 3, restored, true, false},
      {"random bytes", randomBytes, kept, 100000, 3, restored, true, false},
      {"a flipped bit in the balance", flippedBit, kept, 100000, 3, restored, true, false},
      {"a byte-order mark", withBom, kept, 123489, 4, nullptr, false, false},
      {"an old store with a byte-order mark", oldStoreWithBom, removed, 123489, 4, nullptr, false,
       false},
      {"an old store, no checksum, no last copy", withoutChecksum, removed, 123489, 4, nullptr,
       false, false},
      {"the current copy gone", removed, kept, 100000, 3, restored, false, false},
      {"an unreadable balance with a credit in play", unreadableBalanceWithCredit, kept, 100000, 3,
       restored, true, false},
      {"an unreadable balance with a credit in play, no last copy", unreadableBalanceWithCredit,
       removed, 50000, 1, startedNew, true, false},
      {"both copies bad", truncated, zeroFilled, 50000, 1, startedNew, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness g;
    g.preset(R"({"balance": 100000, "levelNumber": 3, "diamond": 5})");
    g.preset(R"({"balance": 123489, "levelNumber": 4, "diamond": 7})");
    g.stop();
    const auto current = g.dir() / "myScoresObject.json";
    const auto last = g.dir() / "myScoresObject.last.json";
    std::map<std::filesystem::path, std::string> damaged;
    for (auto [path, damage] : {std::pair{current, c.current}, std::pair{last, c.last}}) {
      auto text = damage(readText(path.string()));
      if (text) {
        writeText(path, *text);
        damaged[path] = *text;
      } else {
        std::filesystem::remove(path);
      }
    }

    g.start();
    g.advance(4500);  // the lobby
    auto p = g.profile();
    EXPECT_EQ(p["balance"].asNumber(), c.balance);
    EXPECT_EQ(p["levelNumber"].asNumber(), c.level);
    EXPECT_FALSE(p.has("creditsInPlay"));
    EXPECT_EQ(dialogTitles(g),
              c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{});
    // What did not read is kept as it was.
    for (auto [path, aside] : {std::pair{current, c.currentAside}, std::pair{last, c.lastAside}}) {
      auto kept = std::filesystem::path(path.string() + ".unreadable");
      EXPECT_EQ(std::filesystem::exists(kept), aside) << kept;
      if (aside) { EXPECT_EQ(readText(kept.string()), damaged[path]); }
    }

    // The next start finds the copy that was repaired: the same balance, nothing to tell.
    g.start();
    g.advance(4500);
    EXPECT_EQ(g.profile()["balance"].asNumber(), c.balance);
    EXPECT_EQ(dialogTitles(g), std::vector<std::string>{});
  }
}

TEST(StoreFaults, ARefusedSaveIsRetriedAndThePlayerToldOnce) {
  GameHarness g;
  g.start();
  g.advance(4500);
  g.entries();
  g.tap("lobby.settingsBtn");
  g.backend->setFailSaves(true);
  g.tap("settings.notificationBtn");  // off, refused
  g.advance(1000);
  EXPECT_EQ(dialogTitles(g), std::vector<std::string>{}) << "told only once the retry fails too";
  g.advance(1500);
  EXPECT_EQ(dialogTitles(g), std::vector<std::string>{savesFailing});
  g.cmd("dialog OK");
  g.tap("settings.notificationBtn");  // on, refused
  g.advance(5000);
  EXPECT_EQ(dialogTitles(g), std::vector<std::string>{}) << "once a run";

  // The device takes writes again before the retry: the retry keeps what was refused.
  g.tap("settings.notificationBtn");  // off, refused
  g.backend->setFailSaves(false);
  g.advance(2500);
  g.start();
  EXPECT_FALSE(g.profile()["notificationStatus"].asBool(true));
}
