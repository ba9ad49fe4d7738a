#include "app.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>

#include "accept_encoding.h"
#include "input.h"
#include "page.h"
#include "static_files.h"

namespace slots_server {

namespace http = boost::beast::http;

std::size_t ServerOptions::defaultThreads() {
  std::size_t cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 2, 16);
}

namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

HttpResponse text(http::status status, std::string_view body) {
  HttpResponse res{status, 11};
  res.set(http::field::content_type, "text/plain; charset=utf-8");
  res.body() = std::string(body) + "\n";
  return res;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The request path without its query, %XX decoded ("+" stays: it is not a space in a path).
// A "%" without two hex digits is kept as it is.
std::string decodedPath(std::string_view target) {
  target = target.substr(0, target.find('?'));
  std::string out;
  out.reserve(target.size());
  for (std::size_t i = 0; i < target.size(); ++i) {
    int hi = -1, lo = -1;
    if (target[i] == '%' && i + 2 < target.size() && (hi = hexDigit(target[i + 1])) >= 0 &&
        (lo = hexDigit(target[i + 2])) >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += target[i];
    }
  }
  return out;
}

// If-None-Match: "*" or a list of entity tags, compared weakly.
bool matchesEtag(std::string_view header, std::string_view etag) {
  while (!header.empty()) {
    std::size_t comma = header.find(',');
    std::string_view t = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (t.starts_with("W/")) t.remove_prefix(2);
    if (t == "*" || t == etag) return true;
  }
  return false;
}

bool isFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

LeaderboardServer::LeaderboardServer(ScoreStore& store, ServerOptions options)
    : store_(store), options_(std::move(options)) {
  if (!options_.webRoot.empty()) {
    std::error_code ec;
    webRoot_ = std::filesystem::canonical(options_.webRoot, ec);
    if (ec || !std::filesystem::is_directory(webRoot_))
      throw std::runtime_error("the web root " + options_.webRoot.string() + " is not a folder");
  }
  HttpLimits limits = options_.http;
  limits.threads = options_.threads;
  http_ = std::make_unique<HttpServer>(
      limits, [this](HttpRequest& req, const Reply& reply) { answer(req, reply); });
}

LeaderboardServer::~LeaderboardServer() { stop(); }

namespace {

// Headers every answer carries.
HttpResponse finished(HttpResponse res) {
  res.set("X-Content-Type-Options", "nosniff");
  res.set("Referrer-Policy", "no-referrer");
  return res;
}

}  // namespace

void LeaderboardServer::answer(HttpRequest& req, const Reply& reply) {
  HttpResponse res;
  try {
    std::string path = decodedPath(req.target());
    bool isGet = req.method() == http::verb::get || req.method() == http::verb::head;
    std::string_view pagePrefix = kPagePrefix;
    if (req.method() == http::verb::post) {
      if (path == kScorePath || path + "/" == kScorePath) return scorePost(req, reply);
      res = text(http::status::not_found, "not found");
    } else if (!isGet) {
      res = text(http::status::method_not_allowed, "method not allowed");
      res.set(http::field::allow, "GET, HEAD, POST");
    } else if (path.starts_with(pagePrefix) &&
               path.find('/', pagePrefix.size()) != std::string::npos &&
               path.find('/', pagePrefix.size()) + 1 < path.size()) {
      std::size_t slash = path.find('/', pagePrefix.size());
      res = page(std::string_view(path).substr(pagePrefix.size(), slash - pagePrefix.size()),
                 std::string_view(path).substr(slash + 1));
    } else {
      res = staticFile(req, path);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "slots-server: %s %s failed: %s\n",
                 std::string(req.method_string()).c_str(), std::string(req.target()).c_str(),
                 e.what());
    res = text(http::status::internal_server_error, "server error");
  }
  reply(finished(std::move(res)));
}

void LeaderboardServer::scorePost(const HttpRequest& req, const Reply& reply) {
  if (!startsWithNoCase(req[http::field::content_type], "application/x-www-form-urlencoded"))
    return reply(finished(text(http::status::bad_request, "expected a form-encoded body")));
  auto checked = checkScorePost(req.body());
  if (auto* refusal = std::get_if<Refusal>(&checked))
    return reply(finished(text(http::status::bad_request, refusal->reason)));
  {
    std::lock_guard lock(postsMutex_);
    ++postsInFlight_;
  }
  // The I/O thread goes on with other connections while the post waits for its commit.
  store_.putAsync(std::get<ScoreRow>(checked), [this, reply](const std::exception_ptr& error) {
    if (error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "slots-server: a score post failed: %s\n", e.what());
      } catch (...) {}
    }
    reply(finished(error ? text(http::status::internal_server_error, "server error")
                         : text(http::status::ok, "score saved")));
    std::lock_guard lock(postsMutex_);
    if (--postsInFlight_ == 0) postsDone_.notify_all();
  });
}

HttpResponse LeaderboardServer::page(std::string_view balanceText, std::string_view deviceId) {
  auto balance = checkScore(balanceText);
  if (auto* refusal = std::get_if<Refusal>(&balance))
    return text(http::status::bad_request, refusal->reason);
  auto id = checkDeviceId(deviceId);
  if (auto* refusal = std::get_if<Refusal>(&id))
    return text(http::status::bad_request, refusal->reason);
  PageData d;
  d.myDeviceId = std::get<std::string>(id);
  d.pathBalance = std::get<double>(balance);
  d.top = store_.top(options_.topCount);
  d.mine = store_.find(d.myDeviceId);
  if (!d.mine) d.pathRank = store_.rankOf(d.pathBalance);
  d.players = store_.count();
  HttpResponse res{http::status::ok, 11};
  res.set(http::field::content_type, "text/html; charset=utf-8");
  res.set(http::field::cache_control, "no-store");
  // Nothing but the inline styles may load or run, whatever a stored value holds.
  res.set("Content-Security-Policy",
          "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'");
  res.body() = renderLeaderboard(d);
  return res;
}

HttpResponse LeaderboardServer::staticFile(const HttpRequest& req, const std::string& path) {
  if (webRoot_.empty()) return text(http::status::not_found, "not found");
  StaticFile f = findStaticFile(webRoot_, path);
  if (f.result == Lookup::Refused) return text(http::status::forbidden, "forbidden");
  if (f.result != Lookup::Found) return text(http::status::not_found, "not found");
  std::string name = f.path.filename().string();
  std::string type(mimeType(name));
  // The build writes .br and .gz siblings beside the files worth compressing.
  bool siblings = compressible(type);
  bool br = siblings && isFile(f.path.string() + ".br");
  bool gz = siblings && isFile(f.path.string() + ".gz");
  Encoding e = chooseEncoding(req[http::field::accept_encoding], br, gz);
  auto data = files_.load(f.path.string() + std::string(siblingSuffix(e)), encodingToken(e));
  if (!data) return text(http::status::not_found, "not found");

  HttpResponse res{http::status::ok, 11};
  res.set(http::field::cache_control, cacheControl(name));
  res.set(http::field::etag, data->etag);
  if (br || gz) res.set(http::field::vary, "Accept-Encoding");
  if (matchesEtag(req[http::field::if_none_match], data->etag)) {
    res.result(http::status::not_modified);
    return res;
  }
  res.set(http::field::content_type, type);
  if (e != Encoding::Identity) res.set(http::field::content_encoding, encodingToken(e));
  res.body() = data->bytes;
  return res;
}

void LeaderboardServer::bind() {
  if (port_ >= 0) return;
  port_ = http_->bind(options_.host, options_.port);
}

void LeaderboardServer::run() {
  bind();
  http_->run(true);
}

void LeaderboardServer::start() {
  bind();
  http_->start();
}

void LeaderboardServer::stop() {
  std::unique_lock lock(postsMutex_);
  postsDone_.wait(lock, [&] { return postsInFlight_ == 0; });
  lock.unlock();
  http_->stop();
}

}  // namespace slots_server
