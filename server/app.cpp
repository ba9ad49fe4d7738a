/*
 * Routes the leaderboard server's HTTP requests: posts go to the score, registration and deal
 * handlers, GET and HEAD to the leaderboard page or a static file. Handlers check their input on
 * the calling thread and answer refusals there, while their store work goes through gate_, whose
 * callback sends the reply. Deals also share dealer_ and a map of known token hashes, which let a
 * returning device be dealt to without a store read. The socket is bound before serving starts,
 * and stopping waits for posts before it closes the HTTP side.
 */
#include "app.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>

#include <openssl/crypto.h>

#include "accept_encoding.h"
#include "device_token.h"
#include "input.h"
#include "page.h"
#include "play_text.h"
#include "static_files.h"

namespace slots_server {

namespace http = boost::beast::http;

// hardware_concurrency() may return 0 when the count is unknown, which the clamp turns into 2; 8
// cores give 8 and 64 give 16.
std::size_t ServerOptions::defaultThreads() {
  std::size_t cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 2, 16);
}

namespace {

// Only `s` is lowered, so `prefix` must be given in lower case. The cast keeps bytes above 127
// from reaching tolower() as negative values, which is undefined.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

HttpResponse text(http::status status, std::string_view body) {
  // Beast writes the HTTP version as a number: 11 is HTTP/1.1.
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
  // Without a "?" find() gives npos, and substr() then keeps the whole target.
  target = target.substr(0, target.find('?'));
  std::string out;
  out.reserve(target.size());
  for (std::size_t i = 0; i < target.size(); ++i) {
    int hi = -1, lo = -1;
    // Both digits must lie inside the target. "%2F" gives 2 * 16 + 15 = 47, a "/". The output is
    // not scanned again, so "%252F" ends as "%2F".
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
  // An absent header arrives empty and matches nothing, so the file is sent in full. The last list
  // item leaves `header` empty, which ends the loop.
  while (!header.empty()) {
    std::size_t comma = header.find(',');
    std::string_view t = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    // Only the client's tag loses its "W/", so `etag` has to be passed without one.
    if (t.starts_with("W/")) t.remove_prefix(2);
    if (t == "*" || t == etag) return true;
  }
  return false;
}

bool isFile(const std::filesystem::path& p) {
  // The error_code overload reports a missing or unreadable path as false instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

LeaderboardServer::LeaderboardServer(ScoreStore& store, ServerOptions options)
    : store_(store),
      options_(std::move(options)),
      postLimits_(options_.posting),
      dealer_(options_.dealer) {
  if (!options_.webRoot.empty()) {
    std::error_code ec;
    // canonical() needs an existing path and resolves its links. A bad root stops construction
    // here, before a socket is bound.
    webRoot_ = std::filesystem::canonical(options_.webRoot, ec);
    if (ec || !std::filesystem::is_directory(webRoot_))
      throw std::runtime_error("the web root " + options_.webRoot.string() + " is not a folder");
  }
  // options_.threads replaces whatever thread count options_.http held. In the body cap a
  // percent-encoded byte takes three characters, hence the factor 3, and the extra 4096 bytes
  // leave room for the other fields.
  HttpLimits limits = options_.http;
  limits.threads = options_.threads;
  // Deals and score posts carry journal lines: up to kJournalBytes, percent-encoded.
  for (const char* path : {kScorePath, kDealPath})
    limits.bodyMaxBytesByPath.emplace_back(path, 3 * kJournalBytes + 4096);
  // The handler uses gate_ and verifiers_, which are created below. That order works because
  // requests arrive only after bind() and then run() or start().
  http_ = std::make_unique<HttpServer>(limits, [this](HttpRequest& req, const Reply& reply) {
    // Posts are limited per client as its connections are counted: an IPv6 client by its /64.
    answer(req, connectionKey(clientAddress(req)), reply);
  });
  gate_ = std::make_unique<StoreGate>(options_.store);
  if (!options_.verifier.program.empty())
    verifiers_ = std::make_unique<VerifierPool>(store_, options_.verifier);
}

// Runs while the members still exist, so posts under way can finish against the gate, the
// connections and the verifiers before these are destroyed.
LeaderboardServer::~LeaderboardServer() { stop(); }

namespace {

// Headers every answer carries.
HttpResponse finished(HttpResponse res) {
  // Keeps browsers from guessing a type other than the Content-Type sent.
  res.set("X-Content-Type-Options", "nosniff");
  // The leaderboard page's address holds a balance and a device id; this keeps it out of the
  // Referer header of requests made from the page.
  res.set("Referrer-Policy", "no-referrer");
  return res;
}

}  // namespace

// A request is answered once: the post and page handlers reply themselves and return, while the
// other branches leave a response in `res` for the reply at the end. The catch turns an exception
// thrown on this thread into a 500; work handed to the gate answers through its own callback.
void LeaderboardServer::answer(HttpRequest& req, const std::string& client, const Reply& reply) {
  HttpResponse res;
  try {
    std::string path = decodedPath(req.target());
    bool isGet = req.method() == http::verb::get || req.method() == http::verb::head;
    std::string_view pagePrefix = kPagePrefix;
    if (req.method() == http::verb::post) {
      // The second comparison accepts the path without its final slash: "/post/vantoric/score"
      // plus "/" equals kScorePath.
      if (path == kScorePath || path + "/" == kScorePath) return scorePost(req, client, reply);
      if (path == kRegisterPath || path + "/" == kRegisterPath)
        return registration(req, client, reply);
      if (path == kDealPath || path + "/" == kDealPath) return dealPost(req, reply);
      res = text(http::status::not_found, "not found");
    } else if (!isGet) {
      res = text(http::status::method_not_allowed, "method not allowed");
      res.set(http::field::allow, "GET, HEAD, POST");
    } else if (path.starts_with(pagePrefix) &&
               path.find('/', pagePrefix.size()) != std::string::npos &&
               path.find('/', pagePrefix.size()) + 1 < path.size()) {
      // What follows the prefix splits at its first slash: "1500/abc" gives balance "1500" and
      // device id "abc". With nothing after that slash the path is looked up as a static file
      // instead. Both views point into `path`, so page() must copy what it keeps.
      std::size_t slash = path.find('/', pagePrefix.size());
      return page(std::string_view(path).substr(pagePrefix.size(), slash - pagePrefix.size()),
                  std::string_view(path).substr(slash + 1), reply);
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

namespace {

// `body` must already be valid JSON, since nothing is escaped here. The answers carry tokens and
// changing journal positions, so caches are told not to keep them.
HttpResponse json(http::status status, std::string_view body) {
  HttpResponse res{status, 11};
  res.set(http::field::content_type, "application/json");
  res.set(http::field::cache_control, "no-store");
  res.body() = std::string(body) + "\n";
  return res;
}

bool formBody(const HttpRequest& req) {
  // A prefix test, so a type followed by "; charset=UTF-8" is accepted too.
  return startsWithNoCase(req[http::field::content_type], "application/x-www-form-urlencoded");
}

// The hash of the request's token, "" when it carries none, nullopt when what it carries is not
// a token.
std::optional<std::string> carriedTokenHash(const HttpRequest& req) {
  // Callers treat the outcomes differently: a score post without a token goes on with an empty
  // hash for the store to judge, while a deal is refused for either a missing or a malformed
  // token.
  auto header = req.find(kTokenHeader);
  if (header == req.end()) return std::string();
  std::string_view token = header->value();
  if (!wellFormedToken(token)) return std::nullopt;
  return tokenHash(token);
}

}  // namespace

std::optional<HttpResponse> LeaderboardServer::overRate(const std::string& client,
                                                        const std::string& deviceId) {
  auto wait = postLimits_.take(client, deviceId);
  if (wait.count() <= 0) return std::nullopt;
  HttpResponse res = text(http::status::too_many_requests, "too many posts, try again later");
  // Rounded up, so that a client obeying the header does not come back too early: a wait of 1200
  // ms is sent as 2 seconds.
  auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
  res.set(http::field::retry_after, std::to_string(std::max<long long>(1, seconds)));
  return res;
}

namespace {

// Uses the same "journalAt" key as a successful score answer, so a device reads the store's
// journal position the same way from both.
HttpResponse journalGap(std::uint64_t held) {
  return json(http::status::conflict, "{\"journalAt\":" + std::to_string(held) + "}");
}

HttpResponse journalTooLarge() {
  return text(http::status::payload_too_large, "the journal lines are over 256 KB: send fewer");
}

// A play route's form: its fields into `fields`, the journal lines taken out of them into
// `lines`; the refusal to answer, if any.
std::optional<HttpResponse> readPlayForm(const HttpRequest& req,
                                         std::map<std::string, std::string>& fields,
                                         std::optional<JournalLines>& lines) {
  // Shared by the score and deal routes. `fields` and `lines` are meant for use only when nullopt
  // comes back; a refusal may leave them partly filled.
  if (!formBody(req)) return text(http::status::bad_request, "expected a form-encoded body");
  auto form = decodeForm(req.body());
  if (auto* refusal = std::get_if<Refusal>(&form))
    return text(http::status::bad_request, refusal->reason);
  fields = std::move(std::get<std::map<std::string, std::string>>(form));
  // Takes the journal's entries out of `fields`, so the route's own check that follows sees only
  // the rest of the form.
  auto journal = takeJournalFields(fields);
  if (auto* refusal = std::get_if<Refusal>(&journal))
    return text(http::status::bad_request, refusal->reason);
  if (std::get<JournalField>(journal).tooLarge) return journalTooLarge();
  lines = std::move(std::get<JournalField>(journal).lines);
  return std::nullopt;
}

}  // namespace

void LeaderboardServer::scorePost(const HttpRequest& req, const std::string& client,
                                  const Reply& reply) {
  std::map<std::string, std::string> fields;
  std::optional<JournalLines> journal;
  if (auto refused = readPlayForm(req, fields, journal))
    return reply(finished(std::move(*refused)));
  auto checked = checkScoreForm(fields);
  if (auto* refusal = std::get_if<Refusal>(&checked))
    return reply(finished(text(http::status::bad_request, refusal->reason)));
  auto token = carriedTokenHash(req);
  if (!token) return reply(finished(text(http::status::bad_request, "malformed device token")));
  PlayPost post;
  post.row = std::get<ScoreRow>(std::move(checked));
  // Empty when the post carried no token; the store then decides whether this device may post
  // without one.
  post.tokenHash = *token;
  post.journal = std::move(journal);
  // Comes after the form and token checks, so a malformed post never reaches the rate counters.
  if (auto refused = overRate(client, post.row.deviceId))
    return reply(finished(std::move(*refused)));
  // The post moves into the job because `req` belongs to the caller and the write may run after
  // this function has returned.
  gate_->write(
      [this, post = std::move(post)](const StoreGate::Respond& respond) {
        // The callback may run after the enclosing job is gone, so it holds its own copies of
        // `respond`, the id and whether the post came without a token.
        store_.writeAsync(post, [this, respond, id = post.row.deviceId,
                                 plain = post.tokenHash.empty()](const std::exception_ptr& error,
                                                                 const PlayWritten& w) {
          // The error is tested first, because `w` describes a write only when there was none.
          if (error) {
            logFailure("a score post", error);
            return respond(storeUnavailable());
          }
          if (w.journalGap) return respond(journalGap(w.journalAt));
          if (w.result != PostResult::Stored)
            return respond(text(http::status::forbidden,
                                plain ? "this device is registered: its posts carry its token"
                                      : "the token is not this device's"));
          // Queued after the store has the score: the replay reads it from there. A full queue
          // leaves it pending until the device's next post.
          if (w.replay && verifiers_) verifiers_->enqueue(id);
          respond(json(http::status::ok, "{\"journalAt\":" + std::to_string(w.journalAt) + "}"));
        });
      },
      [reply](HttpResponse res) { reply(finished(std::move(res))); });
}

void LeaderboardServer::registration(const HttpRequest& req, const std::string& client,
                                     const Reply& reply) {
  if (!formBody(req))
    return reply(finished(text(http::status::bad_request, "expected a form-encoded body")));
  auto form = decodeForm(req.body());
  if (auto* refusal = std::get_if<Refusal>(&form))
    return reply(finished(text(http::status::bad_request, refusal->reason)));
  const auto& fields = std::get<std::map<std::string, std::string>>(form);
  auto it = fields.find("deviceID");
  if (it == fields.end())
    return reply(finished(text(http::status::bad_request, "deviceID is missing")));
  auto id = checkDeviceId(it->second);
  if (auto* refusal = std::get_if<Refusal>(&id))
    return reply(finished(text(http::status::bad_request, refusal->reason)));
  std::string deviceId = std::get<std::string>(id);
  if (auto refused = overRate(client, deviceId)) return reply(finished(std::move(*refused)));
  // read() takes a job that returns its own answer, which fits here: registerDevice() gives its
  // result directly, not through a callback.
  gate_->read(
      [this, deviceId] {
        // The token goes to the device once and is kept here only as its hash.
        std::string token = newDeviceToken();
        // An id that is already registered keeps its first token: the new one is dropped and the
        // device gets a 409.
        if (store_.registerDevice(deviceId, tokenHash(token)) == PostResult::Refused)
          return text(http::status::conflict, "this device id is registered already");
        return json(http::status::ok, "{\"token\":\"" + token + "\"}");
      },
      [reply](HttpResponse res) { reply(finished(std::move(res))); });
}

// A deal on its way: answered already, or dealt and to be stored.
struct LeaderboardServer::DealStep {
  // When this is set the deal has ended and `post` is not to be written.
  std::optional<HttpResponse> answer;
  PlayPost post;
  bool fresh = false;  // dealt now: stored before it is answered
};

void LeaderboardServer::dealPost(const HttpRequest& req, const Reply& reply) {
  std::map<std::string, std::string> fields;
  std::optional<JournalLines> journal;
  if (auto refused = readPlayForm(req, fields, journal))
    return reply(finished(std::move(*refused)));
  auto checked = checkDealRequest(fields);
  if (auto* refusal = std::get_if<Refusal>(&checked))
    return reply(finished(text(http::status::bad_request, refusal->reason)));
  auto token = carriedTokenHash(req);
  if (!token || token->empty())
    return reply(finished(text(http::status::forbidden, "a deal needs the device's token")));
  auto request = std::get<DealRequest>(std::move(checked));
  // A device's token never changes once registered: a device held by the dealer and seen
  // before is dealt here, on the I/O thread (the deal itself takes microseconds), and stored by
  // the store's writer; the store is read only the first time.
  std::optional<std::string> owner;
  {
    // The lock covers only the lookup. The hash is copied out, so dealing runs unlocked and
    // emptying the map cannot pull it away.
    std::lock_guard lock(tokensMutex_);
    if (auto it = knownTokens_.find(request.deviceId); it != knownTokens_.end()) owner = it->second;
  }
  auto done = [reply](HttpResponse res) { reply(finished(std::move(res))); };
  // Both must hold. A device whose deals were forgotten after a failed write, or whose hash went
  // when the map was emptied, takes the slower path through firstDeal().
  if (owner && dealer_.holds(request.deviceId)) {
    // Shared, because the gate's job and the store's callback both need the step after this
    // function returns.
    auto step = std::make_shared<DealStep>(startDeal(request, *token, *owner, journal));
    if (step->answer) return done(std::move(*step->answer));
    gate_->write(
        [this, step](const StoreGate::Respond& respond) {
          store_.writeAsync(
              step->post, [this, step, respond](const std::exception_ptr& e, const PlayWritten& w) {
                respond(finishDeal(*step, e, w));
              });
        },
        done);
    return;
  }
  // The job owns copies of the request, token and journal, since it runs later on a store thread.
  gate_->read([this, request = std::move(request), token = *token,
               journal = std::move(journal)] { return firstDeal(request, token, journal); },
              done);
}

HttpResponse LeaderboardServer::firstDeal(const DealRequest& request, const std::string& token,
                                          const std::optional<JournalLines>& journal) {
  // An unregistered device gets the same answer as one showing the wrong token.
  std::optional<std::string> stored = store_.deviceTokenHash(request.deviceId);
  if (!stored) return text(http::status::forbidden, "the token is not this device's");
  {
    std::lock_guard lock(tokensMutex_);
    // The map is only a cache, so emptying it costs each device one more store read. If two first
    // deals of a device overlap, emplace() keeps the earlier entry, which holds the same hash.
    if (knownTokens_.size() >= kKnownTokens) knownTokens_.clear();
    knownTokens_.emplace(request.deviceId, *stored);
  }
  // A device the dealer does not hold goes on from its stored deals.
  if (!dealer_.holds(request.deviceId))
    dealer_.load(request.deviceId, store_.lastDeals(request.deviceId, options_.dealer.keptDeals));
  DealStep step = startDeal(request, token, *stored, journal);
  if (step.answer) return std::move(*step.answer);
  // This already runs on a store thread, so it writes directly and waits. An exception is kept as
  // a pointer, which lets finishDeal() treat it like an error reported by writeAsync().
  std::exception_ptr error;
  PlayWritten written;
  try {
    written = store_.write(step.post);
  } catch (...) { error = std::current_exception(); }
  return finishDeal(step, error, written);
}

LeaderboardServer::DealStep LeaderboardServer::startDeal(
    const DealRequest& request, const std::string& token, const std::string& owner,
    const std::optional<JournalLines>& journal) {
  DealStep step;
  // Lengths are compared first because CRYPTO_memcmp() reads token.size() bytes from both sides.
  // Its running time does not depend on where the bytes differ, so timing does not show how much
  // of a hash matched.
  if (owner.size() != token.size() ||
      CRYPTO_memcmp(owner.data(), token.data(), token.size()) != 0) {
    step.answer = text(http::status::forbidden, "the token is not this device's");
    return step;
  }
  std::variant<Dealt, DealRefused> dealt;
  // Only a runtime_error becomes an answer here; other exceptions pass to the caller.
  try {
    dealt = dealer_.deal(request);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "slots-server: a deal failed: %s\n", e.what());
    step.answer = storeUnavailable();
    return step;
  }
  if (auto* refused = std::get_if<DealRefused>(&dealt)) {
    // The dealer gives its refusal as a plain HTTP status number. A 503 also asks the device to
    // come back after a second.
    step.answer = json(static_cast<http::status>(refused->status), Dealer::json(*refused));
    if (refused->status == 503) step.answer->set(http::field::retry_after, "1");
    return step;
  }
  Dealt& d = std::get<Dealt>(dealt);
  step.fresh = d.fresh;
  // A deal that is not fresh was made earlier, so the write carries only journal lines. The deal
  // still travels in the post, because finishDeal() builds the answer from it.
  step.post.kind = d.fresh ? PlayPost::Kind::Deal : PlayPost::Kind::Journal;
  step.post.row.deviceId = request.deviceId;
  step.post.tokenHash = token;
  step.post.journal = journal;
  step.post.deal = std::move(d.deal);
  return step;
}

HttpResponse LeaderboardServer::finishDeal(const DealStep& step, const std::exception_ptr& error,
                                           const PlayWritten& w) {
  const std::string& id = step.post.row.deviceId;
  // Worked out before the early returns below, so the dealer forgets an unstored fresh deal
  // whichever refusal is then sent. Deals made earlier are left alone.
  bool stored = !error && w.result == PostResult::Stored;
  // A fresh deal the store did not take is dealt again, from the store's deals.
  if (step.fresh && !stored) dealer_.forget(id);
  if (error) {
    logFailure("a deal", error);
    return storeUnavailable();
  }
  if (w.journalGap) return journalGap(w.journalAt);
  if (w.dealOutOfTurn) return storeUnavailable();  // asked again, it is answered from the store
  if (!stored) return text(http::status::forbidden, "the token is not this device's");
  // Confirms the deal to the dealer by its sequence number, only after the store has taken it.
  if (step.fresh) dealer_.stored(id, step.post.deal.seq);
  return json(http::status::ok, Dealer::json(step.post.deal, w.journalAt));
}

void LeaderboardServer::page(std::string_view balanceText, std::string_view deviceId,
                             const Reply& reply) {
  // Both values come from the address, so they pass the checks before a store thread is used.
  auto balance = checkScore(balanceText);
  if (auto* refusal = std::get_if<Refusal>(&balance))
    return reply(finished(text(http::status::bad_request, refusal->reason)));
  auto id = checkDeviceId(deviceId);
  if (auto* refusal = std::get_if<Refusal>(&id))
    return reply(finished(text(http::status::bad_request, refusal->reason)));
  // Holds its own copies: the text passed in points into answer()'s local path, which is gone by
  // the time the gate's job runs.
  PageData d;
  d.myDeviceId = std::get<std::string>(id);
  d.pathBalance = std::get<double>(balance);
  gate_->read(
      [this, d = std::move(d)]() mutable {
        // One call fetches both lists, the device's own row and the counts, so the page is built
        // from a single result.
        ScoreStore::View v = store_.view(d.myDeviceId, options_.topCount);
        d.top = std::move(v.verified);
        d.unverified = std::move(v.unverified);
        d.mine = std::move(v.mine);
        d.players = v.verifiedCount;
        d.unverifiedPlayers = v.unverifiedCount;
        HttpResponse res{http::status::ok, 11};
        res.set(http::field::content_type, "text/html; charset=utf-8");
        res.set(http::field::cache_control, "no-store");
        // Nothing but the inline styles may load or run, whatever a stored value holds.
        res.set(
            "Content-Security-Policy",
            "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'");
        res.body() = renderLeaderboard(d);
        return res;
      },
      [reply](HttpResponse res) { reply(finished(std::move(res))); });
}

HttpResponse LeaderboardServer::staticFile(const HttpRequest& req, const std::string& path) {
  // Without a configured web root there are no files to serve, and a GET outside the leaderboard
  // path gets a 404.
  if (webRoot_.empty()) return text(http::status::not_found, "not found");
  StaticFile f = findStaticFile(webRoot_, path);
  if (f.result == Lookup::Refused) return text(http::status::forbidden, "forbidden");
  if (f.result != Lookup::Found) return text(http::status::not_found, "not found");
  std::string name = f.path.filename().string();
  std::string type(mimeType(name));
  // The build writes .br and .gz siblings beside the files worth compressing.
  bool siblings = compressible(type);
  // "app.js" is looked up as "app.js.br" and "app.js.gz". Types not worth compressing skip both
  // disk checks.
  bool br = siblings && isFile(f.path.string() + ".br");
  bool gz = siblings && isFile(f.path.string() + ".gz");
  Encoding e = chooseEncoding(req[http::field::accept_encoding], br, gz);
  // Loads the chosen sibling itself, while `type` still comes from the plain name: "index.html.gz"
  // is sent as HTML with a gzip encoding.
  auto data = files_.load(f.path.string() + std::string(siblingSuffix(e)), encodingToken(e));
  if (!data) return text(http::status::not_found, "not found");

  HttpResponse res{http::status::ok, 11};
  res.set(http::field::cache_control, cacheControl(name));
  res.set(http::field::etag, data->etag);
  // Sent even when the plain file was chosen, because another client may get different bytes from
  // the same address and a shared cache has to keep them apart.
  if (br || gz) res.set(http::field::vary, "Accept-Encoding");
  // Tested after the cache headers are set, so that a 304 carries them too; it leaves without a
  // body or a content type.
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
  // port_ stays -1 until a bind succeeds. run() and start() can therefore follow an explicit
  // bind(), and a bind that threw can be tried again. With port 0 in the options, port_ takes the
  // value http_->bind() returns.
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
  // Waits while the connections are still served, so posts under way can send their answers;
  // stopping http_ first would take those connections away. The destructor calls stop() again
  // after an explicit one, so both steps must bear being repeated.
  gate_->waitForPosts();
  http_->stop();
}

void LeaderboardServer::waitForReplays() {
  // scorePost() queues a replay before it answers, so a caller that already has its answer will
  // have that replay, if queued, waited for here.
  if (verifiers_) verifiers_->waitIdle();
}

}  // namespace slots_server
