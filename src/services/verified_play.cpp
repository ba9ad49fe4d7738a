#include "services/verified_play.h"

#include <cmath>

#include "platform/format.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/store.h"
#include "services/config.h"
#include "services/leaderboard.h"

namespace services {

namespace {
// A dealt value v stands for the real v / 2^53.
constexpr double dealScale = 9007199254740992.0;
constexpr const char* unverifiedKey = "unverified";
}  // namespace

struct VerifiedPlay::Pending {
  VerifiedPlay* owner = nullptr;  // null once the owner is gone
  uint64_t seq = 0;
  std::string kind;
  Dealt dealt;
  bool done = false;
  std::vector<double> values;  // read from the answer once, when it is journaled
};

VerifiedPlay::VerifiedPlay(platform::Runtime& rt, platform::Store& profile)
    : rt_(rt), profile_(profile), self_(std::make_shared<VerifiedPlay*>(this)) {
  // The store may outlive this, or go first (the runtime's stores end before its clock, whose
  // calls may hold the game): the hook asks whether this is still there.
  std::weak_ptr<VerifiedPlay*> self = self_;
  profile_.beforeSave = [self] {
    if (auto p = self.lock()) (*p)->keepJournal();
  };
}

VerifiedPlay::~VerifiedPlay() {
  if (pending_) pending_->owner = nullptr;
}

void VerifiedPlay::runStarted(bool newGame) {
  const auto at = profile_.number(journalAtKey);
  const bool ended = profile_.boolean(unverifiedKey).value_or(false);
  if (at && *at >= 0 && std::floor(*at) == *at) {
    rt_.journal.start(rt_.nowMs(), static_cast<uint64_t>(*at),
                      profile_.string(journalKey).value_or(""));
    if (ended) rt_.journal.close();
    else rt_.journalRun();
  } else if (newGame && !ended) {
    rt_.journal.start(rt_.nowMs(), 0, "");
    rt_.journalRun();
  }
}

bool VerifiedPlay::verifiable() const { return rt_.journal.recording(); }

void VerifiedPlay::keepJournal() {
  auto& j = rt_.journal;
  if (j.recording()) j.catchUp(rt_.nowMs());
  if (j.bytes() > maxJournalKept) drawnOnDevice("journal over " + std::to_string(maxJournalKept));
  if (!j.recording() && j.pendingLines() == 0) {
    profile_.remove(journalAtKey);
    profile_.remove(journalKey);
    return;
  }
  profile_.setNumber(journalAtKey, static_cast<double>(j.firstLine()));
  profile_.setString(journalKey, j.text());
}

void VerifiedPlay::addJournalFields(platform::FormFields& fields) const {
  auto& j = rt_.journal;
  if (j.pendingLines() == 0) return;
  j.seal();
  fields.emplace_back("journalAt", std::to_string(j.firstLine()));
  fields.emplace_back("journal", j.head(maxJournalPost));
}

void VerifiedPlay::readAcknowledgement(const std::string& body) {
  auto doc = platform::Json::parse(body);
  if (!doc || !doc->isObject() || !(*doc)["journalAt"].isNumber()) return;
  const double n = (*doc)["journalAt"].asNumber();
  if (!(n >= 0) || std::floor(n) != n) return;
  const auto held = static_cast<uint64_t>(n);
  auto& j = rt_.journal;
  if (held < j.firstLine() && j.pendingLines() > 0) {
    // The server lacks lines the device has dropped: the session can no longer be played again.
    drawnOnDevice("journal gap at " + std::to_string(held));
    return;
  }
  j.acknowledged(held);
}

void VerifiedPlay::drawnOnDevice(const std::string& why) {
  auto& j = rt_.journal;
  if (!j.recording()) return;
  if (ScorePost(rt_, profile_).token().empty()) {
    // No server ever heard of this journal: nothing to tell it.
    j.stop();
    profile_.remove(journalAtKey);
    profile_.remove(journalKey);
    return;
  }
  // The line goes out with the next post, so that the server learns why; nothing after it is
  // written.
  rt_.journalNote("undealt " + why);
  j.close();
  profile_.setBool(unverifiedKey, true);
}

std::vector<double> VerifiedPlay::dealtValues(const std::string& body, uint64_t seq,
                                              const std::string& kind) {
  auto doc = platform::Json::parse(body);
  if (!doc || !doc->isObject()) return {};
  const auto& d = *doc;
  if (d.num("seq", -1) != static_cast<double>(seq) || d.str("kind") != kind) return {};
  if (d.has("scale") && d.num("scale", 0) != dealScale) return {};
  if (!d["values"].isArray()) return {};
  std::vector<double> out;
  for (const auto& v : d["values"].asArray()) {
    const double x = v.asNumber(-1);
    if (!v.isNumber() || !(x >= 0) || x >= dealScale || std::floor(x) != x) return {};
    out.push_back(x / dealScale);
  }
  return out;
}

void VerifiedPlay::deal(const std::string& kind, const platform::FormFields& commitment,
                        Dealt dealt) {
  if (!verifiable()) return dealt(nullptr);
  const std::string token = ScorePost(rt_, profile_).token();
  if (token.empty()) {
    drawnOnDevice("unregistered");
    return dealt(nullptr);
  }
  if (!rt_.device().online()) {
    drawnOnDevice("offline");
    return dealt(nullptr);
  }
  if (rt_.random.queued() > 0) {
    drawnOnDevice("forced");
    return dealt(nullptr);
  }
  const double last = profile_.number(dealSeqKey).value_or(0);
  const uint64_t seq = last >= 0 && std::floor(last) == last ? static_cast<uint64_t>(last) + 1 : 1;
  profile_.setNumber(dealSeqKey, static_cast<double>(seq));

  auto pending = std::make_shared<Pending>();
  pending->owner = this;
  pending->seq = seq;
  pending->kind = kind;
  pending->dealt = std::move(dealt);
  pending_ = pending;
  // Either the answer or the deadline ends the wait, whichever comes first.
  auto finish = [](Pending& p, const std::vector<double>* values) {
    if (p.done) return;
    p.done = true;
    if (p.owner && p.owner->pending_.get() == &p) p.owner->pending_.reset();
    if (!values && p.owner) p.owner->drawnOnDevice(std::to_string(p.seq));
    auto fn = std::move(p.dealt);
    if (fn) fn(values);
  };
  std::weak_ptr<Pending> weak = pending;
  rt_.clock.after(dealDeadlineMs, [weak, finish] {
    if (auto p = weak.lock()) finish(*p, nullptr);
  });

  platform::FormFields fields = {
      {"deviceID", rt_.device().testDeviceId()}, {"seq", std::to_string(seq)}, {"kind", kind}};
  fields.insert(fields.end(), commitment.begin(), commitment.end());
  addJournalFields(fields);
  rt_.postForm(
      config().leaderboardBase + "/post/vantoric/deal/", fields,
      [pending, finish](bool, const std::string& body) {
        if (pending->owner) pending->owner->readAcknowledgement(body);
        const auto values = std::move(pending->values);
        finish(*pending, values.empty() ? nullptr : &values);
      },
      {{deviceTokenHeader, token}},
      // Called first, with the answer: the values are read here once.
      [pending](int, bool delivered, const std::string& body) {
        if (delivered && !pending->done)
          pending->values = dealtValues(body, pending->seq, pending->kind);
        return pending->values.empty() ? std::string() : "dealt " + std::to_string(pending->seq);
      });
}

}  // namespace services
