#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/store_lock.h"
#include "platform/json.h"

namespace platform {

// The headless device: draws nothing, keeps the store as JSON files in a folder (locked for this
// game alone while it lives: StoreLock), and records every
// request the game makes (sounds, volume, dialogs, notifications, HTTP, ads, URLs) for the driver's
// `log` and for tests. Answers and notices are scripted through the Runtime.
class HeadlessBackend : public Backend, public ScriptedDevice {
 public:
  struct Options {
    std::string storeDir;  // empty: a store kept in memory only; else locked (StoreInUse)
    int deviceWidth = 1080, deviceHeight = 1920;
    double startWallMs = 0;  // wall clock at start; 0: the system clock
    bool dialogs = true, notifications = true, ads = true;
    bool failSaves = false;      // every store write fails (a full disk)
    bool reducedMotion = false;  // the player asked for less motion
    bool keepLog = true;     // false: nothing is recorded, for a caller that never reads the log
    bool holdPosts = false;  // posts wait for scripted answers from the start
  };
  explicit HeadlessBackend(Options options);

  // What went out since the last take.
  std::string takeLogText() override;
  const Options& options() const { return opt_; }
  void setFailSaves(bool fail) { opt_.failSaves = fail; }
  // There is no network here: a form post is answered as delivered at once (with an empty
  // body), unless posts are held; held ones wait for answerHeldPosts.
  void setHoldPosts(bool hold) override { holdPosts_ = hold; }
  // Without a connection a post fails at once. The `connection` notice is the caller's to send.
  void setOnline(bool online) override { online_ = online; }
  ScriptedDevice* scripted() override { return this; }
  std::vector<Json> heldPosts() const override;
  bool answerHeldPost(int id, bool delivered, const std::string& body) override;
  void setWallClock(double wallMs) override;
  void setDeviceSize(int widthPx, int heightPx) override {
    opt_.deviceWidth = widthPx;
    opt_.deviceHeight = heightPx;
  }
  bool online() override { return online_; }
  bool prefersReducedMotion() override { return opt_.reducedMotion; }
  void answerHeldPosts(bool delivered, const std::string& body = "");
  bool exited() const { return exited_; }
  bool awake() const { return awake_; }
  double volume() const { return volume_; }
  // The open dialog, as requested.
  const DialogRequest* openDialog(int id) const;

  int devicePixelWidth() override { return opt_.deviceWidth; }
  int devicePixelHeight() override { return opt_.deviceHeight; }
  void setFullScreen(bool on) override;
  double wallClockMs() override;
  void playSound(int channel, const std::string& name) override;
  void stopSound(int channel) override;
  void soundEnded(int channel) override;
  size_t soundsPlaying() const { return playing_.size(); }
  void setVolume(double volume) override;
  // NAME.json is the current copy, NAME.last.json the last good one; a copy set aside gets
  // ".unreadable" after its name.
  std::optional<std::string> readStore(const std::string& name, StoreCopy copy) override;
  bool writeStore(const std::string& name, const std::string& data) override;
  void setAsideStore(const std::string& name, StoreCopy copy) override;
  void keepAwake(bool on) override;
  void exitApp() override;
  bool dialogsAvailable() override { return opt_.dialogs; }
  void showDialog(int id, const DialogRequest& request) override;
  bool notificationsAvailable() override { return opt_.notifications; }
  void registerNotifications() override;
  void scheduleNotification(const NotificationRequest& request) override;
  void cancelNotification(int id) override;
  void cancelAllNotifications() override;
  void showWebView(const std::string& url, Rect viewport) override;
  void closeWebView() override;
  void postForm(int id, const std::string& url, const FormFields& fields,
                const FormFields& headers) override;
  void openUrl(const std::string& url) override;
  void announce(const std::string& text) override;
  void vibrate(int ms) override;
  bool adsSupported() override { return opt_.ads; }
  void adsInitialise(const std::string& interstitialUnit) override;
  void loadInterstitial(const std::string& unit) override;
  void showInterstitial() override;
  void loadRewardedVideo(const std::string& unit) override;
  // A rewarded video is ready from a load (where ads are supported) until a show takes it.
  bool showRewardedVideo(const std::string& unit) override;
  bool rewardedVideoReady() const { return videoReady_; }
  void setRewardedVideoReady(bool ready) { videoReady_ = ready; }  // a load that failed: false
  std::string testDeviceId() override { return "HEADLESS-TEST-DEVICE"; }

 private:
  void record(const std::string& type, Json fields = {});
  // An entry of one field, `key` between "atMs" and "type" in key order, whose value is
  // `valueJson` (already JSON): written straight into the log's text (several a spin).
  void record(std::string_view type, std::string_view key, std::string_view valueJson);
  std::string storePath(const std::string& name, StoreCopy copy) const;
  Options opt_;
  std::unique_ptr<StoreLock> lock_;
  std::string log_;  // the entries since the last take, comma-joined, each a dumped Json object
  std::map<int, std::string> playing_;  // until stopped or ended
  std::map<int, DialogRequest> dialogs_;
  std::map<std::string, std::string> memoryStore_;
  bool exited_ = false, awake_ = false;
  bool videoReady_ = false;
  bool online_ = true;
  bool holdPosts_ = false;
  std::vector<Json> heldPosts_;  // {"id", "url", "fields"}, oldest first
  double volume_ = 1;
};

}  // namespace platform
