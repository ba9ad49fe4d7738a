#include "app.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "input.h"
#include "page.h"
#include "static_files.h"

namespace slots_server {

std::size_t ServerOptions::defaultThreads() {
  std::size_t cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores * 2, 4, 64);
}

namespace {

// A fixed set of workers with a bounded queue of accepted connections. When the queue is full
// the accept loop waits here, so further clients wait in the kernel's listen backlog instead of
// piling up threads or memory.
class BoundedPool final : public httplib::TaskQueue {
 public:
  BoundedPool(std::size_t threads, std::size_t maxQueued) : maxQueued_(std::max<std::size_t>(1, maxQueued)) {
    for (std::size_t i = 0; i < std::max<std::size_t>(1, threads); ++i) workers_.emplace_back([this] { work(); });
  }
  ~BoundedPool() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    std::unique_lock lock(mutex_);
    roomLeft_.wait(lock, [&] { return jobs_.size() < maxQueued_ || stopping_; });
    jobs_.push_back(std::move(fn));
    jobAdded_.notify_one();
  }

  // Runs what was queued, then joins the workers.
  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      if (stopping_ && workers_.empty()) return;
      stopping_ = true;
    }
    jobAdded_.notify_all();
    roomLeft_.notify_all();
    for (auto& t : workers_) t.join();
    workers_.clear();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock lock(mutex_);
        jobAdded_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
        if (jobs_.empty()) return;
        fn = std::move(jobs_.front());
        jobs_.pop_front();
      }
      roomLeft_.notify_one();
      fn();
    }
  }

  const std::size_t maxQueued_;
  std::mutex mutex_;
  std::condition_variable jobAdded_, roomLeft_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

void answerText(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text + "\n", "text/plain; charset=utf-8");
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

}  // namespace

// The library's server, with access to its listening socket for the backlog.
class LeaderboardServer::Http : public httplib::Server {
 public:
  // The library listens with a backlog of 5, fixed when it was compiled; on Linux a second
  // listen() on the bound socket sets the real one.
  bool setBacklog(int backlog) { return ::listen(svr_sock_, backlog) == 0; }
};

LeaderboardServer::LeaderboardServer(ScoreStore& store, ServerOptions options)
    : store_(store), options_(std::move(options)), http_(std::make_unique<Http>()) {
  if (!options_.webRoot.empty()) {
    std::error_code ec;
    webRoot_ = std::filesystem::canonical(options_.webRoot, ec);
    if (ec || !std::filesystem::is_directory(webRoot_))
      throw std::runtime_error("the web root " + options_.webRoot.string() + " is not a folder");
  }
  Http& h = *http_;
  std::size_t threads = options_.threads, queued = options_.queuedConnections;
  h.new_task_queue = [threads, queued] { return new BoundedPool(threads, queued); };
  h.set_tcp_nodelay(true);  // accepted sockets inherit it from the listening one
  h.set_payload_max_length(options_.payloadMaxBytes);
  h.set_keep_alive_timeout(options_.keepAliveTimeoutSec);
  h.set_keep_alive_max_count(options_.keepAliveMaxRequests);
  h.set_read_timeout(options_.readTimeoutSec, 0);
  h.set_write_timeout(options_.writeTimeoutSec, 0);
  h.set_default_headers({{"X-Content-Type-Options", "nosniff"}, {"Referrer-Policy", "no-referrer"}});
  routes();
}

LeaderboardServer::~LeaderboardServer() { stop(); }

void LeaderboardServer::routes() {
  Http& h = *http_;

  h.Post("/post/vantoric/score/?", [this](const httplib::Request& req, httplib::Response& res) {
    if (!startsWithNoCase(req.get_header_value("Content-Type"), "application/x-www-form-urlencoded"))
      return answerText(res, 400, "expected a form-encoded body");
    auto checked = checkScorePost(req.body);
    if (auto* refusal = std::get_if<Refusal>(&checked)) return answerText(res, 400, refusal->reason);
    store_.put(std::get<ScoreRow>(checked));
    answerText(res, 200, "score saved");
  });

  h.Get(std::string(kPagePrefix) + "([^/]*)/([\\s\\S]+)", [this](const httplib::Request& req, httplib::Response& res) {
    auto balance = checkScore(req.matches[1].str());
    if (auto* refusal = std::get_if<Refusal>(&balance)) return answerText(res, 400, refusal->reason);
    auto id = checkDeviceId(req.matches[2].str());
    if (auto* refusal = std::get_if<Refusal>(&id)) return answerText(res, 400, refusal->reason);
    PageData d;
    d.myDeviceId = std::get<std::string>(id);
    d.pathBalance = std::get<double>(balance);
    d.top = store_.top(options_.topCount);
    d.mine = store_.find(d.myDeviceId);
    if (!d.mine) d.pathRank = store_.rankOf(d.pathBalance);
    d.players = store_.count();
    res.set_content(renderLeaderboard(d), "text/html; charset=utf-8");
    res.set_header("Cache-Control", "no-store");
    // Nothing but the inline styles may load or run, whatever a stored value holds.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'");
  });

  h.Get("/.*", [this](const httplib::Request& req, httplib::Response& res) {
    if (webRoot_.empty()) return answerText(res, 404, "not found");
    StaticFile f = findStaticFile(webRoot_, req.path);
    if (f.result == Lookup::Refused) return answerText(res, 403, "forbidden");
    std::optional<std::string> data;
    if (f.result == Lookup::Found) data = readFile(f.path);
    if (!data) return answerText(res, 404, "not found");
    std::string name = f.path.filename().string();
    res.set_content(std::move(*data), std::string(mimeType(name)));
    // The page and the service worker are looked at on every visit; the rest is revalidated.
    bool lookedAtEveryVisit = name == "sw.js" || mimeType(name).starts_with("text/html");
    res.set_header("Cache-Control", lookedAtEveryVisit ? "no-cache" : "public, max-age=0, must-revalidate");
  });

  h.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    const char* text = res.status == 404   ? "not found"
                       : res.status == 413 ? "payload too large"
                       : res.status == 414 ? "address too long"
                       : res.status == 405 ? "method not allowed"
                                           : "request refused";
    answerText(res, res.status, text);
  });

  h.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "slots-server: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), what.c_str());
    answerText(res, 500, "server error");
  });
}

void LeaderboardServer::bind() {
  if (port_ >= 0) return;
  int port = options_.port;
  bool ok = port == 0 ? (port = http_->bind_to_any_port(options_.host)) > 0 : http_->bind_to_port(options_.host, port);
  if (!ok) throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
  if (!http_->setBacklog(options_.listenBacklog))
    std::fprintf(stderr, "slots-server: could not raise the listen backlog to %d\n", options_.listenBacklog);
  port_ = port;
}

void LeaderboardServer::run() {
  bind();
  http_->listen_after_bind();
}

void LeaderboardServer::start() {
  bind();
  auto ended = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([this, ended] {
    http_->listen_after_bind();
    *ended = true;
  });
  while (!http_->is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (*ended) throw std::runtime_error("the server stopped at once");
}

void LeaderboardServer::stop() {
  http_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace slots_server
