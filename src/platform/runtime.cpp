#include "platform/runtime.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace platform {

namespace {
// Per thread: a simulator runs one game on each of its threads.
thread_local Runtime* current = nullptr;
}  // namespace

Runtime& runtime() {
  assert(current && "No runtime: create a Runtime and call setRuntime first");
  return *current;
}

void setRuntime(Runtime* rt) { current = rt; }

void SoundChannel::stop() {
  if (!playing_) return;
  playing_ = false;
  rt_.clock.cancel(endCall_);
  rt_.device().stopSound(id_);
}

std::shared_ptr<SoundChannel> Sound::play(const std::string& name) {
  auto ch = std::make_shared<SoundChannel>(rt_, nextId_++, name);
  const auto ms = rt_.library.soundMs(name);
  if (!ms) {
    ch->playing_ = false;
    return ch;
  }
  rt_.device().playSound(ch->id_, name);
  std::weak_ptr<SoundChannel> weak = ch;
  // The channel is held by the pending call until the sound ends, like a playing sound is held by
  // the device. Its end is only bookkeeping unless someone waits for it.
  ch->endCall_ = rt_.clock.after(
      *ms,
      [ch] {
        if (!ch->playing_) return;
        ch->playing_ = false;
        ch->rt_.device().soundEnded(ch->id_);
        auto done = ch->onComplete;
        if (done) done();
      },
      [weak] {
        auto c = weak.lock();
        return c && c->onComplete;
      });
  return ch;
}

void Sound::setVolume(double v) {
  volume_ = v;
  rt_.device().setVolume(v);
}

Runtime::Runtime(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
  stage.setDevice(backend_->devicePixelWidth(), backend_->devicePixelHeight());
  reducedMotion = backend_->prefersReducedMotion();
}

Runtime::~Runtime() {
  if (current == this) current = nullptr;
}

Store& Runtime::store(const std::string& name) {
  auto& s = stores_[name];
  if (!s) {
    s = std::make_unique<Store>(*backend_, name);
    Store* opened = s.get();
    s->onSaveRefused = [this, opened] { saveRefused(*opened); };
  }
  return *s;
}

void Runtime::saveRefused(Store& store) {
  if (saveRetryDue_) return;  // also a refusal of the retry itself: it is told below
  saveRetryDue_ = true;
  // The store lives as long as the runtime, and so does the clock's timer.
  clock.after(saveRetryMs, [this, &store] {
    const bool saved = !store.unsaved() || store.save();
    saveRetryDue_ = false;
    if (saved || toldSavesFailing_) return;
    toldSavesFailing_ = true;
    if (notices.savesFailing) notices.savesFailing();
  });
}

void Runtime::advance(double ms) {
  if (paused_) return;
  double target = clock.nowMs() + ms;
  while (clock.nowMs() < target) {
    double now = clock.nowMs();
    if (auto due = quietUntilMs()) {
      // Frames in which nothing comes due change nothing but where the tweens have moved things,
      // which is a matter of the time alone: count them off on the same grid without running
      // them. With tweens running, the frame before the one that holds the next timer, or a
      // tween's start or end, runs too, so that whatever happens there finds every tween where
      // frame-by-frame stepping would have left it; the last frame of the advance always runs.
      // The playing clips present step through the frames counted off as they would in them,
      // frame by frame with each frame's own length: a clip's frame is its time alone.
      const double margin = tweens.any() ? frameMs : 0;
      const double rate = library.frameRate();
      double next = now + frameMs;
      while (next + margin < *due && next <= target - 1e-6) {
        for (DisplayObject* clip : quietClips_) clip->stepFrames(next - now, rate);
        now = next;
        next = now + frameMs;
      }
      if (now > clock.nowMs()) clock.advanceTo(now);
    }
    double next = now + frameMs;
    // A sliver left over from rounding joins this frame instead of making a frame of its own.
    frameUntil(next > target - 1e-6 ? target : next);
  }
}

std::optional<double> Runtime::quietUntilMs() {
  if (clock.hasFrameListeners() || backend_->drawsFrames()) return std::nullopt;
  quietClips_.clear();
  // With reduced motion no clip steps. Otherwise a playing clip under no other playing clip is
  // present or not for the whole stretch (frames change only where a clip plays, and nothing else
  // runs in it), so it can step alone; one under a playing clip makes every frame run.
  if (!reducedMotion) {
    const DisplayObject* modalPage = modals.shownPage().get();
    for (DisplayObject* clip : playingClips()) {
      bool present = true;
      const DisplayObject* n = clip;
      for (; n->parent(); n = n->parent()) {
        if (n->parent()->isPlaying()) return std::nullopt;
        present = present && n->parent()->exists(n);
      }
      if (n != stage.root.get() || !present) continue;
      // A page whose turn ends when it leaves the stage is looked at every frame.
      if (modalPage && clip->contains(modalPage)) return std::nullopt;
      quietClips_.push_back(clip);
    }
  }
  auto tweensUntil = tweens.timeOnlyUntilMs();
  if (!tweensUntil) return std::nullopt;
  return std::min(clock.nextFrameBoundMs(), *tweensUntil);
}

std::optional<double> Runtime::stillUntilMs() const {
  if (paused_) return std::numeric_limits<double>::infinity();
  if (clock.hasFrameListeners()) return std::nullopt;
  const double now = clock.nowMs();
  double until = std::min(clock.nextFrameDueMs(), tweens.movesFromMs());
  // A playing clip changes the stage only when it moves on to its next frame (at the artwork's
  // rate, not the page's), and only when it is seen: a hidden one steps on all the same, and a
  // frame after a rest catches it up. With reduced motion the clips rest on their frames.
  const double rate = library.frameRate();
  if (!reducedMotion && rate > 0)
    for (DisplayObject* clip : playingClips())
      if (seenOnStage(clip)) until = std::min(until, now + clip->msToNextFrame(rate));
  if (until <= now) return std::nullopt;
  return until;
}

bool Runtime::seenOnStage(const DisplayObject* n) const {
  for (; n->parent(); n = n->parent())
    if (!n->visible || n->alpha <= 0 || !n->parent()->exists(n)) return false;
  return n == stage.root.get() && n->visible;
}

bool Runtime::onStage(const DisplayObject* n) const {
  for (; n->parent(); n = n->parent())
    if (!n->parent()->exists(n)) return false;
  return n == stage.root.get();
}

void Runtime::stepClips(double dtMs) {
  // Outer clips first: stepping a clip may bring a child clip onto its frame, which then steps
  // in the same frame, as a walk of the tree from the root would have it.
  stepping_.clear();
  bool lonePresent = false;
  for (DisplayObject* clip : playingClips()) {
    int depth = 0;
    bool present = true;
    const DisplayObject* n = clip;
    for (; n->parent(); n = n->parent()) {
      ++depth;
      present = present && n->parent()->exists(n);
    }
    if (n != stage.root.get()) continue;
    stepping_.push_back({depth, clip});
    lonePresent = present;
  }
  const double rate = library.frameRate();
  if (stepping_.size() == 1) {
    // No other clip on the stage can change whether this one is present.
    if (lonePresent) stepping_[0].second->stepFrames(dtMs, rate);
    return;
  }
  std::sort(stepping_.begin(), stepping_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [depth, clip] : stepping_)
    if (onStage(clip)) clip->stepFrames(dtMs, rate);
}

void Runtime::frameUntil(double targetMs) {
  if (paused_) {
    backend_->render();
    return;
  }
  double dtMs = targetMs - clock.nowMs();
  clock.advanceTo(targetMs);
  tweens.step();
  if (!reducedMotion) stepClips(dtMs);
  clock.runFrameListeners(dtMs);
  modals.poll();
  backend_->render();
}

Runtime::TapResult Runtime::tapAt(Point design) {
  journal.record(clock.nowMs(),
                 "tapAt " + Journal::formatMs(design.x) + " " + Journal::formatMs(design.y));
  return gestureTap(design);
}

Runtime::TapResult Runtime::gestureTap(Point design) {
  TapResult r;
  DisplayObject* hit = hitTest(stage.root.get(), design);
  if (hit) r.hit = hit->self();
  r.handled = dispatchTap(hit);
  modals.poll();  // a close button ends its page's turn within the tap
  return r;
}

bool Runtime::showDialog(const DialogRequest& request,
                         std::function<void(const std::string&)> answered) {
  if (!backend_->dialogsAvailable()) return false;
  modals.requestUntilEnded(
      "dialog " + request.title,
      [this, request, answered = std::move(answered)](uint64_t ticket) mutable {
        int id = nextDialog_++;
        dialogs_[id] = {std::move(answered), ticket};
        backend_->showDialog(id, request);
        announce(request.title + ". " + request.message);
      });
  return true;
}

int Runtime::postForm(const std::string& url, const FormFields& fields, FormAnswered answered,
                      const FormFields& headers, JournalAnswer journalAs) {
  int id = nextPost_++;
  posts_[id] = {std::move(answered), std::move(journalAs)};
  backend_->postForm(id, url, fields, headers);
  return id;
}

void Runtime::formAnswered(int id, bool delivered, const std::string& body) {
  auto it = posts_.find(id);
  if (it == posts_.end()) return;
  auto post = std::move(it->second);
  posts_.erase(it);
  std::string line = post.journalAs ? post.journalAs(id, delivered, body) : "";
  if (journal.recording()) {
    if (line.empty()) line = "answer " + std::to_string(id) + (delivered ? " ok" : " failed");
    journal.record(clock.nowMs(), line);
  }
  if (post.answered) post.answered(delivered, body);
}

void Runtime::dialogAnswered(int id, const std::string& label) {
  auto it = dialogs_.find(id);
  if (it == dialogs_.end()) return;
  journal.record(clock.nowMs(), "dialog " + label);
  auto fn = std::move(it->second.answered);
  uint64_t ticket = it->second.ticket;
  dialogs_.erase(it);
  if (fn) fn(label);
  modals.end(ticket);
}

}  // namespace platform
