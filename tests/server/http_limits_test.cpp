// The server against clients that are slow, stalled, greedy or hostile, on an ephemeral port
// with a temporary score file. Every wait is bounded; no assertion is about speed: each case
// shows that something happened before something else could.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "process_memory.h"

#include "app.h"
#include "raw_socket.h"
#include "sqlite_store.h"

namespace fs = std::filesystem;
using namespace slots_server;
using namespace std::chrono_literals;
using test_http::RawConnection;

namespace {

const std::string kPage = std::string(kPagePrefix) + "500/normal";

class LimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/slots-limits-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    store = std::make_unique<SqliteStore>((dir / "scores.sqlite3").string());
  }
  void TearDown() override {
    server.reset();
    store.reset();
    fs::remove_all(dir);
  }
  void start(HttpLimits limits, std::size_t threads = 2) {
    ServerOptions o;
    o.port = 0;
    o.threads = threads;
    o.http = limits;
    server = std::make_unique<LeaderboardServer>(*store, o);
    server->start();
  }
  // The page over a connection of its own; the whole answer, or what came before the limit.
  std::string fetchPage(std::chrono::milliseconds limit = 20s) {
    RawConnection c(server->port());
    if (!c.send("GET " + kPage + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")) return "";
    return c.readUntilClosed(limit);
  }

  fs::path dir;
  std::unique_ptr<SqliteStore> store;
  std::unique_ptr<LeaderboardServer> server;
};

// The answer's status line: "HTTP/1.1 200 ...", or HTTP/1.0 to a 1.0 request.
bool answered(const std::string& answer, const char* status) {
  return answer.rfind("HTTP/1.", 0) == 0 &&
         answer.compare(9, std::string(status).size(), status) == 0;
}

TEST_F(LimitsTest, SlowAndStalledClientsDoNotHoldUpAPage) {
  // Two I/O threads and fifty clients: a thread per waiting connection could not answer the
  // page until the slow ones were dropped, and the deadline here is far away.
  HttpLimits l;
  l.requestDeadline = 120s;
  start(l, 2);
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 50; ++i) {
    slow.push_back(std::make_unique<RawConnection>(server->port()));
    ASSERT_TRUE(slow.back()->connected());
    switch (i % 3) {
      case 0: break;  // connected, sends nothing
      case 1:
        ASSERT_TRUE(slow.back()->send("GET / HTTP/1.1\r\nHost: x\r\n"));
        break;  // headers never end
      case 2:   // a body that never comes
        ASSERT_TRUE(slow.back()->send(
            "POST " + std::string(kScorePath) +
            " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: 100\r\n\r\nstatus="));
        break;
    }
  }
  // The slow ones go on trickling a header line or a body byte while the page is asked for.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 50; ++i)
      if (i % 3) {
        ASSERT_TRUE(slow[static_cast<std::size_t>(i)]->send(i % 3 == 1 ? "X-Slow: 1\r\n" : "p"))
            << i;
      }
    std::string page = fetchPage();
    EXPECT_TRUE(answered(page, "200")) << page.substr(0, 200);
  }
  for (int i = 0; i < 50; ++i)
    EXPECT_FALSE(slow[static_cast<std::size_t>(i)]->closedByServer())
        << "slow client " << i << " was dropped first";
}

TEST_F(LimitsTest, TooManyOrTooLargeHeadersAre431AndTheConnectionCloses) {
  start(HttpLimits{});
  struct Case {
    const char* what;
    std::size_t lines;      // header lines besides Host and Connection
    std::size_t lineBytes;  // each "X-Hn: vvv\r\n" about this long
    const char* status;
  };
  for (const Case& c :
       {Case{"100 lines in all", 98, 20, "200"}, Case{"101 lines", 99, 20, "431"},
        Case{"one huge line", 1, 20000, "431"}, Case{"a flood of lines", 100000, 20, "431"}}) {
    RawConnection conn(server->port());
    ASSERT_TRUE(conn.connected());
    // The flood is sent from its own thread: the server stops reading it long before its end.
    std::thread sender([&] {
      std::string head = "GET " + kPage + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
      if (!conn.send(head)) return;
      std::string batch;
      for (std::size_t i = 0; i < c.lines; ++i) {
        std::string name = "X-H" + std::to_string(i) + ": ";
        batch +=
            name +
            std::string(c.lineBytes > name.size() + 2 ? c.lineBytes - name.size() - 2 : 1, 'v') +
            "\r\n";
        if (batch.size() > std::size_t{64} * 1024 && !conn.send(std::exchange(batch, ""))) return;
      }
      if (conn.send(batch + "\r\n")) conn.shutdownSending();
    });
    bool closed = false;
    std::string answer = conn.readUntilClosed(20s, &closed);
    sender.join();
    EXPECT_TRUE(answered(answer, c.status)) << c.what << "\n" << answer.substr(0, 200);
    EXPECT_TRUE(closed) << c.what;
  }
  EXPECT_TRUE(answered(fetchPage(), "200")) << "the server still answers";
}

TEST_F(LimitsTest, ARequestThatTakesTooLongIsCutOff) {
  HttpLimits l;
  l.requestDeadline = 1s;
  start(l);
  struct Case {
    const char* what;
    std::string head;
    std::string trickle;  // sent a piece at a time, 100 ms apart, 100 times
  };
  for (const Case& c :
       {Case{"slow header lines", "GET " + kPage + " HTTP/1.1\r\nHost: x\r\n", "X-Slow: 1\r\n"},
        Case{"slow body",
             "POST " + std::string(kScorePath) +
                 " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                 "Content-Length: 100\r\n\r\n",
             "x"}}) {
    RawConnection conn(server->port());
    ASSERT_TRUE(conn.send(c.head)) << c.what;
    int sent = 0;
    while (sent < 100 && !conn.closedByServer() && conn.send(c.trickle)) {
      ++sent;
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_LT(sent, 100) << c.what << ": the whole request was let through";
    bool closed = false;
    std::string rest = conn.readUntilClosed(10s, &closed);
    EXPECT_TRUE(closed) << c.what;
    EXPECT_EQ(rest.find("200 OK"), std::string::npos) << c.what;
  }
  EXPECT_EQ(store->count(), 0);
}

TEST_F(LimitsTest, AnIdleKeptConnectionIsClosed) {
  HttpLimits l;
  l.requestDeadline = 120s;
  l.keepAliveIdle = 300ms;
  start(l);
  RawConnection conn(server->port());
  ASSERT_TRUE(conn.send("GET " + kPage + " HTTP/1.1\r\nHost: x\r\n\r\n"));
  std::string first = conn.readAnswer(20s);
  ASSERT_TRUE(answered(first, "200")) << first.substr(0, 200);
  // A second request on the same connection is served: it was kept open.
  ASSERT_TRUE(conn.send("GET " + kPage + " HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(answered(conn.readAnswer(20s), "200"));
  bool closed = false;
  EXPECT_EQ(conn.readUntilClosed(20s, &closed), "");
  EXPECT_TRUE(closed)
      << "an idle connection is kept for the request deadline, not the idle timeout";
}

TEST_F(LimitsTest, ConnectionsAreCappedPerAddressAndInAll) {
  // In all, the held connections are in the middle of a request: idle kept-alive ones would be
  // closed to make room (see below).
  struct Case {
    const char* what;
    std::size_t perAddress, all;
    bool midRequest;
  };
  for (const Case& c : {Case{"per address", 3, 10000, false}, Case{"in all", 0, 3, true}}) {
    HttpLimits l;
    l.requestDeadline = 120s;
    l.keepAliveIdle = 120s;  // the held connections stay open however slow the machine
    l.maxConnectionsPerAddress = c.perAddress;
    l.maxConnections = c.all;
    start(l);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
      held.push_back(std::make_unique<RawConnection>(server->port()));
      if (c.midRequest) {
        // Its head read (the server says to go on), its body still to come.
        ASSERT_TRUE(held.back()->send("POST " + std::string(kScorePath) +
                                      " HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n"
                                      "Expect: 100-continue\r\n\r\n"))
            << c.what;
        ASSERT_TRUE(held.back()->readUntil("\r\n\r\n", 20s).find("100 Continue") !=
                    std::string::npos)
            << c.what;
        continue;
      }
      ASSERT_TRUE(held.back()->send("GET " + kPage + " HTTP/1.1\r\nHost: x\r\n\r\n")) << c.what;
      ASSERT_TRUE(answered(held.back()->readAnswer(20s), "200")) << c.what;
    }
    // Idle connections go first to make room: a silent one that is no test's (the loopback is
    // shared) may let a newcomer in, but one inside a request never does.
    std::string refused = fetchPage();
    for (int attempt = 0; attempt < 3 && c.midRequest && !answered(refused, "503"); ++attempt)
      refused = fetchPage();
    EXPECT_TRUE(answered(refused, "503")) << c.what << "\n" << refused.substr(0, 200);
    for (auto& h : held) EXPECT_FALSE(h->closedByServer()) << c.what;
    // Once one of them goes, a new client gets in (the server sees the close a moment later).
    held.pop_back();
    std::string page;
    for (int attempt = 0; attempt < 200 && !answered(page, "200"); ++attempt) {
      std::this_thread::sleep_for(10ms);
      page = fetchPage();
    }
    EXPECT_TRUE(answered(page, "200")) << c.what;
    held.clear();
    server.reset();
  }
}

TEST_F(LimitsTest, MalformedRequestsAreAnswered400) {
  start(HttpLimits{});
  for (const char* bytes : {"NOT HTTP AT ALL\r\n\r\n", "GET / HTTP/1.1\r\nHost x\r\n\r\n",
                            "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n"}) {
    RawConnection conn(server->port());
    ASSERT_TRUE(conn.send(bytes));
    std::string answer = conn.readUntilClosed(20s);
    EXPECT_TRUE(answered(answer, "400")) << bytes << "\n" << answer.substr(0, 200);
  }
}

TEST_F(LimitsTest, IdleConnectionsMakeRoomForNewClientsAtTheCap) {
  // Idle: kept alive after an answer, or new and silent. Those inside a request are kept (the
  // cap in all above).
  for (bool silent : {false, true}) {
    const char* what = silent ? "new and silent" : "kept alive";
    HttpLimits l;
    l.requestDeadline = 120s;
    l.keepAliveIdle = 120s;
    l.maxConnectionsPerAddress = 0;
    l.maxConnections = 10;
    l.keepFreePercent = 20;  // from 8 open connections on, the idlest one goes
    start(l);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 10; ++i) {
      held.push_back(std::make_unique<RawConnection>(server->port()));
      if (silent) continue;
      ASSERT_TRUE(held.back()->send("GET " + kPage + " HTTP/1.1\r\nHost: x\r\n\r\n"));
      ASSERT_TRUE(answered(held.back()->readAnswer(20s), "200")) << what << " " << i;
    }
    // A stream of new clients is served, never told the server is full.
    for (int i = 0; i < 5; ++i) {
      std::string page = fetchPage();
      EXPECT_TRUE(answered(page, "200")) << what << " " << i << "\n" << page.substr(0, 200);
    }
    // The connections idle the longest went first; the newest are still served.
    bool closed = false;
    held.front()->readUntilClosed(20s, &closed);
    EXPECT_TRUE(closed) << what << ": the idlest connection was kept";
    ASSERT_TRUE(held.back()->send("GET " + kPage + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_TRUE(answered(held.back()->readAnswer(20s), "200")) << what;
    held.clear();
    server.reset();
  }
}

// Requests whose length or head HTTP/1.1 does not allow are refused and the connection closed,
// so the bytes after them are never read as a request of their own; the sound ones next to
// them are served.
TEST_F(LimitsTest, AmbiguousFramingIsRefusedAndClosesTheConnection) {
  start(HttpLimits{});
  const std::string next = "GET /second HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  const std::string post = "POST /nothing HTTP/1.1\r\n";
  const std::string chunked = "5\r\nhello\r\n0\r\n\r\n";
  struct Case {
    const char* what;
    std::string bytes;  // a whole request, the second one follows it
    const char* status;
    int answers;  // 2: the request after it is served too
  };
  const Case cases[] = {
      {"chunked", post + "Host: x\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked, "404", 2},
      {"chunked in capitals", post + "Host: x\r\nTransfer-Encoding: CHUNKED\r\n\r\n" + chunked,
       "404", 2},
      {"HTTP/1.0 without Host", "GET /nothing HTTP/1.0\r\n\r\n", "404", 1},
      {"gzip alone", post + "Host: x\r\nTransfer-Encoding: gzip\r\n\r\n" + chunked, "400", 1},
      {"xchunked", post + "Host: x\r\nTransfer-Encoding: xchunked\r\n\r\n" + chunked, "400", 1},
      {"chunked not last",
       post + "Host: x\r\nTransfer-Encoding: chunked, identity\r\n\r\n" + chunked, "400", 1},
      {"chunked twice",
       post + "Host: x\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" +
           chunked,
       "400", 1},
      {"a coding before chunked",
       post + "Host: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + chunked, "501", 1},
      {"chunked and a length",
       post + "Host: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n" + chunked, "400",
       1},
      {"chunked on HTTP/1.0",
       "POST /nothing HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked, "400", 1},
      {"a folded Content-Length", post + "Host: x\r\nContent-Length:\r\n 5\r\n\r\nhello", "400", 1},
      {"a folded line (tab)", "GET /nothing HTTP/1.1\r\nHost: x\r\nX-A: b\r\n\tc\r\n\r\n", "400",
       1},
      {"no Host", "GET /nothing HTTP/1.1\r\nX-A: b\r\n\r\n", "400", 1},
      {"two Hosts", "GET /nothing HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n", "400", 1},
      {"bare line feeds", "GET /nothing HTTP/1.1\nHost: x\n\n", "400", 1},
  };
  for (const Case& c : cases) {
    RawConnection conn(server->port());
    ASSERT_TRUE(conn.send(c.bytes + next)) << c.what;
    bool closed = false;
    std::string answer = conn.readUntilClosed(20s, &closed);
    EXPECT_TRUE(answered(answer, c.status)) << c.what << "\n" << answer.substr(0, 200);
    std::size_t answers = 0;
    for (std::size_t at = answer.find("HTTP/1."); at != std::string::npos;
         at = answer.find("HTTP/1.", at + 1))
      ++answers;
    EXPECT_EQ(answers, static_cast<std::size_t>(c.answers)) << c.what << "\n" << answer;
    EXPECT_TRUE(closed) << c.what;
  }
}

// A chunk's size line or a trailer line that never ends is held only up to the header and body
// limits together, then refused: several connections streaming one cannot grow the server.
TEST_F(LimitsTest, EndlessChunkLinesAre400WithinBoundedMemory) {
  HttpLimits l;
  l.requestDeadline = 120s;  // only the line's length can stop it
  start(l);
  const std::string head = "POST " + std::string(kScorePath) +
                           " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded"
                           "\r\nTransfer-Encoding: chunked\r\n\r\n";
  struct Case {
    const char* what;
    std::string start;  // then "a" without end
  };
  for (const Case& c : {Case{"chunk extension", head + "5;ext="},
                        Case{"trailer", head + "5\r\nhello\r\n0\r\nX-T: "}}) {
    test_memory::PeakWatch peak;
    std::vector<std::unique_ptr<RawConnection>> conns;
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i) conns.push_back(std::make_unique<RawConnection>(server->port()));
    for (auto& conn : conns)
      senders.emplace_back([&c, conn = conn.get()] {
        if (!conn->send(c.start)) return;
        const std::string flood(std::size_t{64} * 1024, 'a');
        // 256 MB each unless the server stops it first.
        for (int n = 0; n < 4096 && conn->send(flood); ++n) {}
      });
    for (auto& conn : conns) {
      bool closed = false;
      std::string answer = conn->readUntilClosed(60s, &closed);
      EXPECT_TRUE(answered(answer, "400")) << c.what << "\n" << answer.substr(0, 200);
      EXPECT_TRUE(closed) << c.what;
    }
    for (auto& t : senders) t.join();
    EXPECT_LT(peak.aboveStartBytes(), test_memory::kAttackBound) << c.what;
  }
  EXPECT_TRUE(answered(fetchPage(), "200")) << "the server still answers";
}

}  // namespace
