/*
 * Stands in for a device: sounds, dialogs, notifications, ads and web views are not performed but
 * written as JSON entries, stamped with the runtime's clock, to a log that takeLogText() hands
 * over. Some calls also keep state that later calls consult, such as the sound on each channel,
 * the dialogs shown and whether a video is ready. Saves go to files in the store directory, or to
 * a map in memory when none is given. Form posts are answered through the runtime, either at once
 * or when a held post is released.
 */
#include "platform/headless/headless_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/runtime.h"

namespace platform {

// holdPosts_ is read from opt_ because options has already been moved from.
HeadlessBackend::HeadlessBackend(Options options)
    : opt_(std::move(options)), holdPosts_(opt_.holdPosts) {
  if (!opt_.storeDir.empty()) lock_ = std::make_unique<StoreLock>(opt_.storeDir);
  // A start of 0 means the present time; another value fixes the wall clock, so that runs can
  // repeat with the same times.
  if (opt_.startWallMs == 0) {
    using namespace std::chrono;
    opt_.startWallMs = static_cast<double>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  }
}

// log_ holds entries joined by commas without brackets, so adding them here makes a whole JSON
// array, "[]" when nothing was logged. Taking the text empties the log: the next call returns only
// newer entries.
std::string HeadlessBackend::takeLogText() {
  std::string out;
  out.reserve(log_.size() + 2);
  out += '[';
  out += log_;
  out += ']';
  log_.clear();
  return out;
}

const DialogRequest* HeadlessBackend::openDialog(int id) const {
  auto it = dialogs_.find(id);
  return it == dialogs_.end() ? nullptr : &it->second;
}

void HeadlessBackend::record(const std::string& type, Json fields) {
  if (!opt_.keepLog) return;
  fields.set("type", type);
  fields.set("atMs", runtime().nowMs());
  if (!log_.empty()) log_ += ',';
  log_ += fields.dump();
}

// Builds the entry as text, without a Json object, for frequent one-field entries. valueJson must
// already be JSON (quoted if a string), and key must sort between "atMs" and "type", as "name",
// "ms" and "text" do, or the order differs from the other overload's.
void HeadlessBackend::record(std::string_view type, std::string_view key,
                             std::string_view valueJson) {
  if (!opt_.keepLog) return;
  // The text fields.dump() writes: the keys in order, "atMs" < key < "type".
  if (!log_.empty()) log_ += ',';
  log_ += "{\"atMs\":";
  appendJsonNumber(log_, runtime().nowMs());
  log_ += ',';
  appendJsonQuoted(log_, key);
  log_ += ':';
  log_ += valueJson;
  log_ += ",\"type\":";
  appendJsonQuoted(log_, type);
  log_ += '}';
}

void HeadlessBackend::setFullScreen(bool on) {
  Json j;
  j.set("on", on);
  record("display.fullScreen", j);
}

double HeadlessBackend::wallClockMs() { return opt_.startWallMs + runtime().nowMs(); }

void HeadlessBackend::playSound(int channel, const std::string& name) {
  playing_[channel] = name;
  if (!opt_.keepLog) return;  // the sounds' entries are most of the log
  record("sound.play", "name", jsonQuote(name));
}

void HeadlessBackend::stopSound(int channel) {
  auto it = playing_.find(channel);
  // The name is read before the erase below; stopping a silent channel is still logged, with an
  // empty name.
  record("sound.stop", "name", jsonQuote(it == playing_.end() ? "" : it->second));
  if (it != playing_.end()) playing_.erase(it);
}

// Not logged: the log has the plays and stops the game asked for.
void HeadlessBackend::soundEnded(int channel) { playing_.erase(channel); }

void HeadlessBackend::setVolume(double volume) {
  volume_ = volume;
  Json j;
  j.set("value", volume);
  record("sound.volume", j);
}

// Both store kinds get their keys here. "my game" becomes "my_game": on disk my_game.json and
// my_game.last.json, in memory "my_game" and "my_game.last". Dots in a name are replaced too, so a
// name cannot imitate the ".last" suffix.
std::string HeadlessBackend::storePath(const std::string& name, StoreCopy copy) const {
  // The store name is the game's own constant, but keep it a plain file name all the same.
  std::string safe = name;
  for (char& c : safe)
    if (!(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != '_' &&
        c != '-')
      c = '_';
  if (opt_.storeDir.empty()) return copy == StoreCopy::lastGood ? safe + ".last" : safe;
  return opt_.storeDir + "/" + safe + (copy == StoreCopy::lastGood ? ".last.json" : ".json");
}

// No value means there is no such copy or it cannot be opened; an empty file gives an empty string
// instead.
std::optional<std::string> HeadlessBackend::readStore(const std::string& name, StoreCopy copy) {
  if (opt_.storeDir.empty()) {
    auto it = memoryStore_.find(storePath(name, copy));
    if (it == memoryStore_.end()) return std::nullopt;
    return it->second;
  }
  std::ifstream in(storePath(name, copy), std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool HeadlessBackend::writeStore(const std::string& name, const std::string& data) {
  if (opt_.failSaves) return false;
  const std::string path = storePath(name, StoreCopy::current);
  const std::string last = storePath(name, StoreCopy::lastGood);
  if (opt_.storeDir.empty()) {
    auto it = memoryStore_.find(path);
    // The first save has nothing to keep as last good. Later ones move the old text there: after
    // saving A and then B, current is B and last good is A.
    if (it == memoryStore_.end()) memoryStore_.emplace(path, data);
    else memoryStore_[last] = std::exchange(it->second, data);
    return true;
  }
  // Write a temporary file, flush it to disk, then rename it over the old one: a save cut short
  // leaves the previous copy whole.
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  // write() may take only part of the data, so the loop goes on from what was accepted.
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  bool ok = ::fsync(fd) == 0;
  // close() stands first so that it runs even when fsync() failed; the descriptor would leak
  // otherwise.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The copy about to be replaced becomes the last good one: a second name for the same file,
  // renamed over the last one, so that at every moment both names hold a whole copy. Files are
  // never changed in place, so the two names cannot disagree.
  const std::string lastTmp = last + ".tmp";
  ::unlink(lastTmp.c_str());
  // With no current copy, as on a first save, link() fails and the last good copy stays as it was;
  // the save goes on regardless.
  if (::link(path.c_str(), lastTmp.c_str()) == 0 && std::rename(lastTmp.c_str(), last.c_str()) != 0)
    ::unlink(lastTmp.c_str());
  // From here the new data is current. If this rename fails, the old current copy is still in
  // place under its name.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Flushing the directory makes the renames themselves last through a power cut. Its result is
  // not checked, since the new copy is already in place.
  int dfd = ::open(opt_.storeDir.c_str(), O_RDONLY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// Moves a copy out of the way under an added ".unreadable", replacing one set aside earlier.
// readStore() then finds nothing there, and after the current copy is set aside the next save
// leaves the last good one untouched.
void HeadlessBackend::setAsideStore(const std::string& name, StoreCopy copy) {
  const std::string path = storePath(name, copy);
  if (opt_.storeDir.empty()) {
    auto it = memoryStore_.find(path);
    if (it == memoryStore_.end()) return;
    memoryStore_[path + ".unreadable"] = it->second;
    memoryStore_.erase(it);
    return;
  }
  std::rename(path.c_str(), (path + ".unreadable").c_str());
  Json j;
  j.set("name", name);
  j.set("copy", copy == StoreCopy::lastGood ? "lastGood" : "current");
  record("store.setAside", j);
}

void HeadlessBackend::keepAwake(bool on) {
  awake_ = on;
  Json j;
  j.set("on", on);
  record("device.keepAwake", j);
}

void HeadlessBackend::exitApp() {
  exited_ = true;
  record("app.exit");
}

// The request is kept under its id for openDialog(), which returns a pointer into this map;
// showing another with the same id replaces it.
void HeadlessBackend::showDialog(int id, const DialogRequest& r) {
  dialogs_[id] = r;
  record("dialog.show", requestJson(r));
}

void HeadlessBackend::registerNotifications() { record("notification.register"); }

void HeadlessBackend::scheduleNotification(const NotificationRequest& r) {
  record("notification.schedule", requestJson(r));
}

void HeadlessBackend::cancelNotification(int id) {
  Json j;
  j.set("id", id);
  record("notification.cancel", j);
}

void HeadlessBackend::cancelAllNotifications() { record("notification.cancelAll"); }

void HeadlessBackend::showWebView(const std::string& url, Rect v) {
  Json j, vp;
  j.set("url", url);
  vp.set("x", v.x);
  vp.set("y", v.y);
  vp.set("w", v.w);
  vp.set("h", v.h);
  j.set("viewport", vp);
  record("webview.show", j);
}

void HeadlessBackend::closeWebView() { record("webview.close"); }

// Being offline wins over holding: the post fails at once. Otherwise it is either held until
// answerHeldPost() or answerHeldPosts(), or reported delivered at once. The immediate answers
// arrive before this function returns, so the caller must be ready for them. The entry is recorded
// before the answer, which keeps anything the answer logs after it.
void HeadlessBackend::postForm(int id, const std::string& url, const FormFields& fields,
                               const FormFields& headers) {
  Json j, f;
  j.set("url", url);
  f.object();
  for (auto& [k, v] : fields) f.set(k, v);
  j.set("fields", f);
  if (!headers.empty()) {
    Json h;
    h.object();
    for (auto& [k, v] : headers) h.set(k, v);
    j.set("headers", h);
  }
  if (!online_) {
    record("http.post", j);
    runtime().formAnswered(id, false);
  } else if (holdPosts_) {
    // Headers are left out of the held copy; they appear only in the log entry.
    Json held;
    held.set("id", id);
    held.set("url", url);
    held.set("fields", f);
    heldPosts_.push_back(std::move(held));
    record("http.post", j);
  } else {
    record("http.post", j);
    runtime().formAnswered(id, true);
  }
}

void HeadlessBackend::answerHeldPosts(bool delivered, const std::string& body) {
  // The list is emptied before the first answer, so a post made while answering joins the new list
  // and waits for a later call.
  for (const Json& p : std::exchange(heldPosts_, {}))
    runtime().formAnswered(static_cast<int>(p.num("id", 0)), delivered, body);
}

std::vector<Json> HeadlessBackend::heldPosts() const { return heldPosts_; }

bool HeadlessBackend::answerHeldPost(int id, bool delivered, const std::string& body) {
  for (auto it = heldPosts_.begin(); it != heldPosts_.end(); ++it)
    if (it->num("id", 0) == id) {
      // Erased before answering, because the answer may post again and change the list under the
      // iterator. An id that is not held returns false.
      heldPosts_.erase(it);
      runtime().formAnswered(id, delivered, body);
      return true;
    }
  return false;
}

// Shifts the start so that wallClockMs() reads wallMs now and runs on from there: at 5000 ms of
// runtime, setting 100000 stores 95000.
void HeadlessBackend::setWallClock(double wallMs) { opt_.startWallMs = wallMs - runtime().nowMs(); }

void HeadlessBackend::announce(const std::string& text) {
  record("announce", "text", jsonQuote(text));
}

void HeadlessBackend::openUrl(const std::string& url) {
  Json j;
  j.set("url", url);
  record("url.open", j);
}

void HeadlessBackend::vibrate(int ms) { record("vibrate", "ms", formatJsonNumber(ms)); }

void HeadlessBackend::adsInitialise(const std::string& unit) {
  Json j;
  j.set("unit", unit);
  record("ad.initialise", j);
}

void HeadlessBackend::loadInterstitial(const std::string& unit) {
  Json j;
  j.set("unit", unit);
  record("ad.loadInterstitial", j);
}

void HeadlessBackend::showInterstitial() { record("ad.showInterstitial"); }

void HeadlessBackend::loadRewardedVideo(const std::string& unit) {
  Json j;
  j.set("unit", unit);
  record("ad.loadRewardedVideo", j);
  // Without the ads option a load is logged but never becomes ready, so showRewardedVideo()
  // returns false.
  if (opt_.ads) videoReady_ = true;
}

bool HeadlessBackend::showRewardedVideo(const std::string& unit) {
  const bool shown = videoReady_;
  // One load serves one showing: a second call without a new load returns false.
  videoReady_ = false;
  Json j;
  j.set("unit", unit);
  j.set("shown", shown);
  record("ad.showRewardedVideo", j);
  return shown;
}

}  // namespace platform
