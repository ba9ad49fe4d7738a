// The bodies of the calls into the page. Each forwards to the host object that web/site/host.js
// sets up before the module starts; strings cross as UTF-8.
#include "platform/web/js_bridge.h"

#include <emscripten.h>

#include <cstdlib>
#include <vector>

// clang-format off
EM_JS(void, slots_js_define_string, (int id, const char* p, int n), {
  SlotsHost['defineString'](id, UTF8ToString(p, n));
});
// The key is read up to its terminating NUL, so it needs no length but cannot hold a NUL itself.
EM_JS(void, slots_js_define_style, (int id, const char* key), {
  SlotsHost['defineStyle'](id, UTF8ToString(key));
});
EM_JS(void, slots_js_reset_strings, (), { SlotsHost['resetStrings'](); });
// p is a byte address in the module's memory, while HEAPF32 is indexed in floats of four bytes,
// hence the shift: address 4096 becomes index 1024. n counts floats, not bytes or records. Nothing
// is copied here, so the page reads the caller's own buffer, which holds this list only until the
// caller changes it.
EM_JS(void, slots_js_draw, (const float* p, int n), {
  SlotsHost['drawFrame'](HEAPF32, p >> 2, n);
});
// Passes the buffer as slots_js_draw does: a float index and a count of floats, with no copy made.
EM_JS(void, slots_js_prepare, (const float* p, int n), {
  SlotsHost['preparePictures'](HEAPF32, p >> 2, n);
});
EM_JS(int, slots_js_device_width, (), { return SlotsHost['deviceWidth'](); });
EM_JS(int, slots_js_device_height, (), { return SlotsHost['deviceHeight'](); });
// Milliseconds since the epoch are far beyond a 32-bit int, so the value crosses as a double,
// which holds them exactly.
EM_JS(double, slots_js_wall_clock, (), { return Date.now(); });
// The method is looked up by name at run time, so a misspelt name still compiles and fails only
// when the call is made. The same holds for the other calls here that take a method name.
EM_JS(void, slots_js_call_i, (const char* method, int v), {
  SlotsHost[UTF8ToString(method)](v);
});
EM_JS(void, slots_js_call_d, (const char* method, double v), {
  SlotsHost[UTF8ToString(method)](v);
});
EM_JS(void, slots_js_call_s, (const char* method, const char* s), {
  SlotsHost[UTF8ToString(method)](UTF8ToString(s));
});
EM_JS(void, slots_js_call_is, (const char* method, int v, const char* s), {
  SlotsHost[UTF8ToString(method)](v, UTF8ToString(s));
});
EM_JS(void, slots_js_call_ss, (const char* method, const char* a, const char* b), {
  SlotsHost[UTF8ToString(method)](UTF8ToString(a), UTF8ToString(b));
});
// Unlike slots_js_call_s, a missing method is passed over instead of throwing. The function is
// called detached from SlotsHost, so it cannot reach the host through `this`.
EM_JS(void, slots_js_call_s_if, (const char* method, const char* s), {
  var f = SlotsHost[UTF8ToString(method)];
  if (f) f(UTF8ToString(s));
});
// Returns nothing, since the request outlasts this call; id goes along so that the page can name
// the request it answers.
EM_JS(void, slots_js_post_form, (int id, const char* url, const char* fields, const char* headers), {
  SlotsHost['postForm'](id, UTF8ToString(url), UTF8ToString(fields), UTF8ToString(headers));
});
// The browser's flag tells whether there is a network connection, not whether a given server can
// be reached.
EM_JS(int, slots_js_online, (), { return navigator.onLine ? 1 : 0; });
// && binds tighter than ?:, so the whole test picks 1 or 0. A browser without matchMedia counts as
// having no such preference.
EM_JS(int, slots_js_reduced_motion, (), {
  return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
});
// Reduces whatever the page returns to 1 or 0. A method that returns nothing gives 0, so this also
// serves for plain commands without arguments, whose callers drop the result.
EM_JS(int, slots_js_ask, (const char* method), {
  return SlotsHost[UTF8ToString(method)]() ? 1 : 0;
});
EM_JS(int, slots_js_ask_s, (const char* method, const char* s), {
  return SlotsHost[UTF8ToString(method)](UTF8ToString(s)) ? 1 : 0;
});
// Straight to the browser: a vibration needs nothing of the page.
EM_JS(void, slots_js_vibrate, (int ms), {
  if (navigator.vibrate) navigator.vibrate(ms);
});
EM_JS(int, slots_js_write_store, (const char* name, const char* data), {
  return SlotsHost['writeStore'](UTF8ToString(name), UTF8ToString(data)) ? 1 : 0;
});
// Returns a block from the module's heap that the caller must free, or 0 when the page answers
// null or undefined. An empty answer still gets a block of one byte, so it stays distinct from no
// answer. lengthBytesUTF8 leaves out the terminating NUL, hence the + 1: "é" takes two bytes, so n
// is 3.
EM_JS(char*, slots_js_string_answer, (const char* method, const char* arg), {
  var s = SlotsHost[UTF8ToString(method)](UTF8ToString(arg));
  if (s === null || s === undefined) return 0;
  var n = lengthBytesUTF8(s) + 1;
  var p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});
EM_JS(void, slots_js_web_view, (const char* url, double x, double y, double w, double h), {
  SlotsHost['showWebView'](UTF8ToString(url), x, y, w, h);
});
// clang-format on

namespace platform::web::js {

namespace {
// Turns the page's heap string into an owned one: a null pointer becomes nullopt, and an empty
// text stays a present, empty string.
std::optional<std::string> answer(const char* method, const std::string& arg) {
  char* p = slots_js_string_answer(method, arg.c_str());
  if (!p) return std::nullopt;
  std::string s(p);
  // Releases the block that slots_js_string_answer took with _malloc; this must come after the
  // copy into s, which reads from it.
  std::free(p);
  return s;
}
}  // namespace

// length is in bytes of UTF-8, not characters; the text also ends early at a NUL within that
// length.
void defineString(int id, const char* data, int length) {
  slots_js_define_string(id, data, length);
}
void defineStyle(int id, const char* key) { slots_js_define_style(id, key); }
void resetStrings() { slots_js_reset_strings(); }
void drawFrame(const float* commands, int count) { slots_js_draw(commands, count); }
void preparePictures(const float* records, int count) { slots_js_prepare(records, count); }

int deviceWidth() { return slots_js_device_width(); }
int deviceHeight() { return slots_js_device_height(); }
double wallClockMs() { return slots_js_wall_clock(); }
// The bool reaches the page as the number 1 or 0, not as true or false.
void setFullScreen(bool on) { slots_js_call_i("setFullScreen", on); }
void playSound(int channel, const std::string& name) {
  slots_js_call_is("playSound", channel, name.c_str());
}
void stopSound(int channel) { slots_js_call_i("stopSound", channel); }
void setVolume(double volume) { slots_js_call_d("setVolume", volume); }
// nullopt means that the page had nothing to give for this name, which a caller can tell from a
// stored empty text.
std::optional<std::string> readStore(const std::string& name) { return answer("readStore", name); }
// Both strings cross as C strings, so data must be text without a NUL: whatever follows one would
// not reach the page.
bool writeStore(const std::string& name, const std::string& data) {
  return slots_js_write_store(name.c_str(), data.c_str()) != 0;
}
void setAsideStore(const std::string& name) { slots_js_call_s("setAsideStore", name.c_str()); }
void keepAwake(bool on) { slots_js_call_i("keepAwake", on); }
// Goes through the asking call because that is the one without arguments; the answer is dropped.
void exitApp() { slots_js_ask("exitApp"); }
bool dialogsAvailable() { return slots_js_ask("dialogsAvailable") != 0; }
void showDialog(int id, const std::string& requestJson) {
  slots_js_call_is("showDialog", id, requestJson.c_str());
}
bool notificationsAvailable() { return slots_js_ask("notificationsAvailable") != 0; }
void registerNotifications() { slots_js_ask("registerNotifications"); }
void scheduleNotification(const std::string& requestJson) {
  slots_js_call_s("scheduleNotification", requestJson.c_str());
}
void cancelNotification(int id) { slots_js_call_i("cancelNotification", id); }
void cancelAllNotifications() { slots_js_ask("cancelAllNotifications"); }
void showWebView(const std::string& url, double x, double y, double w, double h) {
  slots_js_web_view(url.c_str(), x, y, w, h);
}
void closeWebView() { slots_js_ask("closeWebView"); }
void postForm(int id, const std::string& url, const std::string& fieldsJson,
              const std::string& headersJson) {
  slots_js_post_form(id, url.c_str(), fieldsJson.c_str(), headersJson.c_str());
}
void openUrl(const std::string& url) { slots_js_call_s("openUrl", url.c_str()); }
// A page without a live region (one still cached from before) says nothing.
void announce(const std::string& text) { slots_js_call_s_if("announce", text.c_str()); }
bool online() { return slots_js_online() != 0; }
bool prefersReducedMotion() { return slots_js_reduced_motion() != 0; }
void vibrate(int ms) { slots_js_vibrate(ms); }
bool adsSupported() { return slots_js_ask("adsSupported") != 0; }
void adsInitialise(const std::string& unit) { slots_js_call_s("adsInitialise", unit.c_str()); }
void loadInterstitial(const std::string& unit) {
  slots_js_call_s("loadInterstitial", unit.c_str());
}
void showInterstitial() { slots_js_ask("showInterstitial"); }
void loadRewardedVideo(const std::string& unit) {
  slots_js_call_s("loadRewardedVideo", unit.c_str());
}
bool showRewardedVideo(const std::string& unit) {
  return slots_js_ask_s("showRewardedVideo", unit.c_str()) != 0;
}
// The shared answer path takes an argument for each method, so a blank one is sent. A null answer
// is folded into a plain string, leaving the caller no optional to check.
std::string testDeviceId() { return answer("testDeviceId", "").value_or(""); }

}  // namespace platform::web::js
