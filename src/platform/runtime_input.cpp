// The runtime's entry points for the device's inputs: each is journaled, then handed to the game.
#include <cmath>

#include "platform/runtime.h"

namespace platform {

namespace {
// The wall clock may drift from the virtual clock by this much before the journal says where it
// is: a browser's frames and its clock never agree to the millisecond.
constexpr double wallSlackMs = 250;
}  // namespace

double Runtime::wallClockMs() {
  const double wall = backend_->wallClockMs();
  if (!journal.recording()) return wall;
  const double offset = wall - clock.nowMs();
  if (!wallJournaled_ || std::abs(offset - journaledWallOffset_) > wallSlackMs) {
    wallJournaled_ = true;
    journaledWallOffset_ = offset;
    journalNote("wall " + Journal::formatMs(wall));
  }
  // What the journal says, so that a replay reads the very same time.
  return journaledWallOffset_ + clock.nowMs();
}

void Runtime::journalRun() {
  if (!journal.recording()) return;
  const double wall = backend_->wallClockMs();
  wallJournaled_ = true;
  journaledWallOffset_ = wall - clock.nowMs();
  const auto& i = stage.safeInsets();
  journalNote("run " + std::to_string(backend_->devicePixelWidth()) + " " +
              std::to_string(backend_->devicePixelHeight()) + " " + Journal::formatMs(wall) + " " +
              Journal::formatMs(i.left) + " " + Journal::formatMs(i.top) + " " +
              Journal::formatMs(i.right) + " " + Journal::formatMs(i.bottom) +
              (backend_->online() ? " online" : " offline"));
}

void Runtime::keyDown(KeyEvent& e) {
  if (e.keyCode == KeyEvent::backKey) journalNote("key back");
  if (notices.key) notices.key(e);
}

void Runtime::activated() {
  journalNote("activate");
  if (notices.activate) notices.activate();
}

void Runtime::deactivated() {
  journalNote("deactivate");
  if (notices.deactivate) notices.deactivate();
}

void Runtime::turned(bool sideways) {
  journalNote(sideways ? "turn landscape" : "turn portrait");
  if (notices.turned) notices.turned(sideways);
}

void Runtime::notificationOpened(bool resumed) {
  journalNote(resumed ? "notification resume" : "notification");
  if (notices.notification) notices.notification(resumed);
}

void Runtime::adNoticed(const std::string& notice) {
  journalNote("ad " + notice);
  if (notices.ad) notices.ad(notice);
}

void Runtime::connectionChanged(bool online) {
  journalNote(online ? "online on" : "online off");
  if (notices.connection) notices.connection(online);
}

void Runtime::resized(int widthPx, int heightPx) {
  journalNote("device " + std::to_string(widthPx) + " " + std::to_string(heightPx));
  stage.setDevice(widthPx, heightPx);
}

void Runtime::insetsChanged(const Stage::Insets& i) {
  journalNote("insets " + Journal::formatMs(i.left) + " " + Journal::formatMs(i.top) + " " +
              Journal::formatMs(i.right) + " " + Journal::formatMs(i.bottom));
  stage.setSafeInsets(i);
}

}  // namespace platform
