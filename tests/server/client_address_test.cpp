// Which client a connection or request is counted under: an IPv6 client by its /64, and behind
// the trusted proxy the address that proxy forwarded, never one a client wrote itself.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "http_server.h"
#include "raw_socket.h"

using namespace slots_server;
using namespace std::chrono_literals;
using test_http::RawConnection;

namespace {

TEST(ClientAddress, ConnectionsAreCountedPerIpv4AddressAndIpv6Slash64) {
  struct Case {
    const char* address;
    const char* key;
  };
  for (const Case& c : {
           Case{"203.0.113.7", "203.0.113.7"},
           Case{"::ffff:203.0.113.7", "203.0.113.7"},
           Case{"2001:db8:1:2::1", "2001:db8:1:2::/64"},
           Case{"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
           Case{"2001:db8:1:3::1", "2001:db8:1:3::/64"},
           Case{"::1", "::/64"},
       })
    EXPECT_EQ(connectionKey(c.address), c.key) << c.address;
}

TEST(ClientAddress, TheLastForwardedHopIsTheOneTheProxyAdded) {
  struct Case {
    const char* header;
    const char* client;  // empty: no address
  };
  for (const Case& c : {
           Case{"198.51.100.4", "198.51.100.4"},
           Case{"10.0.0.1, 198.51.100.4", "198.51.100.4"},
           Case{"forged, 10.0.0.1,198.51.100.4 ", "198.51.100.4"},
           Case{"2001:db8::5", "2001:db8::5"},
           Case{"::ffff:198.51.100.4", "198.51.100.4"},
           Case{"198.51.100.4, nonsense", ""},
           Case{"", ""},
       })
    EXPECT_EQ(lastForwardedHop(c.header), c.client) << c.header;
}

// A server that answers each request with the client address it was given.
class EchoServer {
 public:
  explicit EchoServer(HttpLimits limits)
      : server_(std::move(limits), [](HttpRequest& req, const Reply& reply) {
          HttpResponse res{boost::beast::http::status::ok, 11};
          res.body() = std::string(clientAddress(req));
          reply(std::move(res));
        }) {
    // Port 0 lets the system choose a free port, and bind returns the one chosen, so port() is
    // valid once the constructor ends.
    port_ = server_.bind("127.0.0.1", 0);
    server_.start();
  }
  int port() const { return port_; }

 private:
  HttpServer server_;
  int port_ = 0;
};

// The first blank line ends the headers, and at + 4 skips its two CRLF pairs. Without one, the
// added prefix keeps the result from equaling an expected address and puts the raw text in the
// failure message.
std::string bodyOf(const std::string& answer) {
  std::size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? "(no answer) " + answer : answer.substr(at + 4);
}

TEST(ClientAddress, ForwardedForIsTakenFromTheTrustedProxyOnly) {
  struct Case {
    const char* what;
    const char* trusted;  // the test connects from 127.0.0.1
    std::string headers;
    const char* client;
  };
  const Case cases[] = {
      {"no proxy", "", "X-Forwarded-For: 198.51.100.4\r\n", "127.0.0.1"},
      {"another peer", "127.0.0.2", "X-Forwarded-For: 198.51.100.4\r\n", "127.0.0.1"},
      {"the proxy", "127.0.0.1", "X-Forwarded-For: 10.9.9.9, 198.51.100.4\r\n", "198.51.100.4"},
      {"the proxy, as IPv4-mapped", "::ffff:127.0.0.1", "X-Forwarded-For: 198.51.100.4\r\n",
       "198.51.100.4"},
      {"the proxy, two fields", "127.0.0.1",
       "X-Forwarded-For: 198.51.100.9\r\nX-Forwarded-For: 198.51.100.4\r\n", "198.51.100.4"},
      {"the proxy, no header", "127.0.0.1", "", "127.0.0.1"},
      {"the proxy, garbage", "127.0.0.1", "X-Forwarded-For: <script>\r\n", "127.0.0.1"},
      {"a client's own field", "", std::string(kClientAddressField) + ": 198.51.100.4\r\n",
       "127.0.0.1"},
  };
  for (const Case& c : cases) {
    HttpLimits l;
    l.threads = 1;
    l.trustedProxy = c.trusted;
    EchoServer server(l);
    RawConnection conn(server.port());
    // Each header in the table brings its own CRLF, so the final one ends the header block even
    // when c.headers is empty. "Connection: close" has the server end the connection, which
    // readUntilClosed waits for.
    ASSERT_TRUE(
        conn.send("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + c.headers + "\r\n"))
        << c.what;
    EXPECT_EQ(bodyOf(conn.readUntilClosed(20s)), c.client) << c.what;
  }
}

TEST(ClientAddress, TheTrustedProxyIsNotCappedPerAddress) {
  HttpLimits l;
  l.threads = 1;
  l.keepAliveIdle = 120s;
  l.maxConnectionsPerAddress = 2;
  l.trustedProxy = "127.0.0.1";
  EchoServer server(l);
  // Holds the connections open together: six from one address against a cap of 2. The long
  // keepAliveIdle keeps the earlier ones from timing out meanwhile.
  std::vector<std::unique_ptr<RawConnection>> conns;
  for (int i = 0; i < 6; ++i) {
    conns.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(conns.back()->send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
    std::string answer = conns.back()->readAnswer(20s);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << i << "\n" << answer;
  }
}

}  // namespace
