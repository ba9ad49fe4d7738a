#pragma once
#include <string>

#include "platform/backend.h"
#include "platform/web/canvas_renderer.h"

namespace platform::web {

// The browser as a device: the display tree drawn on a canvas, Web Audio, localStorage, the
// page's lifecycle, <dialog>, the Notification API, an <iframe> web view, fetch, window.open and
// the house-ad client. The browser side of each call lives in web/site/device.js (sound in
// sounds.js, ads in ads.js, drawing in renderer.js).
class WebBackend : public Backend {
 public:
  int devicePixelWidth() override;
  int devicePixelHeight() override;
  void setFullScreen(bool on) override;
  void render() override;
  bool drawsFrames() override { return true; }
  double wallClockMs() override;
  void playSound(int channel, const std::string& name) override;
  void stopSound(int channel) override;
  void setVolume(double volume) override;
  std::optional<std::string> readStore(const std::string& name, StoreCopy copy) override;
  bool writeStore(const std::string& name, const std::string& data) override;
  void setAsideStore(const std::string& name, StoreCopy copy) override;
  void keepAwake(bool on) override;
  void exitApp() override;
  bool dialogsAvailable() override;
  void showDialog(int id, const DialogRequest& request) override;
  bool notificationsAvailable() override;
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
  bool online() override;
  bool prefersReducedMotion() override;
  void vibrate(int ms) override;
  bool adsSupported() override;
  void adsInitialise(const std::string& interstitialUnit) override;
  void loadInterstitial(const std::string& unit) override;
  void showInterstitial() override;
  void loadRewardedVideo(const std::string& unit) override;
  bool showRewardedVideo(const std::string& unit) override;
  std::string testDeviceId() override;

 private:
  CanvasRenderer renderer_;
  std::string deviceId_;
};

}  // namespace platform::web
