#pragma once
#include <optional>
#include <string>
#include <vector>

// Calls from the game into the page's JavaScript host (`SlotsHost`, which web/site/host.js puts
// together from renderer.js and device.js). Every call is synchronous and on the one thread; the
// answers of the page come back through the functions that tools/web/web_main.cpp exports.
namespace platform::web::js {

// Renderer.
void defineString(int id, const char* data, int length);
void defineStyle(int id, const char* key);
void resetStrings();
void drawFrame(const float* commands, int count);
void preparePictures(const float* records, int count);

// Device.
int deviceWidth();
int deviceHeight();
double wallClockMs();
void setFullScreen(bool on);
void playSound(int channel, const std::string& name);
void stopSound(int channel);
void setVolume(double volume);
std::optional<std::string> readStore(const std::string& name);
bool writeStore(const std::string& name, const std::string& data);
void setAsideStore(const std::string& name);
void keepAwake(bool on);
void exitApp();
bool dialogsAvailable();
void showDialog(int id, const std::string& requestJson);
bool notificationsAvailable();
void registerNotifications();
void scheduleNotification(const std::string& requestJson);
void cancelNotification(int id);
void cancelAllNotifications();
void showWebView(const std::string& url, double x, double y, double w, double h);
void closeWebView();
void postForm(int id, const std::string& url, const std::string& fieldsJson,
              const std::string& headersJson);
void openUrl(const std::string& url);
void announce(const std::string& text);
bool online();
bool prefersReducedMotion();
void vibrate(int ms);
bool adsSupported();
void adsInitialise(const std::string& unit);
void loadInterstitial(const std::string& unit);
void showInterstitial();
void loadRewardedVideo(const std::string& unit);
bool showRewardedVideo(const std::string& unit);  // false: none could be shown
std::string testDeviceId();

}  // namespace platform::web::js
