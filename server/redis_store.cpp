#include "redis_store.h"

#include <hiredis.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <stdexcept>

namespace slots_server {

namespace {

// Doubles as text that reads back to the same double.
std::string exact(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Members are "<999999999999999 - seq, 15 digits>:<device id>" (Lua's numbers are doubles: the
// prefix stays below 2^53). KEYS: the verified list, the unverified list, rows, seq, devices.
// ARGV: device id, score text, level, the most rows a list keeps, "1" for a verified row, the
// hash of the post's token ("" for none). Who may change the row is decided here (see
// ScoreStore); the hashes are compared as they are: their timing tells nothing of the token. A
// post that repeats the stored score in the same list keeps its sequence number, so its place
// among equals. A row new to its list past the bound takes the list's bottom rows off: the
// lowest score, and among equal scores the earliest post (the highest member) first. Returns 1
// when stored, 0 when refused.
const char* kPutScript = R"LUA(
local verified = ARGV[5] == '1'
local old = redis.call('HGET', KEYS[3], ARGV[1])
local oldScore, oldSeq, oldVerified
if old then
  oldScore, oldSeq, oldVerified = string.match(old, '^(%S+) (%S+) %S+ ?(%S*)$')
  oldVerified = oldVerified == '1'
end
if not verified then
  local owner = redis.call('HGET', KEYS[5], ARGV[1])
  if owner then
    if owner ~= ARGV[6] then return 0 end
  elseif ARGV[6] ~= '' or (old and oldVerified) then
    return 0
  end
end
local list = verified and KEYS[1] or KEYS[2]
local seq
if old then
  if oldScore == ARGV[2] and oldVerified == verified then
    seq = oldSeq
  else
    redis.call('ZREM', oldVerified and KEYS[1] or KEYS[2], string.format('%015d', 999999999999999 - tonumber(oldSeq)) .. ':' .. ARGV[1])
  end
end
local moved = not seq
if not seq then seq = tostring(redis.call('INCR', KEYS[4])) end
redis.call('ZADD', list, ARGV[2], string.format('%015d', 999999999999999 - tonumber(seq)) .. ':' .. ARGV[1])
redis.call('HSET', KEYS[3], ARGV[1], ARGV[2] .. ' ' .. seq .. ' ' .. ARGV[3] .. ' ' .. (verified and '1' or '0'))
if moved then
  local excess = math.min(redis.call('ZCARD', list) - tonumber(ARGV[4]), 100)
  while excess > 0 do
    local bottom = redis.call('ZRANGE', list, 0, 0, 'WITHSCORES')
    local group = redis.call('ZREVRANGEBYSCORE', list, bottom[2], bottom[2], 'LIMIT', 0, excess)
    for _, m in ipairs(group) do
      redis.call('ZREM', list, m)
      redis.call('HDEL', KEYS[3], string.sub(m, 17))
    end
    excess = excess - #group
  end
end
return 1
)LUA";

// KEYS: a list, rows. ARGV: limit. The best rows as device id, score text, level triples.
const char* kTopScript = R"LUA(
local members = redis.call('ZREVRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1)
local out = {}
for i, m in ipairs(members) do
  local id = string.sub(m, 17)
  local row = redis.call('HGET', KEYS[2], id)
  local score, seq, level = string.match(row, '^(%S+) (%S+) (%S+)')
  out[#out + 1] = id
  out[#out + 1] = score
  out[#out + 1] = level
end
return out
)LUA";

// KEYS: the verified list, rows. ARGV: device id. Score text, level, "1" when verified, and how
// many verified rows score higher; or nil.
const char* kFindScript = R"LUA(
local row = redis.call('HGET', KEYS[2], ARGV[1])
if not row then return nil end
local score, seq, level, verified = string.match(row, '^(%S+) (%S+) (%S+) ?(%S*)$')
return {score, level, verified == '1' and '1' or '0', redis.call('ZCOUNT', KEYS[1], '(' .. score, '+inf')}
)LUA";

// KEYS: the verified list, the unverified list, rows. ARGV: limit, device id. Both lists' sizes,
// the best rows of each as kTopScript gives them, and the device's row as kFindScript gives it
// (an empty array for none).
const char* kViewScript = R"LUA(
local function best(list)
  local out = {}
  for _, m in ipairs(redis.call('ZREVRANGE', list, 0, tonumber(ARGV[1]) - 1)) do
    local id = string.sub(m, 17)
    local score, seq, level = string.match(redis.call('HGET', KEYS[3], id), '^(%S+) (%S+) (%S+)')
    out[#out + 1] = id
    out[#out + 1] = score
    out[#out + 1] = level
  end
  return out
end
local mine = {}
local row = redis.call('HGET', KEYS[3], ARGV[2])
if row then
  local score, seq, level, verified = string.match(row, '^(%S+) (%S+) (%S+) ?(%S*)$')
  mine = {score, level, verified == '1' and '1' or '0', redis.call('ZCOUNT', KEYS[1], '(' .. score, '+inf')}
end
return {redis.call('ZCARD', KEYS[1]), redis.call('ZCARD', KEYS[2]), best(KEYS[1]), best(KEYS[2]), mine}
)LUA";

// KEYS: the list of a board from before rows were verified, the unverified list. Its rows were
// never verified: they move to the unverified list (their rows read as unverified).
const char* kMigrateScript = R"LUA(
if redis.call('EXISTS', KEYS[1]) == 1 then
  redis.call('ZUNIONSTORE', KEYS[2], 2, KEYS[2], KEYS[1])
  redis.call('DEL', KEYS[1])
end
return 1
)LUA";

struct ReplyDeleter {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

double toDouble(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

std::string str(const redisReply* r) {
  return r && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS)
             ? std::string(r->str, r->len)
             : "";
}

}  // namespace

std::optional<RedisAddress> parseRedisUrl(std::string_view url) {
  constexpr std::string_view scheme = "redis://";
  if (!url.starts_with(scheme)) return std::nullopt;
  url.remove_prefix(scheme.size());
  RedisAddress a;
  std::size_t slash = url.find('/');
  std::string_view hostPort = url.substr(0, slash);
  std::size_t colon = hostPort.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  a.host = std::string(hostPort.substr(0, colon));
  if (a.host.size() > 2 && a.host.front() == '[' && a.host.back() == ']')
    a.host = a.host.substr(1, a.host.size() - 2);
  std::string_view port = hostPort.substr(colon + 1);
  auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), a.port);
  if (ec != std::errc() || p != port.data() + port.size() || a.port < 1 || a.port > 65535)
    return std::nullopt;
  if (slash != std::string_view::npos) {
    std::string_view db = url.substr(slash + 1);
    auto [q, ec2] = std::from_chars(db.data(), db.data() + db.size(), a.db);
    if (db.empty() || ec2 != std::errc() || q != db.data() + db.size() || a.db < 0)
      return std::nullopt;
  }
  return a;
}

// One connection for one call; a connection that failed is closed instead of kept.
class RedisStore::Lease {
 public:
  explicit Lease(RedisStore& s) : store_(s) {
    {
      std::lock_guard lock(s.mutex_);
      if (!s.idle_.empty()) {
        c_ = s.idle_.back();
        s.idle_.pop_back();
      }
    }
    if (!c_) c_ = s.connect();
  }
  ~Lease() {
    if (!c_) return;
    if (c_->err) {
      redisFree(c_);
      return;
    }
    std::lock_guard lock(store_.mutex_);
    store_.idle_.push_back(c_);
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  Reply command(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    for (const auto& a : args) {
      argv.push_back(a.data());
      lens.push_back(a.size());
    }
    Reply r(static_cast<redisReply*>(
        redisCommandArgv(c_, static_cast<int>(args.size()), argv.data(), lens.data())));
    if (!r) throw std::runtime_error(std::string("redis: ") + (c_->err ? c_->errstr : "no answer"));
    if (r->type == REDIS_REPLY_ERROR)
      throw std::runtime_error("redis: " + std::string(r->str, r->len));
    return r;
  }

 private:
  RedisStore& store_;
  redisContext* c_ = nullptr;
};

RedisStore::RedisStore(RedisAddress address, const std::string& keyPrefix, std::size_t maxRows)
    : address_(std::move(address)),
      maxRows_(std::max<std::size_t>(1, maxRows)),
      ranked_(keyPrefix + "ranked"),
      unranked_(keyPrefix + "unranked"),
      rows_(keyPrefix + "rows"),
      seq_(keyPrefix + "seq"),
      devices_(keyPrefix + "devices") {
  {
    Lease check(*this);
    check.command({"EVAL", kMigrateScript, "2", keyPrefix + "order", unranked_});
    putSha_ = str(check.command({"SCRIPT", "LOAD", kPutScript}).get());
  }
  for (std::size_t i = 0; i < kWriters; ++i) writers_.push_back(std::make_unique<Writer>());
  for (auto& w : writers_) w->thread = std::thread([this, &w = *w] { writeLoop(w); });
}

RedisStore::~RedisStore() {
  for (auto& w : writers_) {
    {
      std::lock_guard lock(w->mutex);
      w->stopping = true;
    }
    w->queued.notify_all();
    w->thread.join();  // after what was queued is sent
  }
  for (redisContext* c : idle_) redisFree(c);
}

redisContext* RedisStore::connect() {
  timeval timeout{2, 0};
  redisContext* c = redisConnectWithTimeout(address_.host.c_str(), address_.port, timeout);
  std::string where = "redis://" + address_.host + ":" + std::to_string(address_.port) + "/" +
                      std::to_string(address_.db);
  if (!c || c->err) {
    std::string msg = c ? c->errstr : "out of memory";
    if (c) redisFree(c);
    throw std::runtime_error("cannot reach the score store " + where + ": " + msg);
  }
  redisSetTimeout(c, timeout);
  if (address_.db != 0) {
    Reply r(static_cast<redisReply*>(redisCommand(c, "SELECT %d", address_.db)));
    if (!r || r->type == REDIS_REPLY_ERROR) {
      std::string msg = r ? std::string(r->str, r->len) : c->errstr;
      redisFree(c);
      throw std::runtime_error("cannot select the database of " + where + ": " + msg);
    }
  }
  return c;
}

std::vector<std::string> RedisStore::putCommand(const Pending& p, bool bySha) const {
  return {bySha ? "EVALSHA" : "EVAL",
          bySha ? putSha_ : kPutScript,
          "5",
          ranked_,
          unranked_,
          rows_,
          seq_,
          devices_,
          p.row.deviceId,
          exact(p.row.score),
          std::to_string(p.row.level),
          std::to_string(maxRows_),
          p.row.verified ? "1" : "0",
          p.tokenHash};
}

void RedisStore::putAsync(const ScoreRow& row, const std::string& tokenHash, Done done) {
  Writer& w = *writers_[std::hash<std::string>{}(row.deviceId) % writers_.size()];
  {
    std::lock_guard lock(w.mutex);
    w.queue.push_back({row, tokenHash, std::move(done)});
  }
  w.queued.notify_one();
}

void RedisStore::writeLoop(Writer& w) {
  redisContext* c = nullptr;
  for (;;) {
    std::vector<Pending> group = takeGroup(w);
    if (group.empty()) break;
    std::vector<std::exception_ptr> errors(group.size());
    std::vector<PostResult> results(group.size(), PostResult::Refused);
    sendGroup(c, group, errors, results);
    answerGroup(group, errors, results);
  }
  if (c) redisFree(c);
}

// Waits for posts and takes up to 1024 of them; none when the writer stops.
std::vector<RedisStore::Pending> RedisStore::takeGroup(Writer& w) {
  std::vector<Pending> group;
  std::unique_lock lock(w.mutex);
  w.queued.wait(lock, [&] { return !w.queue.empty() || w.stopping; });
  while (!w.queue.empty() && group.size() < 1024) {
    group.push_back(std::move(w.queue.front()));
    w.queue.pop_front();
  }
  return group;
}

// Sends the group in one pipeline on `c` (connecting when there is none) and notes each post's
// error; a failed connection is closed and `c` set to null.
void RedisStore::sendGroup(redisContext*& c, const std::vector<Pending>& group,
                           std::vector<std::exception_ptr>& errors,
                           std::vector<PostResult>& results) {
  std::size_t replied = 0;
  try {
    if (!c) c = connect();
    auto append = [&](const std::vector<std::string>& args) {
      std::vector<const char*> argv;
      std::vector<std::size_t> lens;
      for (const auto& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
      }
      if (redisAppendCommandArgv(c, static_cast<int>(args.size()), argv.data(), lens.data()) !=
          REDIS_OK)
        throw std::runtime_error(std::string("redis: ") + c->errstr);
    };
    for (const Pending& p : group) append(putCommand(p, true));
    for (std::size_t i = 0; i < group.size(); ++i, replied = i) {
      void* raw = nullptr;
      if (redisGetReply(c, &raw) != REDIS_OK)
        throw std::runtime_error(std::string("redis: ") + c->errstr);
      Reply r(static_cast<redisReply*>(raw));
      if (r->type != REDIS_REPLY_ERROR) {
        if (r->type == REDIS_REPLY_INTEGER && r->integer == 1) results[i] = PostResult::Stored;
        continue;
      }
      std::string msg(r->str, r->len);
      if (msg.rfind("NOSCRIPT", 0) == 0) {
        // The server forgot the script (restarted, or flushed): once more, with its text.
        Lease once(*this);
        try {
          Reply again = once.command(putCommand(group[i], false));
          if (again->type == REDIS_REPLY_INTEGER && again->integer == 1)
            results[i] = PostResult::Stored;
        } catch (...) { errors[i] = std::current_exception(); }
      } else {
        errors[i] = std::make_exception_ptr(std::runtime_error("redis: " + msg));
      }
    }
  } catch (...) {
    // The connection failed: every post without its reply failed with it (a post that did
    // reach Redis is safe to repeat: the latest post wins).
    for (std::size_t i = replied; i < group.size(); ++i) errors[i] = std::current_exception();
    if (c) redisFree(c);
    c = nullptr;
  }
}

// Answers each post of the group with its error, or its result.
void RedisStore::answerGroup(std::vector<Pending>& group,
                             const std::vector<std::exception_ptr>& errors,
                             const std::vector<PostResult>& results) {
  for (std::size_t i = 0; i < group.size(); ++i) {
    try {
      group[i].done(errors[i], errors[i] ? PostResult::Refused : results[i]);
    } catch (...) {
      // An answer that cannot be sent changes nothing stored.
    }
  }
}

PostResult RedisStore::registerDevice(const std::string& deviceId, const std::string& tokenHash) {
  Lease c(*this);
  Reply r = c.command({"HSETNX", devices_, deviceId, tokenHash});
  return r->integer == 1 ? PostResult::Stored : PostResult::Refused;
}

std::optional<std::string> RedisStore::deviceTokenHash(std::string_view deviceId) {
  Lease c(*this);
  Reply r = c.command({"HGET", devices_, std::string(deviceId)});
  if (r->type == REDIS_REPLY_NIL) return std::nullopt;
  return str(r.get());
}

namespace {

// Rows as kTopScript answers them, ranked within their list.
std::vector<RankedRow> rankedRows(const redisReply* r, bool verified) {
  if (r->type != REDIS_REPLY_ARRAY)
    throw std::runtime_error("redis: the top rows came back malformed");
  std::vector<RankedRow> out;
  for (std::size_t i = 0; i + 2 < r->elements; i += 3) {
    RankedRow rr{static_cast<long>(out.size()) + 1,
                 {str(r->element[i]), toDouble(str(r->element[i + 1])),
                  std::atoi(str(r->element[i + 2]).c_str()), verified}};
    if (!out.empty() && out.back().row.score == rr.row.score) rr.rank = out.back().rank;
    out.push_back(std::move(rr));
  }
  return out;
}

// A row as kFindScript answers it; nullopt for none.
std::optional<RankedRow> foundRow(const redisReply* r, std::string_view deviceId) {
  if (r->type == REDIS_REPLY_NIL || (r->type == REDIS_REPLY_ARRAY && r->elements == 0))
    return std::nullopt;
  if (r->type != REDIS_REPLY_ARRAY || r->elements != 4)
    throw std::runtime_error("redis: a row came back malformed");
  RankedRow rr;
  rr.row = {std::string(deviceId), toDouble(str(r->element[0])),
            std::atoi(str(r->element[1]).c_str()), str(r->element[2]) == "1"};
  rr.rank = static_cast<long>(r->element[3]->integer) + 1;
  return rr;
}

}  // namespace

ScoreStore::View RedisStore::view(std::string_view deviceId, std::size_t limit) {
  Lease c(*this);
  Reply r = c.command({"EVAL", kViewScript, "3", ranked_, unranked_, rows_,
                       std::to_string(std::max<std::size_t>(limit, 1)), std::string(deviceId)});
  if (r->type != REDIS_REPLY_ARRAY || r->elements != 5)
    throw std::runtime_error("redis: the page's rows came back malformed");
  View v;
  v.verifiedCount = static_cast<long>(r->element[0]->integer);
  v.unverifiedCount = static_cast<long>(r->element[1]->integer);
  v.verified = rankedRows(r->element[2], true);
  v.unverified = rankedRows(r->element[3], false);
  if (limit == 0) {
    v.verified.clear();
    v.unverified.clear();
  }
  v.mine = foundRow(r->element[4], deviceId);
  return v;
}

std::vector<RankedRow> RedisStore::top(Board board, std::size_t limit) {
  std::vector<RankedRow> out;
  if (limit == 0) return out;
  Lease c(*this);
  Reply r = c.command({"EVAL", kTopScript, "2", board == Board::Verified ? ranked_ : unranked_,
                       rows_, std::to_string(limit)});
  return rankedRows(r.get(), board == Board::Verified);
}

std::optional<RankedRow> RedisStore::find(std::string_view deviceId) {
  Lease c(*this);
  Reply r = c.command({"EVAL", kFindScript, "2", ranked_, rows_, std::string(deviceId)});
  return foundRow(r.get(), deviceId);
}

long RedisStore::rankOf(double score) {
  Lease c(*this);
  Reply r = c.command({"ZCOUNT", ranked_, "(" + exact(score), "+inf"});
  return static_cast<long>(r->integer) + 1;
}

std::string RedisStore::persistenceWarning() {
  std::string appendonly, save;
  try {
    Lease c(*this);
    Reply a = c.command({"CONFIG", "GET", "appendonly"});
    Reply s = c.command({"CONFIG", "GET", "save"});
    if (a->type == REDIS_REPLY_ARRAY && a->elements == 2) appendonly = str(a->element[1]);
    if (s->type == REDIS_REPLY_ARRAY && s->elements == 2) save = str(s->element[1]);
  } catch (const std::exception& e) {
    return std::string("cannot tell whether Redis keeps the scores across a restart (") + e.what() +
           "); run it with deploy/redis.conf";
  }
  if (appendonly == "yes") return "";
  if (save.empty())
    return "Redis has persistence off (appendonly no, no save points): a restart of Redis loses "
           "every score; run it with deploy/redis.conf";
  return "Redis keeps only snapshots (appendonly no, save \"" + save +
         "\"): a crash of Redis loses the scores posted since the last one; run it with "
         "deploy/redis.conf";
}

long RedisStore::count(Board board) {
  Lease c(*this);
  Reply r = c.command({"ZCARD", board == Board::Verified ? ranked_ : unranked_});
  return static_cast<long>(r->integer);
}

}  // namespace slots_server
