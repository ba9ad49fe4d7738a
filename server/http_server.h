// HTTP/1.1 on Boost.Beast with the limits a server on the open internet needs: a deadline for
// each whole request, caps on header lines, header bytes and body bytes, an idle keep-alive
// timeout, and caps on connections per client address and in all. I/O is asynchronous: a
// waiting connection holds no thread, a few I/O threads serve them all.
#pragma once

#include <boost/beast/http.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace slots_server {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;
// Called once per answer; may be called from any thread, later than the handler returns.
using Reply = std::function<void(HttpResponse)>;
// Called on an I/O thread for every complete request that passed the limits, with the client's
// address as the connection's caps count it.
using HttpHandler = std::function<void(HttpRequest&, const std::string& clientAddress, Reply)>;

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
  std::size_t keepAliveMaxRequests = 1000;              // then the connection is closed
  std::size_t maxConnections = 10000;                   // more are answered 503 and closed
  std::size_t maxConnectionsPerAddress = 64;            // 0: no cap (behind a proxy on loopback)
};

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
