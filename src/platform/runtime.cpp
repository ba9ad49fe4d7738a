#include "platform/runtime.h"

#include <cassert>

namespace platform {

namespace {
// Per thread: a simulator runs one game on each of its threads.
thread_local Runtime* current = nullptr;
}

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
  if (!rt_.library.hasSound(name)) {
    ch->playing_ = false;
    return ch;
  }
  rt_.device().playSound(ch->id_, name);
  std::weak_ptr<SoundChannel> weak = ch;
  // The channel is held by the pending call until the sound ends, like a playing sound is held by
  // the device.
  ch->endCall_ = rt_.clock.after(rt_.library.soundMs(name), [ch] {
    if (!ch->playing_) return;
    ch->playing_ = false;
    auto done = ch->onComplete;
    if (done) done();
  });
  return ch;
}

void Sound::setVolume(double v) {
  volume_ = v;
  rt_.device().setVolume(v);
}

Runtime::Runtime(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {
  stage.setDevice(backend_->devicePixelWidth(), backend_->devicePixelHeight());
}

Runtime::~Runtime() {
  if (current == this) current = nullptr;
}

Store& Runtime::store(const std::string& name) {
  auto& s = stores_[name];
  if (!s) s = std::make_unique<Store>(*backend_, name);
  return *s;
}

void Runtime::advance(double ms) {
  double target = clock.nowMs() + ms;
  while (clock.nowMs() < target) {
    double next = clock.nowMs() + frameMs;
    // A sliver left over from rounding joins this frame instead of making a frame of its own.
    frameUntil(next > target - 1e-6 ? target : next);
  }
}

void Runtime::frameUntil(double targetMs) {
  double dtMs = targetMs - clock.nowMs();
  clock.advanceTo(targetMs);
  tweens.step();
  double rate = library.frameRate();
  forEachPresent(stage.root.get(), [&](DisplayObject* n) {
    if (n->isPlaying()) n->stepFrames(dtMs, rate);
  });
  clock.runFrameListeners(dtMs);
  backend_->render();
}

Runtime::TapResult Runtime::tapAt(Point design) {
  TapResult r;
  DisplayObject* hit = hitTest(stage.root.get(), design);
  if (hit) r.hit = hit->self();
  r.handled = dispatchTap(hit);
  return r;
}

bool Runtime::showDialog(const DialogRequest& request, std::function<void(const std::string&)> answered) {
  if (!backend_->dialogsAvailable()) return false;
  int id = nextDialog_++;
  dialogs_[id] = std::move(answered);
  backend_->showDialog(id, request);
  return true;
}

void Runtime::dialogAnswered(int id, const std::string& label) {
  auto it = dialogs_.find(id);
  if (it == dialogs_.end()) return;
  auto fn = std::move(it->second);
  dialogs_.erase(it);
  if (fn) fn(label);
}

}  // namespace platform
