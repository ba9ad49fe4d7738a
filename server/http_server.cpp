#include "http_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace slots_server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Open connections, in all and per client address.
class Admission {
 public:
  explicit Admission(const HttpLimits& l)
      : maxAll_(l.maxConnections), maxPerAddress_(l.maxConnectionsPerAddress) {}

  bool admit(const std::string& address) {
    std::lock_guard lock(mutex_);
    if (all_ >= maxAll_) return false;
    std::size_t& mine = perAddress_[address];
    if (maxPerAddress_ && mine >= maxPerAddress_) {
      if (mine == 0) perAddress_.erase(address);
      return false;
    }
    ++mine;
    ++all_;
    return true;
  }
  void release(const std::string& address) {
    std::lock_guard lock(mutex_);
    --all_;
    auto it = perAddress_.find(address);
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
  }

 private:
  const std::size_t maxAll_, maxPerAddress_;
  std::mutex mutex_;
  std::size_t all_ = 0;
  std::unordered_map<std::string, std::size_t> perAddress_;
};

HttpResponse plainAnswer(http::status status, const char* text) {
  HttpResponse res{status, 11};
  res.set(http::field::content_type, "text/plain; charset=utf-8");
  res.body() = std::string(text) + "\n";
  return res;
}

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, const HttpLimits& limits, const HttpHandler& handler,
          Admission& admission, std::string address)
      : stream_(std::move(socket)),
        limits_(limits),
        handler_(handler),
        admission_(admission),
        address_(std::move(address)) {}
  ~Session() { admission_.release(address_); }

  void start() { readRequest(); }

 private:
  // Between requests a connection only waits for its next first byte, for the idle timeout.
  void waitForNext() {
    if (buffer_.size() > 0) return readRequest();
    stream_.expires_after(limits_.keepAliveIdle);
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->close();
                              self->buffer_.commit(n);
                              self->readRequest();
                            });
  }

  void readRequest() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits_.headerMaxBytes));
    parser_->body_limit(limits_.bodyMaxBytes);
    // One deadline for the request line, the headers and the body together.
    stream_.expires_after(limits_.requestDeadline);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
  }

  void onHeader(beast::error_code ec) {
    if (ec) return refuseOrClose(ec);
    const HttpRequest& req = parser_->get();
    const auto lines = static_cast<std::size_t>(std::distance(req.begin(), req.end()));
    if (lines > limits_.headerMaxLines)
      return refuse(
          plainAnswer(http::status::request_header_fields_too_large, "header fields too large"));
    if (req.target().size() > limits_.targetMaxBytes)
      return refuse(plainAnswer(http::status::uri_too_long, "address too long"));
    if (beast::iequals(req[http::field::expect], "100-continue")) {
      auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
      http::async_write(stream_, *cont,
                        [self = shared_from_this(), cont](beast::error_code writeEc, std::size_t) {
                          if (writeEc) return self->close();
                          self->readBody();
                        });
      return;
    }
    readBody();
  }

  void readBody() {
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec) return self->refuseOrClose(ec);
                       self->handle();
                     });
  }

  void refuseOrClose(beast::error_code ec) {
    if (ec == http::error::header_limit)
      return refuse(
          plainAnswer(http::status::request_header_fields_too_large, "header fields too large"));
    if (ec == http::error::body_limit)
      return refuse(plainAnswer(http::status::payload_too_large, "payload too large"));
    // Malformed HTTP is answered; a passed deadline or a client gone away (mid-message too)
    // leaves nobody to answer.
    bool malformed = ec.category() == http::make_error_code(http::error::bad_target).category() &&
                     ec != http::error::end_of_stream && ec != http::error::partial_message;
    if (!malformed) return close();
    refuse(plainAnswer(http::status::bad_request, "bad request"));
  }

  void handle() {
    HttpRequest& req = parser_->get();
    bool keepAlive = req.keep_alive() && ++served_ < limits_.keepAliveMaxRequests;
    unsigned version = req.version();
    bool head = req.method() == http::verb::head;
    auto self = shared_from_this();
    handler_(req, address_, [self, keepAlive, version, head](HttpResponse res) {
      res.version(version);
      res.keep_alive(keepAlive);
      res.prepare_payload();
      if (head) res.body().clear();
      asio::dispatch(self->stream_.get_executor(), [self, res = std::move(res)]() mutable {
        self->write(std::move(res), false);
      });
    });
  }

  // Answers an error and closes, after reading what the client still sends for a moment, so
  // that it sees the answer instead of a reset.
  void refuse(HttpResponse res) {
    res.keep_alive(false);
    res.prepare_payload();
    write(std::move(res), true);
  }

  void write(HttpResponse res, bool lingerAfter) {
    auto owned = std::make_shared<HttpResponse>(std::move(res));
    stream_.expires_after(limits_.writeTimeout);
    http::async_write(
        stream_, *owned,
        [self = shared_from_this(), owned, lingerAfter](beast::error_code ec, std::size_t) {
          if (ec) return self->close();
          if (lingerAfter) return self->linger();
          if (!owned->keep_alive()) return self->close();
          self->waitForNext();
        });
  }

  void linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(std::chrono::seconds(1));
    drain();
  }
  void drain() {
    if (drained_ > 4 * limits_.bodyMaxBytes + limits_.headerMaxBytes) return close();
    stream_.async_read_some(asio::buffer(drainBuf_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->close();
                              self->drained_ += n;
                              self->drain();
                            });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  const HttpLimits& limits_;
  const HttpHandler& handler_;
  Admission& admission_;
  const std::string address_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::size_t served_ = 0;
  std::size_t drained_ = 0;
  char drainBuf_[4096];
};

}  // namespace

struct HttpServer::Impl {
  Impl(HttpLimits l, HttpHandler h)
      : limits(l),
        handler(std::move(h)),
        admission(limits),
        contexts(makeContexts(limits.threads)),
        acceptor(*contexts[0]) {}

  // One context per I/O thread: a connection lives on one thread, without strands or locks
  // shared among all threads.
  static std::vector<std::unique_ptr<asio::io_context>> makeContexts(std::size_t n) {
    std::vector<std::unique_ptr<asio::io_context>> out;
    for (std::size_t i = 0; i < std::max<std::size_t>(1, n); ++i)
      out.push_back(std::make_unique<asio::io_context>(1));
    return out;
  }
  void stopAll() {
    for (auto& c : contexts) c->stop();
  }

  void accept() {
    asio::io_context& next = *contexts[nextContext++ % contexts.size()];
    acceptor.async_accept(next, [this](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (!ec) onAccepted(std::move(socket));
      accept();
    });
  }

  void onAccepted(tcp::socket socket) {
    beast::error_code ec;
    auto remote = socket.remote_endpoint(ec);
    if (ec) return;
    std::string address = remote.address().to_string();
    socket.set_option(tcp::no_delay(true), ec);
    if (!admission.admit(address)) {
      // A fresh socket's send buffer takes this at once; nothing waits on a client that is over.
      static const char kBusy[] =
          "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
          "Content-Length: 18\r\nConnection: close\r\nRetry-After: 1\r\n\r\ntoo many connections";
      socket.non_blocking(true, ec);
      socket.write_some(asio::buffer(kBusy, sizeof kBusy - 1), ec);
      socket.shutdown(tcp::socket::shutdown_both, ec);
      return;
    }
    std::make_shared<Session>(std::move(socket), limits, handler, admission, std::move(address))
        ->start();
  }

  // Runs the contexts from `first` on, each on a thread of its own; each runs until stopped.
  void runThreads(std::size_t first) {
    for (std::size_t i = first; i < contexts.size(); ++i) {
      asio::io_context& c = *contexts[i];
      threads.emplace_back([&c] {
        auto keep = asio::make_work_guard(c);
        c.run();
      });
    }
  }

  // Sessions still queued when the context goes refer to these: they are declared before it.
  HttpLimits limits;
  HttpHandler handler;
  Admission admission;
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  tcp::acceptor acceptor;
  std::size_t nextContext = 0;  // the acceptor's own thread only
  std::vector<std::thread> threads;
  std::atomic<bool> running{false};
};

HttpServer::HttpServer(HttpLimits limits, HttpHandler handler)
    : impl_(std::make_unique<Impl>(limits, std::move(handler))) {}

HttpServer::~HttpServer() { stop(); }

int HttpServer::bind(const std::string& host, int port) {
  if (port_ >= 0) return port_;
  beast::error_code ec;
  auto address = asio::ip::make_address(host, ec);
  if (ec) {
    // A name ("localhost"): its first address.
    tcp::resolver resolver(*impl_->contexts[0]);
    auto found = resolver.resolve(host, std::to_string(port), ec);
    if (ec || found.empty())
      throw std::runtime_error("cannot listen on " + host + ": no such address");
    address = found.begin()->endpoint().address();
  }
  tcp::endpoint ep(address, static_cast<unsigned short>(port));
  auto& a = impl_->acceptor;
  a.open(ep.protocol(), ec);
  if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(ep, ec);
  if (!ec) a.listen(impl_->limits.listenBacklog, ec);
  if (ec) {
    a.close(ec);
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  }
  port_ = a.local_endpoint().port();
  return port_;
}

void HttpServer::run(bool stopOnSignals) {
  if (port_ < 0) throw std::runtime_error("the server is not bound");
  std::optional<asio::signal_set> signals;
  if (stopOnSignals) {
    signals.emplace(*impl_->contexts[0], SIGINT, SIGTERM);
    signals->async_wait([this](beast::error_code ec, int) {
      if (!ec) impl_->stopAll();
    });
  }
  impl_->running = true;
  impl_->accept();
  impl_->runThreads(1);
  {
    auto keep = asio::make_work_guard(*impl_->contexts[0]);
    impl_->contexts[0]->run();
  }
  stop();
}

void HttpServer::start() {
  if (port_ < 0) throw std::runtime_error("the server is not bound");
  impl_->running = true;
  impl_->accept();
  impl_->runThreads(0);
}

void HttpServer::stop() {
  impl_->stopAll();
  for (auto& t : impl_->threads)
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
  impl_->threads.clear();
  impl_->running = false;
}

}  // namespace slots_server
