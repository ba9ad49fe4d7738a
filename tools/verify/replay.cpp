#include "verify/replay.h"

#include <cmath>
#include <memory>

#include "driver/driver.h"
#include "platform/format.h"
#include "platform/headless/headless_backend.h"
#include "platform/journal.h"
#include "platform/runtime.h"
#include "services/player_profile.h"
#include "shell/game.h"
#include "shell/main.h"

namespace verify {

using platform::Json;

namespace {

// The commands a journal is written in; any other line is refused.
const char* const journalCommands[] = {
    "advance",  "tapAt",      "down", "move",         "up",         "cancel", "key",
    "activate", "deactivate", "turn", "notification", "ad",         "dialog", "device",
    "insets",   "online",     "wall", "answer",       "registered", "dealt",  "run"};

bool isJournalCommand(const std::string& name) {
  for (const char* c : journalCommands)
    if (name == c) return true;
  return false;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  size_t at = 0;
  while (true) {
    const size_t nl = text.find('\n', at);
    out.push_back(text.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return out;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t b = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > b) out.push_back(line.substr(b, i - b));
  }
  return out;
}

bool wholeNumber(const std::string& s, double lo, double hi, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out) && out >= lo &&
         out <= hi && std::floor(out) == out;
}

Json dealJson(const Deal& d) {
  Json j;
  j.set("seq", static_cast<double>(d.seq));
  j.set("kind", d.kind);
  j.set("commitment", d.commitment);
  Json v(Json::Array{});
  for (auto& x : d.values) v.push(std::stod(x));
  j.set("values", v);
  j.set("at", d.atMs);
  return j;
}

std::optional<Deal> parseDeal(const Json& d, std::string& error) {
  Deal out;
  double seq = 0;
  if (!d.isObject() || !d["seq"].isNumber() ||
      !wholeNumber(platform::formatJsonNumber(d["seq"].asNumber()), 1, 9e15, seq)) {
    error = "a deal needs a whole seq";
    return std::nullopt;
  }
  out.seq = static_cast<uint64_t>(seq);
  out.kind = d.str("kind");
  out.commitment = d.str("commitment");
  out.atMs = d.num("at", 0);
  if (!d["values"].isArray()) {
    error = "deal " + std::to_string(out.seq) + " has no values";
    return std::nullopt;
  }
  for (const auto& v : d["values"].asArray()) {
    double x = 0;
    if (!v.isNumber() ||
        !wholeNumber(platform::formatJsonNumber(v.asNumber()), 0, 9007199254740991.0, x)) {
      error = "deal " + std::to_string(out.seq) + " has a value that is no whole number below 2^53";
      return std::nullopt;
    }
    out.values.push_back(platform::formatJsonNumber(x));
  }
  return out;
}

// One run of the game on the headless device: a start of the app from the store it left.
struct Run {
  std::unique_ptr<platform::Runtime> rt;
  platform::HeadlessBackend* device = nullptr;
  std::shared_ptr<shell::Main> main;
  std::unique_ptr<driver::Driver> driver;

  ~Run() { stop(); }
  void stop() {
    driver.reset();
    main.reset();
    rt.reset();
  }
  // The store as saved (what a kill leaves), "" when nothing was.
  std::string savedStore() const {
    if (!device) return "";
    return device->readStore(services::PlayerProfile::storeName, platform::StoreCopy::current)
        .value_or("");
  }
};

class Replayer {
 public:
  Replayer(const Job& job, const platform::ArtworkLibrary& library)
      : job_(job), library_(library) {}

  Verdict run();

 private:
  Verdict refuse(const std::string& reason) {
    Verdict v;
    v.reason = reason;
    if (lineNo_ >= tailLines_ && lineNo_ < lines_.size()) {
      v.line = lineNo_ - tailLines_;
      v.command = lines_[lineNo_];
    }
    return v;
  }
  bool start(const std::vector<std::string>& w, std::string& error);
  double virtualNow() const { return run_.rt ? elapsedBefore_ + run_.rt->nowMs() : elapsedBefore_; }

  const Job& job_;
  const platform::ArtworkLibrary& library_;
  Run run_;
  std::vector<std::string> lines_;
  size_t tailLines_ = 0;  // lines of the state's run before this job's journal
  size_t lineNo_ = 0;
  std::vector<Deal> deals_;
  size_t nextDeal_ = 0;
  double elapsedBefore_ = 0;  // virtual time of the runs before this one
  std::string runStore_;      // the store the current run started from
  size_t runStartLine_ = 0, runStartDeal_ = 0;
  // The last deal played: the game's virtual time when it came, the server's when it dealt it.
  std::optional<double> lastDealVirtual_, lastDealAt_;
  struct Mark {
    std::optional<double> virtualMs, atMs;
  };
  Mark beforeRuns_;          // the last deal before the state's run
  std::vector<Mark> marks_;  // after each deal of deals_ played
};

bool Replayer::start(const std::vector<std::string>& w, std::string& error) {
  double width = 0, height = 0, wall = 0;
  double inset[4] = {0, 0, 0, 0};
  if (w.size() != 9 || !wholeNumber(w[1], 1, 1e5, width) || !wholeNumber(w[2], 1, 1e5, height) ||
      (w[8] != "online" && w[8] != "offline")) {
    error = "run needs W H WALL L T R B online|offline";
    return false;
  }
  char* end = nullptr;
  wall = std::strtod(w[3].c_str(), &end);
  if (!std::isfinite(wall) || wall < 0 || wall > 1e15) {
    error = "run: bad wall clock";
    return false;
  }
  for (size_t i = 0; i < 4; ++i) {
    inset[i] = std::strtod(w[4 + i].c_str(), &end);
    if (!std::isfinite(inset[i]) || inset[i] < 0 || inset[i] > 1e5) {
      error = "run: bad insets";
      return false;
    }
  }
  // The app was killed (or closed) and starts again from what it had saved: a deal asked for
  // and never answered would let a device see an outcome and take it back.
  if (run_.device)
    for (auto& p : run_.device->heldPosts())
      if (p.str("url").find("/deal/") != std::string::npos) {
        error = "deal " + p["fields"].str("seq") +
                " was asked for and never answered before the app started again";
        return false;
      }
  std::string store = run_.savedStore();
  if (run_.rt) {
    elapsedBefore_ += run_.rt->nowMs();
  } else {
    store = runStore_;
  }
  run_.stop();
  runStore_ = store;
  runStartLine_ = lineNo_;
  runStartDeal_ = nextDeal_;

  platform::HeadlessBackend::Options o;
  o.deviceWidth = static_cast<int>(width);
  o.deviceHeight = static_cast<int>(height);
  o.startWallMs = wall == 0 ? 1 : wall;
  o.holdPosts = true;
  // Frames that change nothing but plain numbers are counted off, as in every headless run (they
  // land where frame-by-frame play puts them), and the device's log is not kept: nobody reads it.
  o.keepLog = false;
  auto backend = std::make_unique<platform::HeadlessBackend>(o);
  run_.device = backend.get();
  backend->setOnline(w[8] == "online");
  run_.rt = std::make_unique<platform::Runtime>(std::move(backend));
  platform::setRuntime(run_.rt.get());
  if (!store.empty()) run_.device->writeStore(services::PlayerProfile::storeName, store);
  run_.rt->stage.setSafeInsets({inset[0], inset[1], inset[2], inset[3]});
  run_.rt->library = library_;
  run_.main = shell::startGame(*run_.rt);
  run_.driver = std::make_unique<driver::Driver>(*run_.rt, run_.main);
  return true;
}

Verdict Replayer::run() {
  // The state: the store the device's current run started from, and that run's lines and deals
  // so far (the game in memory cannot be saved, so each job plays the run again from its start).
  if (!job_.state.isNull()) {
    const Json& s = job_.state;
    if (!s.isObject() || !s["run"].isString() || !s["runDeals"].isArray())
      return refuse("the state is not one this verifier answered");
    runStore_ = s["store"].isObject() ? s["store"].dump() : "";
    lines_ = splitLines(s["run"].asString());
    for (const auto& d : s["runDeals"].asArray()) {
      std::string error;
      auto deal = parseDeal(d, error);
      if (!deal) return refuse("state: " + error);
      deals_.push_back(*deal);
    }
    elapsedBefore_ = s.num("elapsedMs", 0);
    if (s["lastDealVirtualMs"].isNumber()) lastDealVirtual_ = s["lastDealVirtualMs"].asNumber();
    if (s["lastDealAt"].isNumber()) lastDealAt_ = s["lastDealAt"].asNumber();
  }
  tailLines_ = lines_.size();
  for (auto& l : splitLines(job_.journal)) lines_.push_back(l);
  const size_t carried = deals_.size();
  for (auto& d : job_.deals) deals_.push_back(d);
  beforeRuns_ = {lastDealVirtual_, lastDealAt_};

  for (lineNo_ = 0; lineNo_ < lines_.size(); ++lineNo_) {
    const std::string& line = lines_[lineNo_];
    const auto w = words(line);
    if (w.empty()) return refuse("an empty line");
    if (!isJournalCommand(w[0])) return refuse(w[0] + " is no input a device journals");
    if (w[0] == "run") {
      std::string error;
      if (!start(w, error)) return refuse(error);
      continue;
    }
    if (!run_.driver) return refuse("the journal does not begin with a run");
    std::string command = line;
    if (w[0] == "dealt") {
      double seq = 0;
      if (w.size() != 2 || !wholeNumber(w[1], 1, 9e15, seq)) return refuse("dealt needs SEQ");
      if (nextDeal_ >= deals_.size())
        return refuse("deal " + w[1] + " is not in the server's record");
      const Deal& d = deals_[nextDeal_];
      if (static_cast<double>(d.seq) != seq)
        return refuse("deal " + w[1] + " came where the server's next deal is " +
                      std::to_string(d.seq));
      for (auto& v : d.values) command += " " + v;
      Json answer = run_.driver->run(command);
      if (!answer["ok"].asBool()) return refuse(answer.str("error"));
      if (answer.str("kind") != d.kind || answer.str("commitment") != d.commitment)
        return refuse("deal " + w[1] + " was dealt for " + d.kind + " " + d.commitment +
                      ", the game asked for " + answer.str("kind") + " " +
                      answer.str("commitment"));
      // No time warp: between two deals the game's clock may not run ahead of the server's. The
      // deals of the state's run were judged when they were first played.
      const double now = virtualNow();
      if (nextDeal_ >= carried && lastDealVirtual_ && lastDealAt_ &&
          now - *lastDealVirtual_ > d.atMs - *lastDealAt_ + aheadAllowanceMs)
        return refuse(
            "the game's clock ran " +
            platform::formatPlain(std::round(now - *lastDealVirtual_ - (d.atMs - *lastDealAt_))) +
            " ms ahead of the server's before deal " + w[1]);
      if (nextDeal_ >= carried && run_.rt->wallClockMs() > d.atMs + wallAheadAllowanceMs)
        return refuse("the device's wall clock is " +
                      platform::formatPlain(std::round((run_.rt->wallClockMs() - d.atMs) / 1000)) +
                      " s ahead of the server's at deal " + w[1]);
      lastDealVirtual_ = now;
      lastDealAt_ = d.atMs;
      marks_.push_back({now, d.atMs});
      ++nextDeal_;
    } else {
      // Time that would run ahead of the server's before the next deal is refused before it is
      // run: a journal of days on end costs the verifier nothing.
      if (w[0] == "advance" && w.size() == 2 && nextDeal_ >= carried && nextDeal_ < deals_.size() &&
          lastDealVirtual_ && lastDealAt_) {
        const double ms = std::strtod(w[1].c_str(), nullptr);
        if (std::isfinite(ms) && virtualNow() + ms - *lastDealVirtual_ >
                                     deals_[nextDeal_].atMs - *lastDealAt_ + aheadAllowanceMs)
          return refuse("the game's clock runs ahead of the server's before deal " +
                        std::to_string(deals_[nextDeal_].seq));
      }
      Json answer = run_.driver->run(command);
      if (!answer["ok"].asBool()) return refuse(answer.str("error"));
    }
    // The replay's own journal is of no use: dropped as it goes, it costs nothing to keep.
    run_.rt->journal.acknowledged(run_.rt->journal.endLine());
  }
  if (!run_.driver) return refuse("the journal does not begin with a run");
  lineNo_ = lines_.size();

  Verdict v;
  auto& profile = run_.main->ddSo;
  v.balance = profile.balanceOr0();
  v.level = profile.levelNumber().value_or(0);
  if (v.balance != job_.balance || v.level != job_.level) {
    Verdict r;
    r.reason = "the replay ends at balance " + platform::formatPlain(v.balance) + ", level " +
               platform::formatPlain(v.level) + "; the post says " +
               platform::formatPlain(job_.balance) + ", level " + platform::formatPlain(job_.level);
    if (!lines_.empty() && lines_.size() > tailLines_) {
      r.line = lines_.size() - 1 - tailLines_;
      r.command = lines_.back();
    }
    return r;
  }
  // Deals not played yet must be the ones the game is waiting for.
  size_t waiting = 0;
  for (auto& p : run_.device->heldPosts())
    if (p.str("url").find("/deal/") != std::string::npos) ++waiting;
  if (deals_.size() - nextDeal_ > waiting)
    return refuse("deal " + std::to_string(deals_[nextDeal_].seq) + " was dealt and never played");

  v.verified = true;
  Json state;
  auto store = Json::parse(runStore_);
  state.set("store", store ? *store : Json());
  std::string run;
  for (size_t i = runStartLine_; i < lines_.size(); ++i) {
    if (!run.empty()) run += '\n';
    run += lines_[i];
  }
  state.set("run", run);
  Json runDeals(Json::Array{});
  for (size_t i = runStartDeal_; i < deals_.size(); ++i) runDeals.push(dealJson(deals_[i]));
  state.set("runDeals", runDeals);
  // The virtual time of the runs before the current one, and the last deal before it.
  state.set("elapsedMs", elapsedBefore_);
  const Mark before = runStartDeal_ == 0 ? beforeRuns_ : marks_[runStartDeal_ - 1];
  if (before.virtualMs) state.set("lastDealVirtualMs", *before.virtualMs);
  if (before.atMs) state.set("lastDealAt", *before.atMs);
  v.state = state;
  return v;
}

}  // namespace

Json jobJson(const Job& job) {
  Json j;
  j.set("job", job.id);
  j.set("device", job.device);
  j.set("state", job.state);
  j.set("journal", job.journal);
  Json deals(Json::Array{});
  for (const Deal& d : job.deals) deals.push(dealJson(d));
  j.set("deals", deals);
  j.set("balance", job.balance);
  j.set("level", job.level);
  return j;
}

std::optional<Job> parseJob(const Json& doc, std::string& error) {
  if (!doc.isObject()) {
    error = "a job is a JSON object";
    return std::nullopt;
  }
  Job job;
  job.id = doc.num("job", 0);
  job.device = doc.str("device");
  job.state = doc["state"];
  if (!doc["journal"].isString()) {
    error = "a job needs its journal";
    return std::nullopt;
  }
  job.journal = doc["journal"].asString();
  if (!doc["balance"].isNumber() || !doc["level"].isNumber()) {
    error = "a job needs the posted balance and level";
    return std::nullopt;
  }
  job.balance = doc["balance"].asNumber();
  job.level = doc["level"].asNumber();
  if (!doc["deals"].isNull()) {
    if (!doc["deals"].isArray()) {
      error = "deals is a list";
      return std::nullopt;
    }
    for (const auto& d : doc["deals"].asArray()) {
      auto deal = parseDeal(d, error);
      if (!deal) return std::nullopt;
      job.deals.push_back(*deal);
    }
  }
  return job;
}

Verdict replay(const Job& job, const platform::ArtworkLibrary& library) {
  Replayer r(job, library);
  return r.run();
}

Json answerJson(double jobId, const Verdict& v) {
  Json j;
  j.set("job", jobId);
  j.set("verified", v.verified);
  if (v.verified) {
    j.set("state", v.state);
    j.set("balance", v.balance);
    j.set("level", v.level);
  } else {
    j.set("reason", v.reason);
    if (v.line) {
      j.set("line", static_cast<double>(*v.line));
      j.set("command", v.command);
    }
  }
  return j;
}

}  // namespace verify
