/*
 * Carries out the platform's device calls in the browser by passing them on to the js bridge,
 * mostly unchanged. Work is done here only where the two sides differ in form: requests and form
 * fields become JSON text, store copies become store names, and design units become canvas pixels.
 * Drawing takes another path, through the renderer that the backend owns, which is given the
 * runtime's stage. Calls that carry an id return at once with no result.
 */
#include "platform/web/web_backend.h"

#include "platform/json.h"
#include "platform/runtime.h"
#include "platform/web/js_bridge.h"

namespace platform {

// The caller owns the backend, and with it the renderer's record of what the page has been sent.
std::unique_ptr<Backend> createBackend() { return std::make_unique<web::WebBackend>(); }

namespace web {

int WebBackend::devicePixelWidth() { return js::deviceWidth(); }
int WebBackend::devicePixelHeight() { return js::deviceHeight(); }
void WebBackend::setFullScreen(bool on) { js::setFullScreen(on); }
// The same renderer_ serves each frame, because the numbers it gave to strings and styles must
// keep their meaning on the page from one frame to the next.
void WebBackend::render() { renderer_.draw(runtime().stage); }
double WebBackend::wallClockMs() { return js::wallClockMs(); }

void WebBackend::playSound(int channel, const std::string& name) { js::playSound(channel, name); }
void WebBackend::stopSound(int channel) { js::stopSound(channel); }
void WebBackend::setVolume(double volume) { js::setVolume(volume); }

namespace {
// The page keeps the last good copy under the store's name with ".last" after it (device.js).
std::string copyName(const std::string& name, StoreCopy copy) {
  // For a store named "save", the last good copy is "save.last" and any other copy is "save"
  // itself.
  return copy == StoreCopy::lastGood ? name + ".last" : name;
}
}  // namespace

std::optional<std::string> WebBackend::readStore(const std::string& name, StoreCopy copy) {
  return js::readStore(copyName(name, copy));
}
// Takes no StoreCopy: a write goes to the plain name, and keeping the last good copy is left to
// the page.
bool WebBackend::writeStore(const std::string& name, const std::string& data) {
  return js::writeStore(name, data);
}
void WebBackend::setAsideStore(const std::string& name, StoreCopy copy) {
  js::setAsideStore(copyName(name, copy));
}

void WebBackend::keepAwake(bool on) { js::keepAwake(on); }
void WebBackend::exitApp() { js::exitApp(); }

bool WebBackend::dialogsAvailable() { return js::dialogsAvailable(); }
// The JSON text is a temporary that lives until the bridge call returns, which is enough because
// the call is synchronous and the page makes its own string from it.
void WebBackend::showDialog(int id, const DialogRequest& r) {
  js::showDialog(id, requestJson(r).dump());
}

bool WebBackend::notificationsAvailable() { return js::notificationsAvailable(); }
void WebBackend::registerNotifications() { js::registerNotifications(); }
void WebBackend::scheduleNotification(const NotificationRequest& r) {
  js::scheduleNotification(requestJson(r).dump());
}
void WebBackend::cancelNotification(int id) { js::cancelNotification(id); }
void WebBackend::cancelAllNotifications() { js::cancelAllNotifications(); }

// The rectangle is converted once, with the stage's matrix at the time of the call, so a later
// change of scale does not move the frame from here.
void WebBackend::showWebView(const std::string& url, Rect v) {
  // The viewport is in design units; the page places the frame in canvas pixels.
  Rect d = runtime().stage.designToDevice().applyRect(v);
  js::showWebView(url, d.x, d.y, d.w, d.h);
}
void WebBackend::closeWebView() { js::closeWebView(); }

void WebBackend::postForm(int id, const std::string& url, const FormFields& fields,
                          const FormFields& headers) {
  // Writes the fields as an array of two-element arrays, such as [["a","1"],["b","2"]], rather
  // than as an object, so that the list's order is kept and a repeated name would not overwrite
  // the earlier one.
  auto pairs = [](const FormFields& list) {
    Json f;
    // Set before the loop, so that f is an array even when the list is empty and nothing is
    // pushed.
    f.array();
    for (auto& [k, v] : list) {
      Json pair;
      pair.push(k);
      pair.push(v);
      f.push(pair);
    }
    return f.dump();
  };
  js::postForm(id, url, pairs(fields), pairs(headers));
}
void WebBackend::openUrl(const std::string& url) { js::openUrl(url); }
void WebBackend::announce(const std::string& text) { js::announce(text); }
bool WebBackend::online() { return js::online(); }
bool WebBackend::prefersReducedMotion() { return js::prefersReducedMotion(); }
void WebBackend::vibrate(int ms) { js::vibrate(ms); }

bool WebBackend::adsSupported() { return js::adsSupported(); }
void WebBackend::adsInitialise(const std::string& unit) { js::adsInitialise(unit); }
void WebBackend::loadInterstitial(const std::string& unit) { js::loadInterstitial(unit); }
void WebBackend::showInterstitial() { js::showInterstitial(); }
void WebBackend::loadRewardedVideo(const std::string& unit) { js::loadRewardedVideo(unit); }
bool WebBackend::showRewardedVideo(const std::string& unit) { return js::showRewardedVideo(unit); }

std::string WebBackend::testDeviceId() {
  // The id is kept once the page has given one; until then each call asks again, so an id that
  // turns up late is still picked up.
  if (deviceId_.empty()) deviceId_ = js::testDeviceId();
  return deviceId_;
}

}  // namespace web
}  // namespace platform
