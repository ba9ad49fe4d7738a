#include "http_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <list>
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

// An IPv4-mapped IPv6 address as the IPv4 address it is.
asio::ip::address unmapped(const asio::ip::address& a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped())
    return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
  return a;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string connectionKey(std::string_view text) {
  beast::error_code ec;
  asio::ip::address a = asio::ip::make_address(std::string(text), ec);
  if (ec) return std::string(text);
  a = unmapped(a);
  if (a.is_v4()) return a.to_string();
  // One subscriber is given a whole /64: counted by address, it would have 2^64 of them.
  auto bytes = a.to_v6().to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), static_cast<unsigned char>(0));
  return asio::ip::address_v6(bytes).to_string() + "/64";
}

bool isAddress(std::string_view text) {
  beast::error_code ec;
  asio::ip::make_address(std::string(text), ec);
  return !ec;
}

std::string lastForwardedHop(std::string_view forwardedFor) {
  std::size_t comma = forwardedFor.rfind(',');
  std::string_view last =
      trimmed(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
  beast::error_code ec;
  asio::ip::address a = asio::ip::make_address(std::string(last), ec);
  return ec ? std::string() : unmapped(a).to_string();
}

std::optional<FramingRefusal> checkFraming(const HttpRequest& head) {
  if (head.version() >= 11 && head.count(http::field::host) != 1)
    return FramingRefusal{http::status::bad_request, "exactly one Host field is needed"};
  if (head.count(http::field::transfer_encoding) == 0) return std::nullopt;
  if (head.version() < 11 || head.count(http::field::content_length) > 0)
    return FramingRefusal{http::status::bad_request, "ambiguous message length"};
  // The codings of every Transfer-Encoding field, in order.
  std::vector<std::string> codings;
  for (auto it = head.find(http::field::transfer_encoding);
       it != head.end() && it->name() == http::field::transfer_encoding; ++it) {
    std::string_view list = it->value();
    while (!list.empty()) {
      std::size_t comma = list.find(',');
      std::string_view one = trimmed(list.substr(0, comma));
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      if (one.empty()) continue;
      std::string lower(one);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      codings.push_back(std::move(lower));
    }
  }
  // Only chunked, last, tells where the body ends; chunked twice is no framing at all.
  if (codings.empty() || codings.back() != "chunked" ||
      std::count(codings.begin(), codings.end(), "chunked") != 1)
    return FramingRefusal{http::status::bad_request, "bad transfer encoding"};
  if (codings.size() > 1)
    return FramingRefusal{http::status::not_implemented, "transfer coding not supported"};
  return std::nullopt;
}

namespace {

// The largest body any path may have.
std::size_t largestBody(const HttpLimits& limits) {
  std::size_t most = limits.bodyMaxBytes;
  for (const auto& entry : limits.bodyMaxBytesByPath) most = std::max(most, entry.second);
  return most;
}

class Session;

// Open connections, in all and per client address, and the idle ones (waiting for a first or
// next request, not inside one), the longest waiting first.
class Admission {
 public:
  using IdleList = std::list<std::weak_ptr<Session>>;
  // Admission's own record of a connection; read and written under its lock only.
  struct Ticket {
    std::string key;  // per-address count; empty: not counted per address
    bool admitted = false;
    bool counted = true;  // in all_, until it was closed to make room
    std::optional<IdleList::iterator> idle;
  };

  explicit Admission(const HttpLimits& l)
      : maxAll_(l.maxConnections),
        softAll_(l.maxConnections -
                 std::min(l.maxConnections, l.maxConnections * l.keepFreePercent / 100)),
        maxPerAddress_(l.maxConnectionsPerAddress) {}

  // False when the client is over its cap, or every slot is taken.
  bool admit(Ticket& t) {
    std::vector<std::shared_ptr<Session>> evicted;
    bool ok = false;
    {
      std::lock_guard lock(mutex_);
      std::size_t* mine = t.key.empty() ? nullptr : &perAddress_[t.key];
      if (mine && maxPerAddress_ && *mine >= maxPerAddress_) {
        if (*mine == 0) perAddress_.erase(t.key);
      } else {
        if (all_ >= softAll_) evictIdlest(evicted);
        if (all_ < maxAll_) {
          if (mine) ++*mine;
          ++all_;
          ok = t.admitted = true;
        } else if (mine && *mine == 0) {
          perAddress_.erase(t.key);
        }
      }
    }
    closeEvicted(evicted);
    return ok;
  }
  void release(Ticket& t) {
    if (!t.admitted) return;
    std::lock_guard lock(mutex_);
    if (t.idle) idle_.erase(*t.idle);
    t.idle.reset();
    if (t.counted) --all_;
    auto it = t.key.empty() ? perAddress_.end() : perAddress_.find(t.key);
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
  }
  void idle(Ticket& t, std::weak_ptr<Session> s) {
    std::lock_guard lock(mutex_);
    if (t.counted && !t.idle) t.idle = idle_.insert(idle_.end(), std::move(s));
  }
  // A connection closed to make room that turned out busy: counted again.
  void recount(Ticket& t) {
    std::lock_guard lock(mutex_);
    if (!t.counted) ++all_;
    t.counted = true;
  }
  void busy(Ticket& t) {
    std::lock_guard lock(mutex_);
    if (t.idle) idle_.erase(*t.idle);
    t.idle.reset();
  }

 private:
  void evictIdlest(std::vector<std::shared_ptr<Session>>& out);
  static void closeEvicted(std::vector<std::shared_ptr<Session>>& sessions);

  const std::size_t maxAll_, softAll_, maxPerAddress_;
  std::mutex mutex_;
  std::size_t all_ = 0;
  std::unordered_map<std::string, std::size_t> perAddress_;
  IdleList idle_;
};

HttpResponse plainAnswer(http::status status, const char* text) {
  HttpResponse res{status, 11};
  res.set(http::field::content_type, "text/plain; charset=utf-8");
  res.body() = std::string(text) + "\n";
  return res;
}

class Session : public std::enable_shared_from_this<Session> {
  // The body limit of the request target's path.
  std::size_t bodyLimit(std::string_view target) const {
    auto path = [](std::string_view p) {
      p = p.substr(0, p.find('?'));
      if (p.ends_with('/')) p.remove_suffix(1);
      return p;
    };
    for (const auto& [name, bytes] : limits_.bodyMaxBytesByPath)
      if (path(target) == path(name)) return bytes;
    return limits_.bodyMaxBytes;
  }

  // A request's head is read this much at a time: most fit in one read, and thousands of
  // connections waiting on one hold little.
  static constexpr std::size_t kReadStep = 1024;

 public:
  Session(tcp::socket socket, const HttpLimits& limits, const HttpHandler& handler,
          Admission& admission, std::string peer, bool viaProxy)
      : stream_(std::move(socket)),
        limits_(limits),
        handler_(handler),
        admission_(admission),
        peer_(std::move(peer)),
        viaProxy_(viaProxy),
        buffer_(limits.headerMaxBytes + largestBody(limits)) {
    ticket_.key = viaProxy_ ? std::string() : connectionKey(peer_);
  }
  ~Session() { admission_.release(ticket_); }

  // False when the connection may not be opened now.
  bool admit() { return admission_.admit(ticket_); }
  // Answers a client that is over a cap. A fresh socket's send buffer takes this at once;
  // nothing waits on it.
  void refuseBusy() {
    static const char kBusy[] =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "Content-Length: 21\r\nConnection: close\r\nRetry-After: 1\r\n\r\ntoo many connections\n";
    beast::error_code ec;
    tcp::socket& s = stream_.socket();
    s.non_blocking(true, ec);
    s.write_some(asio::buffer(kBusy, sizeof kBusy - 1), ec);
    s.shutdown(tcp::socket::shutdown_both, ec);
  }
  // Starts serving on the connection's own thread.
  void start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      // The first request's deadline runs from the connection's start.
      self->stream_.expires_after(self->limits_.requestDeadline);
      self->awaitRequest(false);
    });
  }
  // Closes the connection to make room for a new one, if it still waits for a request;
  // counts it again if a request came first.
  void evict() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      if (self->waitingIdle_) return self->close();
      self->admission_.recount(self->ticket_);
    });
  }
  Admission::Ticket& ticket() { return ticket_; }

 private:
  // Between requests a connection only waits for its next first byte, for the idle timeout.
  void waitForNext() {
    if (buffer_.size() > 0) return readRequest(true);
    stream_.expires_after(limits_.keepAliveIdle);
    awaitRequest(true);
  }

  // Waits for a request's first bytes, new or kept-alive; meanwhile the connection is idle, and
  // may be closed to make room for another.
  void awaitRequest(bool kept) {
    waitingIdle_ = true;
    admission_.idle(ticket_, weak_from_this());
    stream_.async_read_some(buffer_.prepare(kReadStep),
                            [self = shared_from_this(), kept](beast::error_code ec, std::size_t n) {
                              self->waitingIdle_ = false;
                              self->admission_.busy(self->ticket_);
                              if (ec) return self->close();
                              self->buffer_.commit(n);
                              self->readRequest(kept);
                            });
  }

  void readRequest(bool newDeadline) {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits_.headerMaxBytes));
    parser_->body_limit(limits_.bodyMaxBytes);
    // One deadline for the request line, the headers and the body together.
    if (newDeadline) stream_.expires_after(limits_.requestDeadline);
    scanned_ = 0;
    readHeader();
  }

  // The head is gathered here, not by the parser, so that its raw lines can be checked: the
  // parser would unfold an obs-fold silently.
  void readHeader() {
    auto* bytes = static_cast<const char*>(buffer_.data().data());
    std::string_view data(bytes, buffer_.size());
    std::size_t end = data.find("\r\n\r\n", scanned_ > 3 ? scanned_ - 3 : 0);
    // A line ended by a bare LF would never end the head: refused as the parser would.
    for (std::size_t lf = data.find('\n', scanned_); lf < std::min(end, data.size());
         lf = data.find('\n', lf + 1))
      if (lf == 0 || data[lf - 1] != '\r')
        return refuse(plainAnswer(http::status::bad_request, "bad line ending"));
    if (end == std::string_view::npos) {
      scanned_ = data.size();
      if (data.size() >= limits_.headerMaxBytes)
        return refuse(
            plainAnswer(http::status::request_header_fields_too_large, "header fields too large"));
      std::size_t room = std::min<std::size_t>(kReadStep, limits_.headerMaxBytes - data.size());
      stream_.async_read_some(buffer_.prepare(room),
                              [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                if (ec) return self->close();
                                self->buffer_.commit(n);
                                self->readHeader();
                              });
      return;
    }
    std::string_view head = data.substr(0, end + 2);
    if (head.find("\r\n ") != std::string_view::npos ||
        head.find("\r\n\t") != std::string_view::npos)
      return refuse(plainAnswer(http::status::bad_request, "folded header line"));
    // The parser weighs the Content-Length against the limit as the head ends: set it first.
    if (!limits_.bodyMaxBytesByPath.empty()) {
      std::string_view line = head.substr(0, head.find("\r\n"));
      std::size_t from = line.find(' ') + 1, to = line.find(' ', from);
      if (from > 0 && to != std::string_view::npos)
        parser_->body_limit(bodyLimit(line.substr(from, to - from)));
    }
    beast::error_code ec;
    std::size_t used = parser_->put(asio::buffer(data.data(), end + 4), ec);
    buffer_.consume(used);
    if (!ec && !parser_->is_header_done()) ec = http::error::bad_line_ending;
    onHeader(ec);
  }

  void onHeader(beast::error_code ec) {
    if (ec) return refuseOrClose(ec);
    HttpRequest& req = parser_->get();
    const auto lines = static_cast<std::size_t>(std::distance(req.begin(), req.end()));
    if (lines > limits_.headerMaxLines)
      return refuse(
          plainAnswer(http::status::request_header_fields_too_large, "header fields too large"));
    if (req.target().size() > limits_.targetMaxBytes)
      return refuse(plainAnswer(http::status::uri_too_long, "address too long"));
    if (auto refusal = checkFraming(req))
      return refuse(plainAnswer(refusal->status, refusal->reason));
    std::string client;
    if (viaProxy_) {
      // The proxy appends its peer to the last field; earlier hops are the client's to write.
      auto [from, to] = req.equal_range("X-Forwarded-For");
      for (auto it = from; it != to; ++it) client = lastForwardedHop(it->value());
    }
    req.erase(kClientAddressField);
    req.set(kClientAddressField, client.empty() ? peer_ : client);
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

  // bad_target serves below only to name the HTTP parser's error category. Timeouts and socket
  // errors belong to other categories and so end in close.
  void refuseOrClose(beast::error_code ec) {
    if (ec == http::error::header_limit)
      return refuse(
          plainAnswer(http::status::request_header_fields_too_large, "header fields too large"));
    if (ec == http::error::body_limit)
      return refuse(plainAnswer(http::status::payload_too_large, "payload too large"));
    // Malformed HTTP is answered, a chunk line longer than the read-ahead buffer too
    // (buffer_overflow); a passed deadline or a client gone away (mid-message too) leaves
    // nobody to answer.
    bool malformed = ec.category() == http::make_error_code(http::error::bad_target).category() &&
                     ec != http::error::end_of_stream && ec != http::error::partial_message;
    if (!malformed) return close();
    refuse(plainAnswer(http::status::bad_request, "bad request"));
  }

  void handle() {
    // The request is the handler's for as long as it holds the Reply; the parser goes with
    // the answer's write.
    auto req = std::make_shared<HttpRequest>(parser_->release());
    bool keepAlive = req->keep_alive() && ++served_ < limits_.keepAliveMaxRequests;
    unsigned version = req->version();
    bool head = req->method() == http::verb::head;
    auto self = shared_from_this();
    handler_(*req, [self, req, keepAlive, version, head](HttpResponse res) {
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
    // The request and what was read ahead of it are done with (unless pipelined).
    parser_.reset();
    if (buffer_.size() == 0) buffer_.shrink_to_fit();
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
    // What was read ahead is dropped; the buffer holds one read at a time.
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(kReadStep),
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
  const std::string peer_;
  const bool viaProxy_;  // the peer is the trusted proxy
  Admission::Ticket ticket_;
  bool waitingIdle_ = false;
  // Bytes read ahead of the parser: a head, a chunk's size line and its extensions, a
  // trailer; never more than the header and body limits together.
  beast::flat_buffer buffer_;
  std::size_t scanned_ = 0;  // of buffer_, searched for the end of the head
  std::optional<http::request_parser<http::string_body>> parser_;
  std::size_t served_ = 0;
  std::size_t drained_ = 0;
};

void Admission::evictIdlest(std::vector<std::shared_ptr<Session>>& out) {
  for (auto it = idle_.begin(); it != idle_.end(); ++it) {
    // One whose last owner is gone is taken off by its own release.
    std::shared_ptr<Session> s = it->lock();
    if (!s) continue;
    // Counted out now: the slot is the newcomer's, though the close completes a moment later.
    Ticket& t = s->ticket();
    idle_.erase(it);
    t.idle.reset();
    t.counted = false;
    --all_;
    out.push_back(std::move(s));
    return;
  }
}

void Admission::closeEvicted(std::vector<std::shared_ptr<Session>>& sessions) {
  for (auto& s : sessions) s->evict();
}

}  // namespace

struct HttpServer::Impl {
  Impl(HttpLimits l, HttpHandler h)
      : limits(std::move(l)),
        handler(std::move(h)),
        admission(limits),
        contexts(makeContexts(limits.threads)),
        acceptor(*contexts[0]) {
    if (!limits.trustedProxy.empty()) {
      beast::error_code ec;
      trustedProxy = unmapped(asio::ip::make_address(limits.trustedProxy, ec));
      if (ec)
        throw std::runtime_error("the trusted proxy " + limits.trustedProxy + " is no address");
    }
  }

  // One context per I/O thread: a connection lives on one thread, without strands or locks
  // shared among all threads.
  static std::vector<std::unique_ptr<asio::io_context>> makeContexts(std::size_t n) {
    std::vector<std::unique_ptr<asio::io_context>> out;
    // At least one context, even for 0 threads, because the acceptor is built on contexts[0].
    for (std::size_t i = 0; i < std::max<std::size_t>(1, n); ++i)
      out.push_back(std::make_unique<asio::io_context>(1));
    return out;
  }
  void stopAll() {
    for (auto& c : contexts) c->stop();
  }

  void accept() {
    // Takes turns: with four contexts, connections go to 0, 1, 2, 3, 0 and so on. The socket is
    // created on the chosen context, so its callbacks run on that thread.
    asio::io_context& next = *contexts[nextContext++ % contexts.size()];
    acceptor.async_accept(next, [this](beast::error_code ec, tcp::socket socket) {
      // Only a cancelled accept or a closed acceptor ends the loop; after another error, such as a
      // client that left early, it accepts again.
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (!ec) onAccepted(std::move(socket));
      accept();
    });
  }

  void onAccepted(tcp::socket socket) {
    beast::error_code ec;
    auto remote = socket.remote_endpoint(ec);
    if (ec) return;
    asio::ip::address peer = unmapped(remote.address());
    socket.set_option(tcp::no_delay(true), ec);
    bool viaProxy = trustedProxy && peer == *trustedProxy;
    auto session = std::make_shared<Session>(std::move(socket), limits, handler, admission,
                                             peer.to_string(), viaProxy);
    if (session->admit()) return session->start();
    session->refuseBusy();
  }

  // Runs the contexts from `first` on, each on a thread of its own; each runs until stopped.
  void runThreads(std::size_t first) {
    for (std::size_t i = first; i < contexts.size(); ++i) {
      asio::io_context& c = *contexts[i];
      threads.emplace_back([&c] {
        // Without this guard run would return at once on a context that has no connection yet.
        auto keep = asio::make_work_guard(c);
        c.run();
      });
    }
  }

  // Sessions still queued when the context goes refer to these: they are declared before it.
  HttpLimits limits;
  HttpHandler handler;
  Admission admission;
  std::optional<asio::ip::address> trustedProxy;
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  // Declared after contexts, so it is destroyed before the context it is built on.
  tcp::acceptor acceptor;
  std::size_t nextContext = 0;  // the acceptor's own thread only
  std::vector<std::thread> threads;
  std::atomic<bool> running{false};
};

HttpServer::HttpServer(HttpLimits limits, HttpHandler handler)
    : impl_(std::make_unique<Impl>(limits, std::move(handler))) {}

HttpServer::~HttpServer() { stop(); }

int HttpServer::bind(const std::string& host, int port) {
  // A second call keeps the first socket and ignores its arguments.
  if (port_ >= 0) return port_;
  beast::error_code ec;
  // A numeric address needs no lookup; only when this fails is the host resolved as a name.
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
  // Each step runs only if those before it succeeded, so the first error skips the rest.
  // reuse_address lets a restarted server bind while old connections still linger in the system.
  if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(ep, ec);
  if (!ec) a.listen(impl_->limits.listenBacklog, ec);
  if (ec) {
    // Leaves the acceptor closed, so a later bind can open it again.
    a.close(ec);
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  }
  // Asked of the socket, since port 0 lets the system choose.
  port_ = a.local_endpoint().port();
  return port_;
}

// The calling thread serves the first context, with the acceptor and the signals, and the other
// contexts get threads of their own. It returns after a signal or a stop from elsewhere.
void HttpServer::run(bool stopOnSignals) {
  if (port_ < 0) throw std::runtime_error("the server is not bound");
  std::optional<asio::signal_set> signals;
  if (stopOnSignals) {
    signals.emplace(*impl_->contexts[0], SIGINT, SIGTERM);
    signals->async_wait([this](beast::error_code ec, int) {
      // An error here means the wait was cancelled, not that a signal came.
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
  // The first context has ended; this joins the threads of the others before run returns.
  stop();
}

void HttpServer::start() {
  if (port_ < 0) throw std::runtime_error("the server is not bound");
  impl_->running = true;
  impl_->accept();
  // From 0, because here the caller's thread does not serve the first context.
  impl_->runThreads(0);
}

void HttpServer::stop() {
  // The contexts must stop before the joins, as their guards would keep the threads running
  // forever. No code here restarts a stopped context, so a server serves once; calling stop again
  // finds no threads to join.
  impl_->stopAll();
  for (auto& t : impl_->threads)
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
  impl_->threads.clear();
  impl_->running = false;
}

}  // namespace slots_server
