#include "redis_store.h"

#include "play_text.h"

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
  // The longest result, such as -1.7976931348623157e+308, has 24 characters and a terminator, so
  // it fits.
  char buf[32];
  // The post script compares this text with the stored one to detect a repeated score, so changing
  // the format would make old rows look like different scores. 0.1 becomes 0.10000000000000001.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Members are "<999999999999999 - seq, 15 digits>:<device id>" (Lua's numbers are doubles: the
// prefix stays below 2^53). KEYS[1..4]: the verified list, the unverified list, rows, seq.
// putRow(id, score text, level, the most rows a list keeps, verified) stores a device's row:
// a post that repeats the stored score in the same list keeps its sequence number, so its place
// among equals; a row new to its list past the bound takes the list's bottom rows off: the
// lowest score, and among equal scores the earliest post (the highest member) first.
const char* kRowLua = R"LUA(
local function rowOf(id)
  local old = redis.call('HGET', KEYS[3], id)
  if not old then return nil end
  local score, seq, level, verified = string.match(old, '^(%S+) (%S+) (%S+) ?(%S*)$')
  return {score = score, seq = seq, level = level, verified = verified == '1'}
end
local function member(seq, id)
  return string.format('%015d', 999999999999999 - tonumber(seq)) .. ':' .. id
end
local function putRow(id, score, level, maxRows, verified)
  local old = rowOf(id)
  local list = verified and KEYS[1] or KEYS[2]
  local seq
  if old then
    if old.score == score and old.verified == verified then
      seq = old.seq
    else
      redis.call('ZREM', old.verified and KEYS[1] or KEYS[2], member(old.seq, id))
    end
  end
  local moved = not seq
  if not seq then seq = tostring(redis.call('INCR', KEYS[4])) end
  redis.call('ZADD', list, score, member(seq, id))
  redis.call('HSET', KEYS[3], id, score .. ' ' .. seq .. ' ' .. level .. ' ' .. (verified and '1' or '0'))
  if moved then
    local excess = math.min(redis.call('ZCARD', list) - tonumber(maxRows), 100)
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
end
)LUA";

// A write of a device's play (see PlayPost). KEYS[5..9]: devices, the device's play hash,
// deals hash and journal list, and the set of devices waiting for a replay. ARGV: device id, score text, level, the most rows a list keeps,
// "1" for a verified row, the hash of the post's token ("" for none), the kind (score, deal,
// journal), the journal's first line ("" for none), its text and its line count, the deal's
// number and its record. Who may make it is decided here (see ScoreStore); the hashes are
// compared as they are: their timing tells nothing of the token. Returns {1 stored or 0
// refused, the journal lines held, 1 when a replay waits / 2 a journal gap / 3 a deal out of
// turn}.
const char* kPlayLua = R"LUA(
local id, kind = ARGV[1], ARGV[7]
local verified = ARGV[5] == '1'
local old = rowOf(id)
local owner = redis.call('HGET', KEYS[5], id)
if not verified then
  if owner then
    if owner ~= ARGV[6] then return {0, 0, 0} end
  elseif ARGV[6] ~= '' or (old and old.verified) or kind ~= 'score' then
    return {0, 0, 0}
  end
end
local lines = 0
if owner then
  lines = tonumber(redis.call('HGET', KEYS[6], 'lines') or '0')
  if kind == 'deal' and tonumber(ARGV[11]) ~= tonumber(redis.call('HGET', KEYS[6], 'deal') or '0') + 1 then
    return {0, lines, 3}
  end
  if ARGV[8] ~= '' then
    local at, count = tonumber(ARGV[8]), tonumber(ARGV[10])
    if at > lines then return {0, lines, 2} end
    if at + count > lines then
      local text, pos = ARGV[9], 1
      for i = 1, lines - at do pos = string.find(text, '\n', pos, true) + 1 end
      redis.call('RPUSH', KEYS[8], lines .. ' ' .. (at + count - lines) .. '\n' .. string.sub(text, pos))
      lines = at + count
      redis.call('HSET', KEYS[6], 'lines', lines)
    end
  end
end
if kind == 'journal' then return {1, lines, 0} end
if kind == 'deal' then
  redis.call('HSET', KEYS[7], ARGV[11], ARGV[12])
  redis.call('HSET', KEYS[6], 'deal', ARGV[11])
  return {1, lines, 0}
end
local replay = 0
if owner and not verified and redis.call('HGET', KEYS[6], 'unverified') ~= '1' then
  -- The score waits for the replay of the play up to here; a verified row keeps its score.
  redis.call('HSET', KEYS[6], 'pscore', ARGV[2], 'plevel', ARGV[3], 'pline', lines, 'pdeal',
             redis.call('HGET', KEYS[6], 'deal') or '0')
  redis.call('SADD', KEYS[9], id)
  replay = 1
  if old and old.verified then return {1, lines, 1} end
end
putRow(id, ARGV[2], ARGV[3], ARGV[4], verified)
return {1, lines, replay}
)LUA";

// The replay's verdict on a job. KEYS[5..8]: the device's play hash, deals hash and journal
// list, and the set of devices waiting for a replay. ARGV: device id, score text, level, the most rows a list keeps, "1" when verified, the
// state, the job's last line (exclusive) and last deal, the deals kept before it. Returns {1 when
// recorded, 1 when a later post waits for a replay}.
const char* kVerdictLua = R"LUA(
local id = ARGV[1]
if redis.call('HGET', KEYS[5], 'unverified') == '1' then return {0, 0} end
if ARGV[5] ~= '1' then
  redis.call('HSET', KEYS[5], 'unverified', '1')
  redis.call('HDEL', KEYS[5], 'pscore')
  redis.call('SREM', KEYS[8], id)
  putRow(id, ARGV[2], ARGV[3], ARGV[4], false)
  return {1, 0}
end
local toLine, lastDeal, kept = tonumber(ARGV[7]), tonumber(ARGV[8]), tonumber(ARGV[9])
local from = tonumber(redis.call('HGET', KEYS[5], 'sdeal') or '0')
redis.call('HSET', KEYS[5], 'state', ARGV[6], 'sline', toLine, 'sdeal', lastDeal)
local more = 0
if tonumber(redis.call('HGET', KEYS[5], 'pline') or '0') <= toLine then
  redis.call('HDEL', KEYS[5], 'pscore')
  redis.call('SREM', KEYS[8], id)
elseif redis.call('HEXISTS', KEYS[5], 'pscore') == 1 then
  more = 1
end
-- What the replay has passed is no longer needed, but for the last deals (asked again).
while true do
  local piece = redis.call('LINDEX', KEYS[7], 0)
  if not piece then break end
  local first, count = string.match(piece, '^(%d+) (%d+)')
  if tonumber(first) + tonumber(count) > toLine then break end
  redis.call('LPOP', KEYS[7])
end
for seq = math.max(1, from - kept + 1), lastDeal - kept do redis.call('HDEL', KEYS[6], seq) end
putRow(id, ARGV[2], ARGV[3], ARGV[4], true)
return {1, more}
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

// Gives an empty string for a null, nil or otherwise typed reply; the length is passed so that
// bytes after an embedded zero survive.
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
  // The last colon, because an IPv6 host contains colons of its own.
  std::size_t colon = hostPort.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  a.host = std::string(hostPort.substr(0, colon));
  if (a.host.size() > 2 && a.host.front() == '[' && a.host.back() == ']')
    a.host = a.host.substr(1, a.host.size() - 2);
  std::string_view port = hostPort.substr(colon + 1);
  auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), a.port);
  // Comparing the end pointer refuses trailing characters, such as 6379x, which from_chars alone
  // would accept.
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
    // Connects outside the lock, so a slow connection attempt does not hold up other calls that
    // use the idle list.
    if (!c_) c_ = s.connect();
  }
  ~Lease() {
    if (!c_) return;
    // An error reply from Redis leaves err unset, so that connection is kept; only an I/O or
    // protocol failure closes it.
    if (c_->err) {
      redisFree(c_);
      return;
    }
    std::lock_guard lock(store_.mutex_);
    store_.idle_.push_back(c_);
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  // Sends one command and waits for its reply. Arguments go with their lengths, so spaces or zero
  // bytes in a device id cannot split or shorten them. Throws on a lost connection and on an error
  // reply, so callers need to check only the reply's shape.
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
      devices_(keyPrefix + "devices"),
      pending_(keyPrefix + "pending"),
      playPrefix_(keyPrefix + "play:"),
      dealsPrefix_(keyPrefix + "deals:"),
      journalPrefix_(keyPrefix + "journal:") {
  {
    Lease check(*this);
    check.command({"EVAL", kMigrateScript, "2", keyPrefix + "order", unranked_});
    putSha_ = str(check.command({"SCRIPT", "LOAD", playScript()}).get());
  }
  for (std::size_t i = 0; i < kWriters; ++i) writers_.push_back(std::make_unique<Writer>());
  for (auto& w : writers_) w->thread = std::thread([this, &w = *w] { writeLoop(w); });
}

RedisStore::~RedisStore() {
  for (auto& w : writers_) {
    {
      // The flag is set under the mutex so that the writer cannot miss it between testing its
      // condition and going to sleep.
      std::lock_guard lock(w->mutex);
      w->stopping = true;
    }
    w->queued.notify_all();
    w->thread.join();  // after what was queued is sent
  }
  // Only after the joins, because a writer that resends a script borrows from this list and gives
  // back to it.
  for (redisContext* c : idle_) redisFree(c);
}

redisContext* RedisStore::connect() {
  timeval timeout{2, 0};
  redisContext* c = redisConnectWithTimeout(address_.host.c_str(), address_.port, timeout);
  std::string where = "redis://" + address_.host + ":" + std::to_string(address_.port) + "/" +
                      std::to_string(address_.db);
  if (!c || c->err) {
    // The message is copied before redisFree, which releases the context that holds errstr.
    std::string msg = c ? c->errstr : "out of memory";
    if (c) redisFree(c);
    throw std::runtime_error("cannot reach the score store " + where + ": " + msg);
  }
  // The same two seconds then limit each later read and write on this connection.
  redisSetTimeout(c, timeout);
  // A new connection starts in database 0, so only another one needs SELECT.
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

const std::string& RedisStore::playScript() {
  static const std::string script = std::string(kRowLua) + kPlayLua;
  return script;
}

std::vector<std::string> RedisStore::putCommand(const Pending& p, bool bySha) const {
  const PlayPost& post = p.post;
  const std::string& id = post.row.deviceId;
  const char* kind = post.kind == PlayPost::Kind::Score  ? "score"
                     : post.kind == PlayPost::Kind::Deal ? "deal"
                                                         : "journal";
  const StoredDeal& d = post.deal;
  return {
      bySha ? "EVALSHA" : "EVAL",
      bySha ? putSha_ : playScript(),
      "9",
      ranked_,
      unranked_,
      rows_,
      seq_,
      devices_,
      playPrefix_ + id,
      dealsPrefix_ + id,
      journalPrefix_ + id,
      pending_,
      id,
      exact(post.row.score),
      std::to_string(post.row.level),
      std::to_string(maxRows_),
      post.row.verified ? "1" : "0",
      post.tokenHash,
      kind,
      post.journal ? std::to_string(post.journal->at) : "",
      post.journal ? post.journal->text : "",
      post.journal ? std::to_string(post.journal->count()) : "0",
      std::to_string(d.seq),
      d.kind + "\t" + d.commitment + "\t" + std::to_string(d.atMs) + "\t" + valuesText(d.values)};
}

void RedisStore::writeAsync(const PlayPost& post, PlayDone done) {
  Writer& w = *writers_[std::hash<std::string>{}(post.row.deviceId) % writers_.size()];
  {
    std::lock_guard lock(w.mutex);
    w.queue.push_back({post, std::move(done)});
  }
  w.queued.notify_one();
}

namespace {

// The play script's answer.
PlayWritten playWritten(const redisReply* r) {
  if (r->type != REDIS_REPLY_ARRAY || r->elements != 3)
    throw std::runtime_error("redis: a play write came back malformed");
  PlayWritten w;
  w.result = r->element[0]->integer == 1 ? PostResult::Stored : PostResult::Refused;
  w.journalAt = static_cast<std::uint64_t>(r->element[1]->integer);
  long long flag = r->element[2]->integer;
  w.replay = flag == 1;
  w.journalGap = flag == 2;
  w.dealOutOfTurn = flag == 3;
  return w;
}

}  // namespace

void RedisStore::writeLoop(Writer& w) {
  redisContext* c = nullptr;
  for (;;) {
    std::vector<Pending> group = takeGroup(w);
    if (group.empty()) break;
    std::vector<std::exception_ptr> errors(group.size());
    std::vector<PlayWritten> results(group.size());
    sendGroup(c, group, errors, results);
    answerGroup(group, errors, results);
  }
  if (c) redisFree(c);
}

// Waits for posts and takes up to 1024 of them; none when the writer stops.
std::vector<RedisStore::Pending> RedisStore::takeGroup(Writer& w) {
  std::vector<Pending> group;
  std::unique_lock lock(w.mutex);
  // Stopping with posts still queued returns those posts first; the group is empty only once the
  // queue is drained.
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
                           std::vector<PlayWritten>& results) {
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
        try {
          results[i] = playWritten(r.get());
        } catch (...) { errors[i] = std::current_exception(); }
        continue;
      }
      std::string msg(r->str, r->len);
      if (msg.rfind("NOSCRIPT", 0) == 0) {
        // The server forgot the script (restarted, or flushed): once more, with its text.
        Lease once(*this);
        try {
          Reply again = once.command(putCommand(group[i], false));
          results[i] = playWritten(again.get());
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
                             const std::vector<PlayWritten>& results) {
  for (std::size_t i = 0; i < group.size(); ++i) {
    try {
      group[i].done(errors[i], errors[i] ? PlayWritten{} : results[i]);
    } catch (...) {
      // An answer that cannot be sent changes nothing stored.
    }
  }
}

namespace {

StoredDeal parseDeal(std::uint64_t seq, const std::string& record) {
  StoredDeal d;
  d.seq = seq;
  std::size_t a = record.find('\t'), b = record.find('\t', a + 1), c = record.find('\t', b + 1);
  std::optional<std::vector<std::uint64_t>> values;
  if (c != std::string::npos) values = parseValues(std::string_view(record).substr(c + 1));
  if (!values)
    throw std::runtime_error("redis: the record of deal " + std::to_string(seq) + " is malformed");
  d.kind = record.substr(0, a);
  d.commitment = record.substr(a + 1, b - a - 1);
  d.atMs = std::atoll(record.substr(b + 1, c - b - 1).c_str());
  d.values = std::move(*values);
  return d;
}

std::uint64_t whole(const std::string& s) { return std::strtoull(s.c_str(), nullptr, 10); }

}  // namespace

std::vector<StoredDeal> RedisStore::dealsBetween(Lease& c, const std::string& deviceId,
                                                 std::uint64_t after, std::uint64_t last) {
  std::vector<StoredDeal> out;
  if (last <= after) return out;
  std::vector<std::string> args = {"HMGET", dealsPrefix_ + deviceId};
  for (std::uint64_t seq = after + 1; seq <= last; ++seq) args.push_back(std::to_string(seq));
  Reply r = c.command(args);
  for (std::size_t i = 0; i < r->elements; ++i)
    if (r->element[i]->type == REDIS_REPLY_STRING)
      out.push_back(parseDeal(after + 1 + i, str(r->element[i])));
  return out;
}

std::vector<StoredDeal> RedisStore::lastDeals(std::string_view deviceId, std::size_t count) {
  Lease c(*this);
  std::string id(deviceId);
  std::uint64_t last = whole(str(c.command({"HGET", playPrefix_ + id, "deal"}).get()));
  return dealsBetween(c, id, last > count ? last - count : 0, last);
}

std::optional<ReplayJob> RedisStore::replayJob(std::string_view deviceId) {
  Lease c(*this);
  ReplayJob job;
  job.deviceId = std::string(deviceId);
  Reply play = c.command({"HMGET", playPrefix_ + job.deviceId, "unverified", "pscore", "plevel",
                          "pline", "pdeal", "state", "sline", "sdeal"});
  if (play->type != REDIS_REPLY_ARRAY || play->elements != 8)
    throw std::runtime_error("redis: a device's play came back malformed");
  auto field = [&](std::size_t i) { return str(play->element[i]); };
  if (field(0) == "1" || play->element[1]->type != REDIS_REPLY_STRING) return std::nullopt;
  job.balance = toDouble(field(1));
  job.level = std::atoi(field(2).c_str());
  job.toLine = whole(field(3));
  job.lastDeal = whole(field(4));
  job.state = field(5);
  job.fromLine = whole(field(6));
  job.afterDeal = whole(field(7));
  Reply pieces = c.command({"LRANGE", journalPrefix_ + job.deviceId, "0", "-1"});
  std::uint64_t taken = 0;
  for (std::size_t i = 0; i < pieces->elements; ++i) {
    std::string piece = str(pieces->element[i]);
    std::size_t nl = piece.find('\n');
    if (nl == std::string::npos)
      throw std::runtime_error("redis: a piece of a device's journal is malformed");
    appendLines(job.journal, taken, whole(piece.substr(0, piece.find(' '))),
                std::string_view(piece).substr(nl + 1), job.fromLine, job.toLine);
  }
  job.deals = dealsBetween(c, job.deviceId, job.afterDeal, job.lastDeal);
  return job;
}

bool RedisStore::verdict(const ReplayJob& job, const std::string* state) {
  Lease c(*this);
  static const std::string script = std::string(kRowLua) + kVerdictLua;
  Reply r = c.command({"EVAL",
                       script,
                       "8",
                       ranked_,
                       unranked_,
                       rows_,
                       seq_,
                       playPrefix_ + job.deviceId,
                       dealsPrefix_ + job.deviceId,
                       journalPrefix_ + job.deviceId,
                       pending_,
                       job.deviceId,
                       exact(job.balance),
                       std::to_string(job.level),
                       std::to_string(maxRows_),
                       state ? "1" : "0",
                       state ? *state : "",
                       std::to_string(job.toLine),
                       std::to_string(job.lastDeal),
                       std::to_string(kKeptVerifiedDeals)});
  if (r->type != REDIS_REPLY_ARRAY || r->elements != 2)
    throw std::runtime_error("redis: a replay's verdict came back malformed");
  return r->element[1]->integer == 1;
}

std::vector<std::string> RedisStore::pendingReplays(std::size_t limit) {
  Lease c(*this);
  Reply r = c.command({"SRANDMEMBER", pending_, std::to_string(limit)});
  std::vector<std::string> out;
  for (std::size_t i = 0; i < r->elements; ++i) out.push_back(str(r->element[i]));
  return out;
}

bool RedisStore::recordVerified(const ReplayJob& job, const std::string& state) {
  return verdict(job, &state);
}

void RedisStore::recordUnverified(const ReplayJob& job) { verdict(job, nullptr); }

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
