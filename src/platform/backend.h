#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/geometry.h"
#include "platform/json.h"

namespace platform {

using FormFields = std::vector<std::pair<std::string, std::string>>;

enum class StoreCopy { current, lastGood };

struct DialogRequest {
  std::string title, message;
  std::vector<std::string> buttons;  // one (confirmation) or two (yes/no), left to right
};

struct NotificationRequest {
  int id = 0;
  double firstDueWallMs = 0;    // wall-clock time of the first arrival, ms since the epoch
  double repeatIntervalMs = 0;  // 0: no repeat
  std::string title, body, actionLabel;
  std::vector<std::pair<std::string, std::string>> payload;
};

// A request as one JSON object with every field, the one form both backends hand on (the
// headless log, the page's SlotsHost).
Json requestJson(const DialogRequest& request);
Json requestJson(const NotificationRequest& request);

// What the headless device lets a script decide (the driver's commands that replay a journal):
// the posts' answers, the connection, the wall clock, the screen's size.
class ScriptedDevice {
 public:
  virtual ~ScriptedDevice() = default;
  // Held posts wait for answerHeldPost; not held, a post is answered at once.
  virtual void setHoldPosts(bool hold) = 0;
  // The held posts, oldest first: {"id", "url", "fields": {...}}.
  virtual std::vector<Json> heldPosts() const = 0;
  // Answers the held post `id`; false when no such post is held.
  virtual bool answerHeldPost(int id, bool delivered, const std::string& body) = 0;
  virtual void setOnline(bool online) = 0;
  // The wall clock reads `wallMs` now, and runs on with the virtual clock.
  virtual void setWallClock(double wallMs) = 0;
  virtual void setDeviceSize(int widthPx, int heightPx) = 0;
};

// What a device offers the game. One backend is linked into each build: the headless one records
// every request and takes scripted answers; the web one maps each call to a browser API. Answers
// and notices come back through the Runtime (dialogAnswered, adNotice, ...), on the one thread.
class Backend {
 public:
  virtual ~Backend() = default;

  // Display.
  virtual int devicePixelWidth() = 0;
  virtual int devicePixelHeight() = 0;
  virtual void setFullScreen(bool on) = 0;
  virtual void render() {}  // draw the stage (the web build); headless draws nothing
  // Whether render() shows anything, so that every frame must run (headless: no).
  virtual bool drawsFrames() { return false; }

  // Wall clock in ms since the epoch; local time zone as the C library sees it.
  virtual double wallClockMs() = 0;

  // Sound: channel ids are chosen by the runtime.
  virtual void playSound(int channel, const std::string& name) = 0;
  virtual void stopSound(int channel) = 0;
  // The sound on the channel came to its end by itself (no stop follows).
  virtual void soundEnded(int /*channel*/) {}
  virtual void setVolume(double volume) = 0;

  // The local store: the whole store under a name, as text, in two copies: the current one and
  // the last good one (the current copy as it was before the last write replaced it).
  virtual std::optional<std::string> readStore(const std::string& name, StoreCopy copy) = 0;
  // Replaces the current copy atomically; the copy it replaces becomes the last good one.
  virtual bool writeStore(const std::string& name, const std::string& data) = 0;
  // Moves an unreadable copy aside (under another name): kept, but never read again nor made
  // the last good copy by a write.
  virtual void setAsideStore(const std::string& name, StoreCopy copy) = 0;

  // Lifecycle.
  virtual void keepAwake(bool on) = 0;
  virtual void exitApp() = 0;

  // Native modal dialogs; the answer comes back as Runtime::dialogAnswered(id, label).
  virtual bool dialogsAvailable() = 0;
  virtual void showDialog(int id, const DialogRequest& request) = 0;

  // Local notifications.
  virtual bool notificationsAvailable() = 0;
  virtual void registerNotifications() = 0;
  virtual void scheduleNotification(const NotificationRequest& request) = 0;
  virtual void cancelNotification(int id) = 0;
  virtual void cancelAllNotifications() = 0;

  // Web view, HTTP, outside addresses.
  virtual void showWebView(const std::string& url, Rect viewport) = 0;
  virtual void closeWebView() = 0;
  // A form post with extra request headers; its answer comes back as
  // Runtime::formAnswered(id, delivered, body), the body empty where the answer cannot be read.
  virtual void postForm(int id, const std::string& url, const FormFields& fields,
                        const FormFields& headers) = 0;
  // The player asked for less motion (the system's setting).
  virtual bool prefersReducedMotion() = 0;
  // Whether the device has a connection now; its changes come as the `connection` notice.
  virtual bool online() = 0;
  virtual void openUrl(const std::string& url) = 0;
  // Says a line to assistive technology, politely (after what it is saying now).
  virtual void announce(const std::string& text) = 0;
  // A short vibration, where the device has one.
  virtual void vibrate(int /*ms*/) {}

  // The ad network client; notices come back as Runtime::adNotice(name).
  virtual bool adsSupported() = 0;
  virtual void adsInitialise(const std::string& interstitialUnit) = 0;
  virtual void loadInterstitial(const std::string& unit) = 0;
  virtual void showInterstitial() = 0;
  virtual void loadRewardedVideo(const std::string& unit) = 0;
  // Shows the loaded rewarded video; false when none can be shown now (none loaded, or one is
  // already on screen), in which case no notice follows.
  virtual bool showRewardedVideo(const std::string& unit) = 0;
  virtual std::string testDeviceId() = 0;

  // What went out to the device since the last take (the driver's `log`), as the text of a JSON
  // array with one object an entry; backends that record nothing answer "[]".
  virtual std::string takeLogText() { return "[]"; }
  // The same, read back as entries.
  std::vector<Json> takeLog();
  // The headless device's scripted side; null where the device is real.
  virtual ScriptedDevice* scripted() { return nullptr; }

  // The social network client.
  virtual bool socialAvailable() { return false; }
  virtual bool socialSupportsFacebook() { return false; }
  virtual void socialInitialise(const std::string& /*appId*/, const std::string& /*second*/) {}
};

// The backend of this build (headless or web), chosen at link time.
std::unique_ptr<Backend> createBackend();

}  // namespace platform
