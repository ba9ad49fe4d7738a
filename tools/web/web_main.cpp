// The web build's entry points, called by the page (web/site/host.js, device.js and access.js):
// start-up, one frame per animation frame, taps, lifecycle, keys, the accessible controls, and
// the answers of dialogs, ads and notifications. All run on the page's one thread, each in turn.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/json.h"
#include "platform/runtime.h"
#include "platform/semantics.h"
#include "services/config.h"
#include "shell/game.h"
#include "shell/main.h"
#include "web_game.h"

namespace {

struct Game {
  std::unique_ptr<platform::Runtime> rt;
  std::shared_ptr<shell::Main> main;
  std::string answer;
  platform::Stage::Insets insets;
};

Game& game() {
  static Game g;
  return g;
}

}  // namespace

platform::Runtime* webRuntime() { return game().rt.get(); }
std::shared_ptr<shell::Main> webMain() { return game().main; }

extern "C" {

// Starts the game with the artwork library's text and the page's configuration (a JSON object
// of settings, may be empty). `seed` seeds the random source.
EMSCRIPTEN_KEEPALIVE int slots_start(const char* library, const char* config, double seed) {
  Game& g = game();
  if (g.rt) return 0;
  g.rt = std::make_unique<platform::Runtime>(platform::createBackend());
  g.rt->stage.setSafeInsets(g.insets);  // the first layout already keeps clear of them
  platform::setRuntime(g.rt.get());
  g.rt->random.seed(static_cast<uint64_t>(seed));
  if (auto c = platform::Json::parse(config ? config : "")) services::config().apply(*c);
  g.rt->library.load(library);
  g.main = shell::startGame(*g.rt);
  return 1;
}

EMSCRIPTEN_KEEPALIVE void slots_frame(double dtMs) {
  if (game().rt) game().rt->frame(dtMs);
}

EMSCRIPTEN_KEEPALIVE void slots_resize(int widthPx, int heightPx) {
  if (game().rt) game().rt->resized(widthPx, heightPx);
}

// The screen's safe-area insets in canvas pixels (a notch, a home indicator); kept for a start
// still to come.
EMSCRIPTEN_KEEPALIVE void slots_insets(double left, double top, double right, double bottom) {
  game().insets = {left, top, right, bottom};
  if (game().rt) game().rt->insetsChanged(game().insets);
}

// A tap at a canvas pixel. Returns whether a handler took it.
EMSCRIPTEN_KEEPALIVE int slots_tap(double xPx, double yPx) {
  if (!game().rt) return 0;
  auto& rt = *game().rt;
  return rt.tapAt(rt.stage.deviceToDesign({xPx, yPx})).handled ? 1 : 0;
}

// The pointer at a canvas pixel: 0 pressed, 1 moved, 2 released, 3 cancelled. The gestures make
// taps, long presses and swipes of it. Returns 1 when the release was a tap a handler took.
EMSCRIPTEN_KEEPALIVE int slots_pointer(int phase, double xPx, double yPx) {
  if (!game().rt) return 0;
  auto& rt = *game().rt;
  const platform::Point p = rt.stage.deviceToDesign({xPx, yPx});
  switch (phase) {
    case 0: rt.gestures.down(p); return 0;
    case 1: rt.gestures.move(p); return 0;
    case 2: return rt.gestures.up(p) == platform::Gestures::Outcome::tapTaken ? 1 : 0;
    default: rt.gestures.cancel(); return 0;
  }
}

// How long the page may go without frames: -1 while a frame would change the stage, else the ms
// until the next timer or tween start (1e9 when nothing is due).
EMSCRIPTEN_KEEPALIVE double slots_still_ms() {
  if (!game().rt) return -1;
  const auto until = game().rt->stillUntilMs();
  if (!until) return -1;
  return std::min(1e9, std::max(0.0, *until - game().rt->nowMs()));
}

// What the page offers beside the canvas: {controls, tables}, the controls a player can reach now
// for the accessible buttons and the tables shown for reading; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* slots_semantics() {
  Game& g = game();
  if (!g.rt || !g.main) return "{\"controls\":[],\"tables\":[]}";
  platform::Json j;
  j.set("controls", platform::semanticsJson(g.rt->stage, g.main->view.get()));
  j.set("tables", platform::spokenTablesJson(g.rt->stage, g.main->view.get()));
  g.answer = j.dump();
  return g.answer.c_str();
}

EMSCRIPTEN_KEEPALIVE void slots_lifecycle(int active) {
  if (!game().rt) return;
  if (active) game().rt->activated();
  else game().rt->deactivated();
}

// The back key (Escape, Android's back). Returns whether the game suppressed the default.
EMSCRIPTEN_KEEPALIVE int slots_back_key() {
  if (!game().rt) return 0;
  platform::KeyEvent e;
  e.keyCode = platform::KeyEvent::backKey;
  game().rt->keyDown(e);
  return e.defaultPrevented ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void slots_dialog_answered(int id, const char* label) {
  if (game().rt) game().rt->dialogAnswered(id, label);
}

EMSCRIPTEN_KEEPALIVE void slots_form_answered(int id, int delivered, const char* body) {
  if (game().rt) game().rt->formAnswered(id, delivered != 0, body ? body : "");
}

EMSCRIPTEN_KEEPALIVE void slots_ad_notice(const char* notice) {
  if (!game().rt) return;
  game().rt->adNoticed(notice);
}

EMSCRIPTEN_KEEPALIVE void slots_turned(int sideways) {
  if (game().rt) game().rt->turned(sideways != 0);
}

EMSCRIPTEN_KEEPALIVE void slots_connection(int online) {
  if (game().rt) game().rt->connectionChanged(online != 0);
}

EMSCRIPTEN_KEEPALIVE void slots_notification(int resumed) {
  if (!game().rt) return;
  game().rt->notificationOpened(resumed != 0);
}

}  // extern "C"
