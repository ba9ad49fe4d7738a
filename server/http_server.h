// HTTP/1.1 on Boost.Beast with the limits a server on the open internet needs: a deadline for
// each whole request, caps on header lines, header bytes and body bytes, an idle keep-alive
// timeout, and caps on connections per client address and in all. I/O is asynchronous: a
// waiting connection holds no thread, a few I/O threads serve them all.
//
// Memory per connection is bounded: the bytes read ahead of the parser never exceed the header
// limit plus the body limit (a chunk extension or trailer line beyond that is a 400), the body
// the body limit, and a file is sent from the one copy every answer shares (SharedBody).
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/optional.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace slots_server {

// An answer's body: its own text, or bytes that many answers share (a file read once).
struct SharedBody {
  class value_type {
   public:
    value_type& operator=(std::string text) {
      bytes_ = std::make_shared<const std::string>(std::move(text));
      return *this;
    }
    value_type& operator=(std::shared_ptr<const std::string> shared) {
      bytes_ = std::move(shared);
      return *this;
    }
    std::string_view view() const {
      return bytes_ ? std::string_view(*bytes_) : std::string_view();
    }
    std::size_t size() const { return bytes_ ? bytes_->size() : 0; }
    bool empty() const { return size() == 0; }
    void clear() { bytes_.reset(); }

   private:
    std::shared_ptr<const std::string> bytes_;
  };

  static std::uint64_t size(const value_type& body) { return body.size(); }

  class writer {
   public:
    using const_buffers_type = boost::asio::const_buffer;
    template <bool isRequest, class Fields>
    writer(const boost::beast::http::header<isRequest, Fields>&, const value_type& body)
        : body_(body) {}
    void init(boost::beast::error_code& ec) { ec = {}; }
    boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& ec) {
      ec = {};
      std::string_view v = body_.view();
      return {{const_buffers_type(v.data(), v.size()), false}};
    }

   private:
    const value_type& body_;
  };
};

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<SharedBody>;
// Called once per answer; may be called from any thread, later than the handler returns.
using Reply = std::function<void(HttpResponse)>;
// Called on an I/O thread for every complete request that passed the limits. The request stays
// valid while any copy of its Reply exists.
using HttpHandler = std::function<void(HttpRequest&, Reply)>;

struct HttpLimits {
  std::size_t threads = 4;                          // I/O threads
  int listenBacklog = 511;                          // connections the kernel holds before accept
  std::chrono::milliseconds requestDeadline{5000};  // headers and body, from the first byte
  std::chrono::milliseconds keepAliveIdle{2000};    // between requests on one connection
  std::chrono::milliseconds writeTimeout{5000};
  std::size_t headerMaxLines = 100;                     // more: 431
  std::size_t headerMaxBytes = std::size_t{16} * 1024;  // request line and headers; more: 431
  std::size_t targetMaxBytes = std::size_t{8} * 1024;   // more: 414
  std::size_t bodyMaxBytes = std::size_t{64} * 1024;    // more: 413
  // Paths (as the request names them, query aside, a trailing "/" or not) whose bodies may be
  // larger than bodyMaxBytes, and how large.
  std::vector<std::pair<std::string, std::size_t>> bodyMaxBytesByPath;
  std::size_t keepAliveMaxRequests = 1000;  // then the connection is closed
  std::size_t maxConnections = 10000;       // more are answered 503 and closed
  // Once all but this share of maxConnections are open, each new connection closes the one
  // idle the longest (kept alive, or new and silent; never one inside a request), so that
  // slots stay free for new clients.
  std::size_t keepFreePercent = 10;
  std::size_t maxConnectionsPerAddress = 64;  // per IPv4 address or IPv6 /64; 0: no cap
  // The proxy's address (IPv4 or IPv6), empty for none. Its connections are not capped per
  // address, and the client of each of its requests is the last X-Forwarded-For hop, the one
  // the proxy added. Any other peer's X-Forwarded-For is ignored.
  std::string trustedProxy;
};

// The request header the server sets to the client's address (see clientAddress); a client's
// own copy of it is dropped.
inline constexpr const char* kClientAddressField = "X-Slots-Client-Address";

// The client's address of a request the server passed to its handler: the peer's, or behind
// the trusted proxy the one it forwarded ("203.0.113.7", "2001:db8::1").
inline std::string_view clientAddress(const HttpRequest& req) {
  auto it = req.find(kClientAddressField);
  return it == req.end() ? std::string_view() : std::string_view(it->value());
}

// What connections are counted under per address: an IPv4 address ("203.0.113.7", also when
// written IPv4-mapped), an IPv6 address's /64 ("2001:db8:1:2::/64"). Text that is no address
// is its own key.
std::string connectionKey(std::string_view address);

// Whether the text is an IPv4 or IPv6 address.
bool isAddress(std::string_view text);

// The address a proxy added last to X-Forwarded-For ("a, b, c" -> "c"), normalised; empty when
// it is no address.
std::string lastForwardedHop(std::string_view forwardedFor);

// A request head that HTTP/1.1 refuses, with the status to answer: a Transfer-Encoding other
// than a single final "chunked" (another coding before it: 501; anything else: 400), one next to
// a Content-Length, or an HTTP/1.1 request without exactly one Host (400).
struct FramingRefusal {
  boost::beast::http::status status;
  const char* reason;
};
std::optional<FramingRefusal> checkFraming(const HttpRequest& head);

class HttpServer {
 public:
  HttpServer(HttpLimits limits, HttpHandler handler);
  ~HttpServer();  // stops and joins
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; throws std::runtime_error when the address is taken. Port 0: any free one.
  int bind(const std::string& host, int port);
  int port() const { return port_; }
  // Serves on the calling thread and threads-1 more until stop(), or SIGINT/SIGTERM when
  // `stopOnSignals`.
  void run(bool stopOnSignals);
  // Serves on threads of its own; returns at once (tests).
  void start();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = -1;
};

}  // namespace slots_server
