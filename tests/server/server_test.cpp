// The leaderboard server end to end on an ephemeral port, with a temporary score file and web
// root; and its input checks, page formatting and file lookup as tables.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "accept_encoding.h"
#include "app.h"
#include "device_token.h"
#include "http_client.h"
#include "input.h"
#include "page.h"
#include "page_rows.h"
#include "sqlite_store.h"
#include "static_files.h"

namespace fs = std::filesystem;
using namespace slots_server;
using test_page::myRow;

namespace {

// Parent folders come first because an ofstream does not create them, and a failed open would go
// unnoticed here. Binary mode and the string's own length keep embedded zero bytes whole. An
// existing file is replaced, which the validator test relies on.
void writeFile(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

// Each value is percent-encoded on its own, so an "&" or a newline inside one reaches the server
// as data instead of splitting the form. Tests add repeated or broken fields by appending to the
// result.
std::string form(const std::string& status, const std::string& device, const std::string& score,
                 const std::string& userData) {
  return "status=" + test_http::encodeQueryParam(status) +
         "&deviceID=" + test_http::encodeQueryParam(device) +
         "&score=" + test_http::encodeQueryParam(score) +
         "&userData=" + test_http::encodeQueryParam(userData);
}

// Escapes every byte that is not a letter or digit, so a device id stays one path segment even
// when it holds a "/": "a/b" becomes "a%2Fb".
std::string pctEncode(const std::string& s) {
  std::string out;
  for (const char ch : s) {
    // std::isalnum is undefined for negative values other than EOF, and a sign-extended byte would
    // print as eight hex digits instead of two.
    const auto c = static_cast<unsigned char>(ch);
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    out += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(buf);
  }
  return out;
}

// Every test gets its own folder, store, running server and client, so row counts start at zero
// and no test sees another's scores.
class ServerTest : public ::testing::Test {
 protected:
  // A failed ASSERT here returns at once. GoogleTest then skips the test body but still calls
  // TearDown, which copes because resetting a null pointer does nothing.
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/slots-server-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    web = dir / "web";
    writeFile(web / "index.html", "<!doctype html><title>game</title>");
    // The length is given because the literal starts with a zero byte: built from a plain C
    // string, the content would be empty.
    writeFile(web / "slots.wasm", std::string("\0asm\1\0\0\0", 8));
    writeFile(web / "slots.js", "export {};");
    writeFile(web / "manifest.webmanifest", "{}");
    writeFile(web / "config.json", "{}");
    writeFile(web / "icons" / "icon.svg", "<svg/>");
    writeFile(web / ".hidden", "hidden");
    writeFile(dir / "secret.txt", "TOP-SECRET");
    // The link leads from inside the web root to the folder that holds secret.txt.
    // "/link/secret.txt" therefore has no dots to catch, and only a look at where the path really
    // ends can refuse it.
    fs::create_symlink(dir, web / "link");
    store = std::make_unique<SqliteStore>((dir / "scores.sqlite3").string());
    ServerOptions o;
    // Port 0 lets the system pick a free port, so tests can run side by side. The real number is
    // read from the server after start().
    o.port = 0;
    o.webRoot = web;
    o.threads = 4;
    o.posting
        .perAddress = {};  // every client here is loopback; the limits have a test of their own
    server = std::make_unique<LeaderboardServer>(*store, o);
    server->start();
    client = std::make_unique<test_http::Client>("127.0.0.1", server->port());
  }
  // The server was given the store by reference, so it must go before the store does. The folder
  // goes last, since it holds both the database file and the web root.
  void TearDown() override {
    client.reset();
    server.reset();
    store.reset();
    fs::remove_all(dir);
  }

  // Returns -1 when no answer came at all, so a broken connection shows up as a wrong status and
  // not as a null dereference.
  int post(const std::string& body, const std::string& type = "application/x-www-form-urlencoded") {
    auto r = client->Post(kScorePath, body, type.c_str());
    return r ? r->status : -1;
  }
  int postScore(const std::string& device, const std::string& score, int level) {
    return post(
        form("postScore", device, score, "{\"levelNumber\": " + std::to_string(level) + "}"));
  }
  // Only the device is encoded; the balance goes into the path as given, so callers must pass text
  // that is valid in an address.
  test_http::Result page(const std::string& balance, const std::string& device) {
    return client->Get(std::string(kPagePrefix) + balance + "/" + pctEncode(device));
  }
  // The exact bytes of a request line, past any client-side normalisation.
  std::string raw(const std::string& target) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(server->port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // An empty answer stands for a failed connection. RefusesPathsOutsideTheWebRoot then fails on
    // its status check, so an unreachable server cannot pass for a refusal.
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return "";
    // "Connection: close" asks the server to hang up after one answer. The read loop below ends
    // only at end of stream or on an error, so a kept-alive connection would hold it up.
    std::string req = "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    (void)!::write(s, req.data(), req.size());
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(s, buf, sizeof buf)) > 0;)
      out.append(buf, static_cast<std::size_t>(n));
    ::close(s);
    return out;
  }

  // Members are destroyed in reverse order, so even without TearDown the client would go before
  // the server and the server before the store.
  fs::path dir, web;
  std::unique_ptr<SqliteStore> store;
  std::unique_ptr<LeaderboardServer> server;
  std::unique_ptr<test_http::Client> client;
};

TEST_F(ServerTest, PostedScoreAppearsOnThePage) {
  const std::string id = "3B5F1E2A9C7D4E8F0A1B2C3D4E5F6A7B";
  ASSERT_EQ(postScore(id, "1234567", 7), 200);
  auto r = page("1234567", id);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8");
  // A plain post is listed apart, unverified.
  EXPECT_NE(r->body.find(myRow(0, "7", "1,234,567")), std::string::npos) << r->body;
  // The page names a player by the short tag made from the device id, which lets a player be
  // recognised while the id itself stays off the page.
  EXPECT_NE(r->body.find(playerTag(id)), std::string::npos);
  EXPECT_EQ(r->body.find(id), std::string::npos) << "the whole device id is never shown";
  EXPECT_EQ(r->body.find("http"), std::string::npos) << "no external resources";
  EXPECT_EQ(store->count(), 1);
}

TEST_F(ServerTest, MalformedPostsAreRefusedAndNothingIsStored) {
  const std::string ok = "{\"levelNumber\": 1}";
  struct Case {
    const char* what;
    std::string body;
    // The defaults fit nearly every row, so a row names a type or status only when that is the
    // point of the case.
    std::string type = "application/x-www-form-urlencoded";
    int status = 400;
  };
  // Each row spoils one thing in an otherwise good form. Two rows differ in size only: 4000 bytes
  // of padding is still read and refused with 400, while a mebibyte is cut off earlier with 413.
  std::vector<Case> cases = {
      {"no status", "deviceID=a&score=1&userData=" + test_http::encodeQueryParam(ok)},
      {"no deviceID", "status=postScore&score=1&userData=" + test_http::encodeQueryParam(ok)},
      {"no score", "status=postScore&deviceID=a&userData=" + test_http::encodeQueryParam(ok)},
      {"no userData", "status=postScore&deviceID=a&score=1"},
      {"empty body", ""},
      {"other status", form("getScore", "a", "1", ok)},
      {"field twice", form("postScore", "a", "1", ok) + "&score=2"},
      {"bad escape", form("postScore", "a", "1", ok) + "&x=%G1"},
      {"not a form", form("postScore", "a", "1", ok), "application/json"},
      {"score words", form("postScore", "a", "lots", ok)},
      {"score exponent", form("postScore", "a", "1e5", ok)},
      {"score negative", form("postScore", "a", "-5", ok)},
      {"score nan", form("postScore", "a", "nan", ok)},
      {"score inf", form("postScore", "a", "inf", ok)},
      {"score hex", form("postScore", "a", "0x10", ok)},
      {"score grouped", form("postScore", "a", "1,000", ok)},
      {"score spaced", form("postScore", "a", " 1", ok)},
      {"score too big", form("postScore", "a", "10000000000000001", ok)},
      {"score empty", form("postScore", "a", "", ok)},
      {"device empty", form("postScore", "", "1", ok)},
      {"device too long", form("postScore", std::string(129, 'a'), "1", ok)},
      {"device control byte", form("postScore", std::string("a\nb"), "1", ok)},
      {"device space", form("postScore", "a b", "1", ok)},
      {"json cut", form("postScore", "a", "1", "{\"levelNumber\": 1")},
      {"json no value", form("postScore", "a", "1", "{\"levelNumber\": }")},
      {"json array", form("postScore", "a", "1", "[1]")},
      {"json nested", form("postScore", "a", "1", "{\"levelNumber\": 1, \"x\": {\"y\": 2}}")},
      {"json twice", form("postScore", "a", "1", "{\"levelNumber\": 1, \"levelNumber\": 2}")},
      {"json trailing", form("postScore", "a", "1", "{\"levelNumber\": 1} x")},
      {"json no level", form("postScore", "a", "1", "{\"level\": 1}")},
      {"level fraction", form("postScore", "a", "1", "{\"levelNumber\": 1.5}")},
      {"level negative", form("postScore", "a", "1", "{\"levelNumber\": -1}")},
      {"level huge", form("postScore", "a", "1", "{\"levelNumber\": 100000}")},
      {"level string", form("postScore", "a", "1", "{\"levelNumber\": \"1\"}")},
      {"userData too long",
       form("postScore", "a", "1",
            "{\"levelNumber\": 1, \"pad\": \"" + std::string(300, 'x') + "\"}")},
      {"body over the form limit",
       form("postScore", "a", "1", ok) + "&pad=" + std::string(4000, 'x')},
      {"body over the payload limit",
       form("postScore", "a", "1", ok) + "&pad=" + std::string(1 << 20, 'x'),
       "application/x-www-form-urlencoded", 413},
  };
  // EXPECT and not ASSERT, so one run reports every case that goes wrong, each under its own
  // label.
  for (const Case& c : cases) EXPECT_EQ(post(c.body, c.type), c.status) << c.what;
  EXPECT_EQ(store->count(), 0);
  // The same form, well made, is taken: the cases above fail for their own fault.
  EXPECT_EQ(post(form("postScore", "a", "1", ok)), 200);
  // An array is refused even under a key the server has no need of. The next post shows that extra
  // keys with string or boolean values are accepted, as is a fractional score.
  EXPECT_EQ(post(form("postScore", "b", "12.5", "{ \"levelNumber\" : 0 , \"v\": [] }")), 400);
  EXPECT_EQ(post(form("postScore", "b", "12.5", "{\"levelNumber\": 3, \"v\": \"x\", \"f\": true}")),
            200);
  // The two rows are "a" and "b". "b" was refused once and accepted once, so a refused post must
  // not have left anything behind.
  EXPECT_EQ(store->count(), 2);
}

TEST_F(ServerTest, TheLatestPostWins) {
  ASSERT_EQ(postScore("dev", "90000", 5), 200);
  ASSERT_EQ(postScore("dev", "300", 6), 200);  // a lower score still replaces the row
  auto mine = store->find("dev");
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->row.score, 300);
  EXPECT_EQ(mine->row.level, 6);
  EXPECT_EQ(store->count(), 1);
  auto r = page("300", "dev");
  ASSERT_TRUE(r);
  // The old score is searched for in its grouped form, "90,000", because that is how the page
  // would print it; "90000" would be absent either way.
  EXPECT_EQ(r->body.find("90,000"), std::string::npos);
}

TEST_F(ServerTest, RanksFollowVerifiedScoresAndTiesShareARank) {
  // Stored as the server's replay stores them, in this order; "b" and "c" tie, "b" first.
  const std::vector<std::pair<std::string, double>> rows = {
      {"d", 10}, {"b", 500}, {"a", 9000}, {"c", 500}, {"e", 0}};
  // Writes straight to the store because a form post is always listed as unverified here. The last
  // field marks the row as verified, which is what earns a rank.
  for (const auto& [id, score] : rows) store->put({id, score, 1, true});
  // Only the level changes, from 1 to 2. Were the time of arrival renewed on an equal score, "b"
  // would fall behind "c" and the order check below would fail.
  store->put({"b", 500, 2, true});  // the same score again keeps "b" ahead of "c"
  // Posts without a replay are listed apart, best first, and take no rank.
  ASSERT_EQ(postScore("loose-low", "100", 1), 200);
  ASSERT_EQ(postScore("loose-high", "99999", 1), 200);

  auto r = page("600", "newcomer");
  ASSERT_TRUE(r);
  std::size_t last = 0;
  // A rank is one more than the number of higher scores. 9000 is #1, the two scores of 500 both
  // have one above them and are #2, 10 has three above it and is #4, and 0 is #5.
  for (const char* rank : {"#1", "#2", "#2", "#4", "#5"}) {
    std::size_t at = r->body.find("<td>" + std::string(rank) + "</td>", last);
    ASSERT_NE(at, std::string::npos) << rank;
    // Starting one past the last match forces the second "#2" to be a different cell; from the
    // same position the search would find the first one again.
    last = at + 1;
  }
  last = 0;
  // Tags must appear in this order down the page: verified rows by score with the tie in order of
  // arrival, then the unverified ones, 99,999 before 100.
  for (const char* id : {"a", "b", "c", "d", "e", "loose-high", "loose-low"}) {
    std::size_t at = r->body.find(playerTag(id));
    ASSERT_NE(at, std::string::npos) << id;
    EXPECT_GT(at, last) << id;
    last = at;
  }
  // The heading splits the page: the best unverified row must come after it and the last verified
  // row before it, although 99,999 beats every verified score.
  EXPECT_GT(r->body.find(playerTag("loose-high")), r->body.find("<h2>Unverified</h2>"));
  EXPECT_LT(r->body.find(playerTag("e")), r->body.find("<h2>Unverified</h2>"));
  // A device without a row is shown with the address's balance, apart: no replay has seen it.
  EXPECT_NE(r->body.find(myRow(0, "", "600")), std::string::npos) << r->body;
  EXPECT_NE(r->body.find("5 verified players &middot; 2 unverified"), std::string::npos);
  // A verified device below the shown rows still finds its own row, ranked, highlighted.
  ServerOptions o;
  o.port = 0;
  o.topCount = 2;
  // A second server on the same store, with room for two rows. As a local it is destroyed at the
  // end of the test body, before TearDown resets the store.
  LeaderboardServer small(*store, o);
  small.start();
  test_http::Client c("127.0.0.1", small.port());
  auto r2 = c.Get(std::string(kPagePrefix) + "10/d");
  ASSERT_TRUE(r2);
  // "d" ranks fourth and so lies below the two shown rows, yet its own row must appear with its
  // true rank. "e" is neither on top nor the viewer, so its tag must be absent.
  EXPECT_NE(r2->body.find(myRow(4, "1", "10")), std::string::npos) << r2->body;
  EXPECT_NE(r2->body.find("Rank <b>#4</b>"), std::string::npos);
  EXPECT_EQ(r2->body.find(playerTag("e")), std::string::npos);
}

// The unverified list shows only where it lists someone: a verified player alone on the board
// sees none; a viewer without a replayed row sees it, with themselves in it.
TEST_F(ServerTest, TheUnverifiedListShowsOnlyWhereItListsSomeone) {
  store->put({"ranked", 800, 3, true});
  // Both devices ask with the same balance, 800, so the only difference between the two pages is
  // whether the viewer has a verified row.
  for (const auto& [device, shown] :
       std::vector<std::pair<std::string, bool>>{{"ranked", false}, {"viewer", true}}) {
    auto r = page("800", device);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body.find("<h2>Unverified</h2>") != std::string::npos, shown) << device;
  }
}

TEST_F(ServerTest, EveryPlayerRowSaysWhetherItIsVerified) {
  store->put({"ranked", 800, 3, true});
  ASSERT_EQ(postScore("posted", "5000", 2), 200);
  // Covers the three kinds of viewer: one with a verified row, one with an unverified row and one
  // with no row at all.
  for (const char* device : {"ranked", "posted", "viewer"}) {
    auto r = page("1", device);
    ASSERT_TRUE(r);
    // Each row of a player (not the gap, not the head) carries the flag and a visible mark.
    std::size_t rows = 0, flagged = 0, marked = 0;
    // Walks the page from one "<tr" to the next. Moving on by one character is enough, as the same
    // tag cannot match again from there.
    for (std::size_t at = r->body.find("<tr"); at != std::string::npos;
         at = r->body.find("<tr", at + 1)) {
      std::string tr = r->body.substr(at, r->body.find("</tr>", at) - at);
      // Rows with a header cell and the gap row name no player, so they are left out of the count
      // that the flags and marks must equal.
      if (tr.find("<th") != std::string::npos || tr.find("gap") != std::string::npos) continue;
      ++rows;
      bool verified = tr.find("data-verified=\"true\"") != std::string::npos;
      if (verified || tr.find("data-verified=\"false\"") != std::string::npos) ++flagged;
      // The mark has to agree with the flag: a check mark on a verified row, a question mark on
      // any other. A row with the wrong sign stays uncounted and fails the comparison below.
      if (tr.find(verified ? "&#10003;" : "> ?<") != std::string::npos) ++marked;
    }
    // The store holds two players. "ranked" and "posted" are already among them, while "viewer"
    // adds a row of its own, which makes three.
    EXPECT_EQ(rows, std::string(device) == "viewer" ? 3u : 2u) << device;
    EXPECT_EQ(flagged, rows) << device;
    EXPECT_EQ(marked, rows) << device;
  }
  auto mine = page("5000", "posted");
  EXPECT_NE(mine->body.find("<b>Unverified</b>"), std::string::npos) << "the player's own box";
  EXPECT_NE(page("800", "ranked")->body.find("Rank <b>#1</b>"), std::string::npos);
}

TEST_F(ServerTest, ThePageHasItsLandmarkAndDescriptionAndAViewStoresNothing) {
  auto r = page("50000", "first");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // The meta tag is matched without its end, so the wording of the description can change freely.
  for (const char* part : {"<main>", "</main>", "<meta name=\"description\""})
    EXPECT_NE(r->body.find(part), std::string::npos) << part;
  EXPECT_EQ(store->count(), 0) << "a page view stores nothing";
}

TEST_F(ServerTest, PostsFromManyConnectionsAtOnceAreAllKept) {
  constexpr int kClients = 12, kPosts = 25;  // more clients than the server's 4 workers
  std::vector<std::thread> clients;
  clients.reserve(kClients);
  // Each thread writes only its own element, so the counters need no lock. They are read after
  // every join, which makes those writes visible to this thread.
  std::vector<int> failures(kClients, 0);
  for (int c = 0; c < kClients; ++c) {
    // The client number is captured by value, because the loop goes on changing its own while the
    // threads run. Everything else outlives them thanks to the joins.
    clients.emplace_back([&, c] {
      test_http::Client cl("127.0.0.1", server->port());
      for (int i = 0; i < kPosts; ++i) {
        auto r = cl.Post(kScorePath,
                         form("postScore", "c" + std::to_string(c) + "-" + std::to_string(i),
                              std::to_string(c * 1000 + i), "{\"levelNumber\": 1}"),
                         "application/x-www-form-urlencoded");
        if (!r || r->status != 200) ++failures[static_cast<std::size_t>(c)];
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(failures, std::vector<int>(kClients, 0));
  // Every post uses a device id of its own, such as "c3-7", so no post replaces another: 12
  // clients times 25 posts must leave exactly 300 rows.
  EXPECT_EQ(store->count(), kClients * kPosts);
  // Scores are client times 1000 plus post number, so the highest is 11 * 1000 + 24 = 11024, from
  // "c11-24".
  EXPECT_EQ(store->top(Board::Unverified, 1).at(0).row.deviceId, "c11-24");
}

TEST_F(ServerTest, HostileDeviceIdIsEscaped) {
  // The id contains no space, because a space is refused on posting and the text would never reach
  // the page. The slash in "<img/src=x>" separates the attribute instead.
  const std::string hostile = "<script>alert('x')</script>\"&<img/src=x>";
  ASSERT_EQ(postScore(hostile, "777", 2), 200);
  ASSERT_EQ(store->count(), 1);
  // One balance equals the stored score and the other does not, so the id is tried both where the
  // page agrees with the store and where it differs.
  for (const char* balance : {"777", "5"}) {
    auto r = page(balance, hostile);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body.find("<script"), std::string::npos);
    EXPECT_EQ(r->body.find("<img"), std::string::npos);
    // Stricter than escaping: the word must be missing altogether, so the id may not appear even
    // in harmless form.
    EXPECT_EQ(r->body.find("alert"), std::string::npos);
    EXPECT_NE(r->get_header_value("Content-Security-Policy").find("default-src 'none'"),
              std::string::npos);
  }
  // A bad balance or device id in the page's address is refused too.
  for (const std::string& path :
       {std::string(kPagePrefix) + "abc/dev", std::string(kPagePrefix) + "1e9/dev",
        std::string(kPagePrefix) + "5/" + std::string(200, 'a'),
        std::string(kPagePrefix) + "5/a%0Ab"}) {
    // Tries a balance of letters, one with an exponent, an id of 200 characters and an id whose
    // %0A decodes to a newline. These are the same rules that posts have to meet.
    auto r = client->Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 400) << path;
  }
}

TEST_F(ServerTest, ServesTheWebBuildWithItsTypes) {
  struct Case {
    const char* path;
    const char* type;
  };
  for (const Case& c :
       {Case{"/", "text/html; charset=utf-8"}, Case{"/slots.wasm", "application/wasm"},
        Case{"/slots.js", "text/javascript; charset=utf-8"},
        Case{"/manifest.webmanifest", "application/manifest+json; charset=utf-8"},
        Case{"/icons/icon.svg", "image/svg+xml"},
        Case{"/config.json", "application/json; charset=utf-8"}}) {
    auto r = client->Get(c.path);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, 200) << c.path;
    EXPECT_EQ(r->get_header_value("Content-Type"), c.type) << c.path;
  }
  auto wasm = client->Get("/slots.wasm");
  ASSERT_TRUE(wasm);
  // Compared with an explicit length, so all eight bytes count, including the zeros; a C string
  // would compare as empty.
  EXPECT_EQ(wasm->body, std::string("\0asm\1\0\0\0", 8));
  EXPECT_EQ(client->Get("/missing.js")->status, 404);
}

// Sent through raw() because a client library may tidy up the dots before sending. The targets
// climb out by plain, encoded and mixed dots, by an encoded slash or backslash, by the symlink and
// by a double slash; one names a dot file.
TEST_F(ServerTest, RefusesPathsOutsideTheWebRoot) {
  for (const char* target :
       {"/../secret.txt", "/%2e%2e/secret.txt", "/icons/../../secret.txt",
        "/icons/%2E%2E/%2E%2E/secret.txt", "/..%2fsecret.txt", "/link/secret.txt", "/.hidden",
        "/icons/..%5c..%5csecret.txt", "//etc/passwd"}) {
    std::string answer = raw(target);
    EXPECT_EQ(answer.find("TOP-SECRET"), std::string::npos) << target;
    EXPECT_EQ(answer.find("root:"), std::string::npos) << target;
    // "hidden" is the content of the dot file but also part of its address, so an error page that
    // repeats the requested path fails here too.
    EXPECT_EQ(answer.find("hidden"), std::string::npos) << target;
    // rfind with position 0 looks only at the start of the answer, so this tests a prefix. Any of
    // the three refusals will do, since which one is sent depends on the form of the path.
    EXPECT_TRUE(answer.rfind("HTTP/1.1 403", 0) == 0 || answer.rfind("HTTP/1.1 404", 0) == 0 ||
                answer.rfind("HTTP/1.1 400", 0) == 0)
        << target << "\n"
        << answer;
  }
}

TEST(StaticLookup, MapsPathsInsideTheRootOnly) {
  char tmpl[] = "/tmp/slots-static-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path dir = tmpl;
  fs::path root = dir / "root";
  writeFile(root / "index.html", "x");
  writeFile(root / "a" / "index.html", "x");
  writeFile(root / "a" / "b.js", "x");
  writeFile(dir / "rootless" / "x.js", "x");  // shares the root's name as a prefix
  // canonical() needs an existing path, so it comes after the files are written. It also resolves
  // links in the temporary folder's own path, so the root is in the same form as resolved files
  // under it.
  root = fs::canonical(root);
  struct Case {
    const char* path;
    Lookup want;
  };
  // "/a/" finds the index inside the folder, while "/a" without the slash names a folder and is
  // not found. Dot segments are refused even where they would stay inside the root, as in
  // "/a/../index.html".
  for (const Case& c :
       {Case{"/", Lookup::Found}, Case{"/a/", Lookup::Found}, Case{"/a/b.js", Lookup::Found},
        Case{"/a", Lookup::NotFound}, Case{"/nope", Lookup::NotFound},
        Case{"/../rootless/x.js", Lookup::Refused}, Case{"/a/../index.html", Lookup::Refused},
        Case{"/./index.html", Lookup::Refused}, Case{"//index.html", Lookup::Refused},
        Case{"/a\\b.js", Lookup::Refused}, Case{"relative", Lookup::Refused},
        Case{"/.git/config", Lookup::Refused}}) {
    EXPECT_EQ(findStaticFile(root, c.path).result, c.want) << c.path;
  }
  // The length of 15 is 11 for "/index.html", one for the zero byte and three for ".js". A C file
  // call would stop at the zero and open index.html, while the name appears to end in ".js".
  EXPECT_EQ(findStaticFile(root, std::string_view("/index.html\0.js", 15)).result, Lookup::Refused);
  EXPECT_EQ(mimeType("GAME.WASM"), "application/wasm");
  EXPECT_EQ(mimeType("sw.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mimeType("data.bin"), "application/octet-stream");
  // The dot belongs to the folder, not to the file name, so it must not be taken for the start of
  // an extension.
  EXPECT_EQ(mimeType("dir.d/noext"), "application/octet-stream");
  fs::remove_all(dir);
}

TEST(Page, FormatsScoresAndEscapes) {
  struct Case {
    double v;
    const char* want;
  };
  // Whole numbers print without decimals and 12.5 keeps its one, while 0.999 rounds up to "1".
  // 1e15 is the largest score that checkScore accepts and must not switch to exponent form.
  for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{50000, "50,000"},
                        Case{1234567, "1,234,567"}, Case{12.5, "12.5"}, Case{0.999, "1"},
                        Case{1e15, "1,000,000,000,000,000"}})
    EXPECT_EQ(groupDigits(c.v), c.want) << c.v;
  EXPECT_EQ(escapeHtml("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
  EXPECT_EQ(playerTag("abc"), playerTag("abc"));
  // True of this pair, not of all ids: a tag has six characters, so two of the many possible ids
  // can share one.
  EXPECT_NE(playerTag("abc"), playerTag("abd"));
  EXPECT_EQ(playerTag("abc").size(), 6u);
  EXPECT_EQ(playerLabel("abc"), "Player " + playerTag("abc"));
}

TEST(Input, ScoresAreFinitePlainDecimals) {
  struct Case {
    const char* text;
    double want;  // NaN: refused
  };
  // NaN can mark a refusal because no accepted score is NaN. It is unequal even to itself, so the
  // check below has to use isnan.
  const double no = std::nan("");
  // The limit is inclusive: 1e15 passes and one more is refused. A decimal point needs digits on
  // both sides, and the long run of zeros is refused although its value is only 1.
  for (const Case& c :
       {Case{"0", 0}, Case{"50000", 50000}, Case{"12.25", 12.25}, Case{"1000000000000000", 1e15},
        Case{"1000000000000001", no}, Case{"1.", no}, Case{".5", no}, Case{"+1", no},
        Case{"1e3", no}, Case{"Infinity", no}, Case{"1_000", no}, Case{"", no},
        Case{"00000000000000000000000001", no}}) {
    // The result holds either a number or a Refusal. If a good score were refused, std::get would
    // throw and GoogleTest would report the exception as a failure.
    auto got = checkScore(c.text);
    if (std::isnan(c.want)) EXPECT_TRUE(std::holds_alternative<Refusal>(got)) << c.text;
    else EXPECT_EQ(std::get<double>(got), c.want) << c.text;
  }
}

}  // namespace

namespace {

TEST(AcceptEncoding, PicksTheBestSiblingByQValue) {
  struct Case {
    const char* header;
    bool br, gz;
    Encoding want;
  };
  const Encoding B = Encoding::Brotli, G = Encoding::Gzip, I = Encoding::Identity;
  // The flags say which compressed siblings exist. Brotli wins a tie, and "*" covers only codings
  // not named themselves, so "*;q=0.5, br;q=0" gives gzip. A q-value that is malformed or above 1
  // drops its coding, and the plain file remains the answer even when the header rules out
  // everything.
  for (const Case& c :
       {Case{"", true, true, I},  // no header: nothing but the file itself
        Case{"gzip, deflate, br", true, true, B}, Case{"gzip, deflate, br", false, true, G},
        Case{"gzip, deflate, br", false, false, I}, Case{"gzip", true, true, G},
        Case{"br;q=0.5, gzip;q=0.8", true, true, G}, Case{"br;q=1.0, gzip;q=1", true, true, B},
        Case{"br;q=0, gzip", true, true, G}, Case{"BR, GZIP", true, true, B},
        Case{"*", true, true, B}, Case{"*;q=0.5, br;q=0", true, true, G},
        Case{"identity;q=1, gzip;q=0.5", true, true, I}, Case{"identity;q=0, *;q=0", true, true, I},
        Case{"br;q=abc, gzip", true, true, G}, Case{"br;q=2, gzip", true, true, G},
        Case{"br ; q=0.001", true, true, B}, Case{"x-gzip", false, true, G},
        Case{"deflate", true, true, I}, Case{",,;;, br", true, true, B}}) {
    EXPECT_EQ(chooseEncoding(c.header, c.br, c.gz), c.want)
        << c.header << " br=" << c.br << " gz=" << c.gz;
  }
}

TEST(StaticCaching, HashedNamesAreKeptAYearThePageAndWorkerRevalidated) {
  struct Case {
    const char* name;
    const char* want;
  };
  // 31536000 seconds is 365 days of 86400 seconds. So long a life suits only names that change
  // with their content.
  const char* year = "public, max-age=31536000, immutable";
  const char* revalidate = "public, max-age=0, must-revalidate";
  // Eight or sixteen hex digits between dots count as a hash, and seven do not. "deadbeef00.js"
  // has the digits but no name in front of them. A page is never kept, even with a hash in its
  // name.
  for (const Case& c : {Case{"index.html", "no-cache"}, Case{"sw.js", "no-cache"},
                        Case{"slots.wasm", revalidate}, Case{"slots.3f9ac1d2.wasm", year},
                        Case{"host.0123456789abcdef.js", year}, Case{"host.3f9ac1d.js", revalidate},
                        Case{"library.json", revalidate}, Case{"deadbeef00.js", revalidate},
                        Case{"a.facade12.b.css", year}, Case{"page.3F9AC1D2.html", "no-cache"}}) {
    EXPECT_EQ(cacheControl(c.name), c.want) << c.name;
  }
}

}  // namespace

TEST_F(ServerTest, SendsCompressedSiblingsByAcceptEncodingWithValidators) {
  writeFile(web / "slots.js.br", "BROTLI");
  writeFile(web / "slots.js.gz", "GZIP");
  writeFile(web / "config.json.gz", "GZIP-CONFIG");
  writeFile(web / "icons" / "icon.png", "PNG");
  writeFile(web / "icons" / "icon.png.gz", "never sent: pictures are sent as they are");
  struct Case {
    const char* path;
    const char* acceptEncoding;  // nullptr: no header
    const char* encoding;        // the Content-Encoding answered, "" for none
    const char* body;
    // Vary is expected whenever a compressed sibling could be chosen, even if the plain file is
    // sent this time; otherwise a shared cache could hand one client's encoding to another.
    bool vary;
  };
  for (const Case& c : {Case{"/slots.js", "gzip, deflate, br", "br", "BROTLI", true},
                        Case{"/slots.js", "gzip", "gzip", "GZIP", true},
                        Case{"/slots.js", nullptr, "", "export {};", true},
                        Case{"/slots.js", "br;q=0, gzip;q=0", "", "export {};", true},
                        Case{"/config.json", "gzip, br", "gzip", "GZIP-CONFIG", true},
                        Case{"/icons/icon.svg", "gzip, br", "", "<svg/>", false},
                        Case{"/icons/icon.png", "gzip, br", "", "PNG", false}}) {
    test_http::Headers h;
    if (c.acceptEncoding) h["Accept-Encoding"] = c.acceptEncoding;
    auto r = client->Get(c.path, h);
    ASSERT_TRUE(r) << c.path;
    std::string what = std::string(c.path) + " with " +
                       (c.acceptEncoding ? c.acceptEncoding : "no Accept-Encoding");
    EXPECT_EQ(r->status, 200) << what;
    EXPECT_EQ(r->get_header_value("Content-Encoding"), c.encoding) << what;
    EXPECT_EQ(r->body, c.body) << what;
    EXPECT_EQ(r->get_header_value("Vary"), c.vary ? "Accept-Encoding" : "") << what;
    // The type comes from the address asked for, not from the sibling that supplied the bytes, so
    // a ".br" file still goes out as JavaScript.
    EXPECT_EQ(r->get_header_value("Content-Type"), mimeType(c.path)) << what;

    // The validator names this encoding's bytes: asking again with it answers 304, no body.
    std::string etag = r->get_header_value("ETag");
    ASSERT_FALSE(etag.empty()) << what;
    // The header may list several validators. The matching one stands second, so comparing the
    // whole header, or only its first entry, would miss it.
    h["If-None-Match"] = "\"other\", " + etag;
    auto again = client->Get(c.path, h);
    ASSERT_TRUE(again) << what;
    EXPECT_EQ(again->status, 304) << what;
    EXPECT_EQ(again->body, "") << what;
    EXPECT_EQ(again->get_header_value("ETag"), etag) << what;
  }
  // Each encoding has its own validator; a stale one gets the whole file.
  auto br = client->Get("/slots.js", {{"Accept-Encoding", "br"}});
  auto gz = client->Get("/slots.js", {{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(br && gz);
  EXPECT_NE(br->get_header_value("ETag"), gz->get_header_value("ETag"));
  // Presents the Brotli validator while asking for gzip. A 304 here would leave the client with
  // bytes in the wrong encoding.
  auto stale = client->Get(
      "/slots.js", {{"Accept-Encoding", "gzip"}, {"If-None-Match", br->get_header_value("ETag")}});
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->status, 200);
  EXPECT_EQ(stale->body, "GZIP");
  // A new build of a file is a new validator.
  std::string before = client->Get("/slots.wasm")->get_header_value("ETag");
  // One byte longer than before, so the size differs even if both writes fall within the same tick
  // of the file clock.
  writeFile(web / "slots.wasm", std::string("\0asm\1\0\0\0\1", 9));
  EXPECT_NE(client->Get("/slots.wasm")->get_header_value("ETag"), before);
  // The page and the service worker are asked about on every visit.
  EXPECT_EQ(client->Get("/")->get_header_value("Cache-Control"), "no-cache");
}
