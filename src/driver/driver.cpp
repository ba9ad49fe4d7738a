/*
 * Turns one line of text into one action on the running game and answers with a JSON object whose
 * "ok" tells whether the line was accepted. A line is split into words, its first word is looked
 * up in a constant table, and the handler found there checks its arguments, then acts on the
 * runtime or the game. Handlers that name an element search for it from the main view, and
 * gestures are built from pointer calls with virtual time run in between. The same answer object
 * leaves either as text or as a tree, depending on the entry point. The split words live in the
 * driver and are reused, so a handler must not run a second line through the same driver.
 */
#include "driver/driver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "machine/machine_screen.h"
#include "platform/format.h"
#include "platform/runtime.h"
#include "platform/semantics.h"
#include "platform/wallclock.h"
#include "shell/main.h"

namespace driver {

using platform::DisplayObject;
using platform::Json;
using platform::rectJson;

namespace {

// A command's answer: its members, each written once. Its text is written straight out (no tree
// is built for the answers a script reads line by line); a caller in process gets it as a tree.
// Either way it is the same document, its members in key order as Json::dump writes them.
class Answer {
 public:
  explicit Answer(bool ok) {
    // Room for six members up front spares the usual answer repeated growth; longer ones, such as
    // that of `get`, still grow as needed.
    members_.reserve(6);
    set("ok", ok);
  }
  Answer& set(std::string_view key, bool v) { return add(key, Value(v)); }
  Answer& set(std::string_view key, double v) { return add(key, Value(v)); }
  // An int converts equally well to bool and to double, so without this overload a call with an
  // int would be ambiguous.
  Answer& set(std::string_view key, int v) { return add(key, Value(static_cast<double>(v))); }
  Answer& set(std::string_view key, std::string v) { return add(key, Value(std::move(v))); }
  // Needed for string literals: a pointer converts to bool by a built-in conversion, which C++
  // prefers over building a std::string, so without this overload set("error", "text") would store
  // true.
  Answer& set(std::string_view key, const char* v) { return add(key, Value(std::string(v))); }
  Answer& set(std::string_view key, Json v) { return add(key, Value(std::move(v))); }
  // A value already written as JSON text.
  struct Raw {
    // Goes into the text answer unchecked and unescaped, so it has to be one complete JSON value;
    // anything else spoils the whole document.
    std::string json;
  };
  Answer& set(std::string_view key, Raw v) { return add(key, Value(std::move(v))); }

  // Sorts places instead of members, so the answer itself stays unchanged and the method can be
  // const. Keys and plain strings are quoted on the way out, while raw members are copied as they
  // stand.
  std::string text() const {
    std::string out;
    out.reserve(160);  // room for the usual answer at once
    out += '{';
    // The members in key order, by their places (a handful: sorted by insertion).
    const size_t n = members_.size();
    // Up to 24 members are ordered on the stack; `many` is then empty and allocates nothing. Above
    // that the vector takes over, so no number of members overruns the array.
    size_t few[24];
    std::vector<size_t> many(n > 24 ? n : 0);
    size_t* order = n > 24 ? many.data() : few;
    for (size_t i = 0; i < n; ++i) {
      size_t at = i;
      // Larger keys move one place up until the new one fits. With ok, path, hit, taken added in
      // that order, the places go 0, then 0 1, then 2 0 1 and at last 2 0 1 3, which reads hit,
      // ok, path, taken.
      for (; at > 0 && members_[order[at - 1]].key > members_[i].key; --at)
        order[at] = order[at - 1];
      order[at] = i;
    }
    for (size_t k = 0; k < n; ++k) {
      const Member& m = members_[order[k]];
      // Only the opening brace is there before the first member, so a length of 1 means that no
      // comma is due yet.
      if (out.size() > 1) out += ',';
      platform::appendJsonQuoted(out, m.key);
      out += ':';
      // get_if gives null for a type the variant does not hold, so just one branch writes. Json is
      // the one alternative left for the final else, which is why std::get cannot throw there.
      if (auto* b = std::get_if<bool>(&m.value)) out += *b ? "true" : "false";
      else if (auto* d = std::get_if<double>(&m.value)) platform::appendJsonNumber(out, *d);
      else if (auto* t = std::get_if<std::string>(&m.value)) platform::appendJsonQuoted(out, *t);
      else if (auto* r = std::get_if<Raw>(&m.value)) out += r->json;
      else out += std::get<Json>(m.value).dump();
    }
    out += '}';
    return out;
  }
  // Moves the values out, hence the && on the method: it may be called once, on an answer that is
  // not used afterwards.
  Json tree() && {
    Json j(Json::Object{});
    for (auto& m : members_)
      std::visit(
          [&](auto& v) {
            // Raw text has to be parsed to become part of a tree. Text that does not parse turns
            // into a default Json instead of failing the whole answer.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Raw>)
              j.set(std::string(m.key), Json::parse(v.json).value_or(Json()));
            else j.set(std::string(m.key), Json(std::move(v)));
          },
          m.value);
    return j;
  }

 private:
  using Value = std::variant<bool, double, std::string, Json, Raw>;
  struct Member {
    // A view keeps no copy, so a key must outlive the answer. A key built in a temporary string
    // would dangle by the time the text is written.
    std::string_view key;  // the handlers' own literals
    Value value;
  };
  // A key set a second time replaces the earlier value in its old place, so the document never
  // holds the same key twice. The linear search is enough for the few members an answer has.
  Answer& add(std::string_view key, Value v) {
    for (auto& m : members_)
      if (m.key == key) {
        m.value = std::move(v);
        return *this;
      }
    members_.push_back(Member{key, std::move(v)});
    return *this;
  }
  std::vector<Member> members_;
};

Answer error(std::string message) {
  // set() returns a reference to the temporary Answer. The move takes its members over before the
  // temporary ends; without it they would be copied.
  return std::move(Answer(false).set("error", std::move(message)));
}

Answer okJson() { return Answer(true); }

// The line's words into `out`, whose strings keep their room from one command to the next.
void words(const std::string& line, std::vector<std::string>& out) {
  // Split on white space as the C locale sees it.
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t i = 0, n = line.size(), count = 0;
  while (i < n) {
    while (i < n && space(line[i])) ++i;
    size_t b = i;
    while (i < n && !space(line[i])) ++i;
    // White space at the end of the line leads here with nothing after it, and must not add an
    // empty word: "now " gives one word, not two.
    if (i == b) continue;
    // Grows the vector only when this line has more words than it has strings; otherwise the
    // assign below overwrites an old word and keeps its buffer.
    if (count == out.size()) out.emplace_back();
    out[count++].assign(line, b, i - b);
  }
  // Drops what a longer line left behind. After "tapAt 10 20", the line "now" would otherwise
  // still carry 10 and 20 as its arguments.
  out.resize(count);
}

// The whole word must be a number: "12" passes, while "12ms" fails because strtod stops at the m.
// `out` is written even on failure, so callers must test the result before they use it.
bool toNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
}

// A number that is finite: strtod also reads "inf", "nan" and out-of-range exponents.
bool toFiniteNumber(const std::string& s, double& out) {
  return toNumber(s, out) && std::isfinite(out);
}

// Takes taps: the element itself, and nothing above it shuts off its children's taps.
bool takesTaps(const DisplayObject* n) {
  // The two flags work differently: an element's own mouseEnabled counts here, but of its
  // ancestors only mouseChildren does. Whether the element is visible or covered by another is not
  // looked at.
  if (!n->mouseEnabled) return false;
  for (const DisplayObject* p = n->parent(); p; p = p->parent())
    if (!p->mouseChildren) return false;
  return true;
}

// One command line as its handler sees it: the words (the command's name first), the whole line,
// the runtime and the game.
struct Call {
  // The members refer to what the caller owns, so a Call is good only while its handler runs and
  // must not be kept.
  const std::vector<std::string>& w;
  const std::string& line;
  platform::Runtime& rt;
  shell::Main& main;
  DisplayObject* mainView;
};

// The error answer of a command whose path argument is missing.
std::optional<Answer> missingPath(const Call& c) {
  // The command's own name is the first word, so a path needs two. Reading w[0] holds because
  // empty lines are refused before a handler is called.
  if (c.w.size() < 2) return error(c.w[0] + " needs a path, such as lobby.iconHolder.game9");
  return std::nullopt;
}

Answer tapResult(const platform::Runtime::TapResult& r, const DisplayObject* mainView, Answer j) {
  // A tap that hits nothing still gets a "hit" member, with an empty Json as its value, so a
  // script finds the key in both cases.
  if (r.hit) j.set("hit", r.hit->pathFrom(mainView));
  else j.set("hit", Json());
  j.set("taken", r.handled);
  return j;
}

// The handlers, one a command.
namespace cmd {

Answer tap(const Call& c) {
  if (auto e = missingPath(c)) return *e;
  DisplayObject* node = c.mainView->find(c.w[1]);
  if (!node) return error("no element at " + c.w[1]);
  // Measured in the coordinates of the stage's root, the design units that tapAt takes. A box at
  // 100, 40 of size 60 by 20 is tapped at 130, 50.
  platform::Rect b = node->boundsIn(c.rt.stage.root.get());
  // A tap where the element is drawn: whatever lies on top there takes it, as on a phone.
  auto r = c.rt.tapAt({b.x + b.w / 2, b.y + b.h / 2});
  Answer j = okJson();
  j.set("path", c.w[1]);
  return tapResult(r, c.mainView, j);
}

Answer tapAt(const Call& c) {
  double x, y;
  // The tests run from left to right, so no missing word is read, and x and y are used only once
  // both have been written.
  if (c.w.size() < 3 || !toFiniteNumber(c.w[1], x) || !toFiniteNumber(c.w[2], y))
    return error("tapAt needs X Y in design units");
  return tapResult(c.rt.tapAt({x, y}), c.mainView, okJson());
}

Answer bounds(const Call& c) {
  if (auto e = missingPath(c)) return *e;
  DisplayObject* node = c.mainView->find(c.w[1]);
  // Unlike `get`, which reports a missing element as an ordinary answer, a rectangle cannot be
  // given for one, so this is an error.
  if (!node) return error("no element at " + c.w[1]);
  // What the player sees of it: hidden parts left out.
  platform::Rect b = node->shownBoundsIn(c.rt.stage.root.get());
  Answer j = okJson();
  j.set("path", c.w[1]);
  j.set("design", rectJson(b));
  j.set("device", rectJson(c.rt.stage.designToDevice().applyRect(b)));
  // Where a finger reaches it: the artwork's touch area, else what is drawn.
  platform::Rect t = node->touchBoundsIn(c.rt.stage.root.get());
  j.set("touch", rectJson(t));
  j.set("touchDevice", rectJson(c.rt.stage.designToDevice().applyRect(t)));
  j.set("visible", node->visibleOnPath());
  return j;
}

// The most one `advance` runs: one virtual day, a few seconds of frames. Longer waits are several
// commands, so that a slip of the finger (1e12) cannot hold the driver for hours.
constexpr double maxAdvanceMs = 24 * 60 * 60 * 1000.0;

Answer advance(const Call& c) {
  double ms;
  // The count of words is tested before w[1] is read, and `ms` is compared only after it has been
  // written. Zero passes; negative times, "inf" and "nan" do not.
  if (c.w.size() < 2 || !toFiniteNumber(c.w[1], ms) || ms < 0)
    return error("advance needs a number of milliseconds");
  if (ms > maxAdvanceMs)
    return error("advance takes at most " + platform::formatPlain(maxAdvanceMs) +
                 " ms (one virtual day) a command, not " + c.w[1]);
  c.rt.advance(ms);
  Answer j = okJson();
  j.set("nowMs", c.rt.nowMs());
  return j;
}

Answer get(const Call& c) {
  if (auto e = missingPath(c)) return *e;
  DisplayObject* node = c.mainView->find(c.w[1]);
  Answer j = okJson();
  j.set("path", c.w[1]);
  j.set("exists", node != nullptr);
  // A path that leads nowhere is a valid result: "ok" stays true and "exists" is false, so a
  // script can test for an element without meeting an error. Everything below needs the node and
  // must stay after this return.
  if (!node) return j;
  // Two conditions: the node and what is above it are visible, and the stage's root really
  // contains it. Being found from the main view does not alone count as being on the screen.
  j.set("visible", node->visibleOnPath() && c.rt.stage.root->contains(node));
  if (node->kind == platform::Kind::Text) j.set("text", node->text);
  if (node->kind == platform::Kind::Clip) {
    j.set("frame", node->currentFrame());
    j.set("label", node->currentLabel());
    j.set("totalFrames", node->totalFrames());
  }
  j.set("x", node->x);
  j.set("y", node->y);
  j.set("scaleX", node->scaleX);
  j.set("scaleY", node->scaleY);
  j.set("alpha", node->alpha);
  j.set("rotation", node->rotation);
  j.set("width", node->width());
  j.set("height", node->height());
  j.set("taps", takesTaps(node));
  return j;
}

Answer semantics(const Call& c) {
  Answer j = okJson();
  j.set("controls", platform::semanticsJson(c.rt.stage, c.mainView));
  j.set("tables", platform::spokenTablesJson(c.rt.stage, c.mainView));
  return j;
}

Answer state(const Call& c) {
  Answer j = okJson();
  j.set("shell", c.main.stateFields());
  // With no machine page open the member is an empty object, so a script can look inside "machine"
  // without first testing for it.
  j.set("machine", c.main.gameOnePage ? c.main.gameOnePage->stateFields() : Json(Json::Object{}));
  return j;
}

Answer profile(const Call& c) {
  Json p;
  p.object();
  for (auto& [k, v] : c.main.ddSo.store().values()) {
    using T = platform::StoreValue::Type;
    switch (v.type) {
      case T::Number: p.set(k, v.number); break;
      case T::String: p.set(k, v.text); break;
      case T::Bool: p.set(k, v.flag); break;
      // A date is stored as a number but shown as local ISO text, so the answer depends on the
      // device's time zone.
      case T::Date: p.set(k, platform::isoLocal(v.number)); break;
      // An entry of this type leaves no key in the answer, which sets it apart from one that holds
      // zero, false or an empty text.
      case T::Missing: break;
    }
  }
  Answer j = okJson();
  j.set("profile", p);
  return j;
}

Answer random(const Call& c) {
  // All values are checked before any is queued: a refused line leaves the queue as it was.
  std::vector<double> values;
  for (size_t i = 1; i < c.w.size(); ++i) {
    double v;
    // Written as a negated range on purpose: any comparison with NaN is false, so "nan", which
    // toNumber lets through, is refused here. The test v < 0 || v >= 1 would accept it. Infinity
    // fails the upper bound, and 1 itself is refused too.
    if (!toNumber(c.w[i], v) || !(v >= 0 && v < 1))
      return error("random takes values in [0, 1), not " + c.w[i]);
    values.push_back(v);
  }
  c.rt.random.queue(values);
  // A forced value is no input of the page: the journal keeps it, and no replay accepts it.
  c.rt.journalNote(c.line);
  Answer j = okJson();
  j.set("queued", static_cast<double>(c.rt.random.queued()));
  return j;
}

Answer key(const Call& c) {
  if (c.w.size() < 2 || c.w[1] != "back") return error("key takes: back");
  platform::KeyEvent e;
  e.keyCode = platform::KeyEvent::backKey;
  // The event is handed over first and its flag read afterwards, as the listeners may set it while
  // the key is handled.
  c.rt.keyDown(e);
  Answer j = okJson();
  j.set("defaultPrevented", e.defaultPrevented);
  return j;
}

Answer turn(const Call& c) {
  if (c.w.size() < 2 || (c.w[1] != "landscape" && c.w[1] != "portrait"))
    return error("turn takes: landscape, portrait");
  c.rt.turned(c.w[1] == "landscape");
  Answer j = okJson();
  j.set("paused", c.rt.paused());
  return j;
}

Answer activate(const Call& c) {
  c.rt.activated();
  return okJson();
}

Answer deactivate(const Call& c) {
  c.rt.deactivated();
  return okJson();
}

Answer dialog(const Call& c) {
  if (!c.rt.dialogOpen()) return error("no dialog is open");
  // The label is the rest of the line, spaces inside it kept.
  std::string label = c.line.substr(c.line.find("dialog") + 6);
  size_t s = label.find_first_not_of(' ');
  // Only the blanks before the label go: "dialog  Buy now" answers with "Buy now", and blanks at
  // the end stay part of it. A line with no label answers with the empty text.
  label = s == std::string::npos ? "" : label.substr(s);
  c.rt.dialogAnswered(c.rt.openDialogId(), label);
  Answer j = okJson();
  j.set("answered", label);
  return j;
}

Answer ad(const Call& c) {
  static const char* notices[] = {"dismissed", "started", "rewarded", "closed"};
  if (c.w.size() < 2) return error("ad takes a notice: dismissed, started, rewarded or closed");
  bool known = false;
  for (auto* n : notices) known = known || c.w[1] == n;
  if (!known)
    return error("unknown ad notice " + c.w[1] + " (dismissed, started, rewarded, closed)");
  c.rt.adNoticed(c.w[1]);
  return okJson();
}

Answer notification(const Call& c) {
  // Any other word, or none, counts as an opening without resume; nothing is refused here.
  c.rt.notificationOpened(c.w.size() > 1 && c.w[1] == "resume");
  return okJson();
}

Answer log(const Call& c) {
  Answer j = okJson();
  // The device hands its log over as JSON text, so the text answer carries it without parsing it
  // and writing it again.
  j.set("log", Answer::Raw{c.rt.device().takeLogText()});
  return j;
}

// The machine in front, or null. Every machine page is a MachineScreen (createMachinePage makes
// no other), and the web build has no RTTI for a dynamic_cast.
machine::MachineScreen* machineInFront(const Call& c) {
  // A null page stays null through the cast, which is how the caller learns that no machine is in
  // front. A page class not derived from MachineScreen would make the use of this pointer
  // undefined.
  return static_cast<machine::MachineScreen*>(c.main.gameOnePage.get());
}

Answer autoplay(const Call& c) {
  const char* usage = "autoplay needs N (a count or until) [lossLimit] [winLimit] [bonus]";
  // The words are positional: "autoplay 50 200 10 bonus" sets 50 spins, a loss limit of 200, a win
  // limit of 10 bets and a stop on an offer. To name bonus without limits, zeros must hold their
  // places, as in "autoplay 50 0 0 bonus"; "autoplay 50 bonus" is refused because bonus is not a
  // number.
  machine::AutoplayLimits limits;
  if (c.w.size() < 2) return error(usage);
  double n;
  if (c.w[1] == "until") limits.spins = machine::AutoplayLimits::untilStopped;
  else if (toFiniteNumber(c.w[1], n) && n >= 1 && n <= 1e6 && n == std::floor(n))
    limits.spins = static_cast<int>(n);
  else return error(usage);
  // Limits of 0 are none, as on the panel.
  for (size_t i = 2; i < 4 && i < c.w.size(); ++i) {
    double v;
    if (!toFiniteNumber(c.w[i], v) || v < 0) return error(usage);
    // Place 2 is the loss limit and place 3 the win limit. A zero is not stored, so the limit
    // keeps the default of AutoplayLimits.
    if (v > 0) (i == 2 ? limits.lossLimit : limits.winLimitBets) = v;
  }
  if (c.w.size() > 4) {
    if (c.w[4] != "bonus") return error(usage);
    limits.stopOnOffer = true;
  }
  auto* m = machineInFront(c);
  // Looked up only after the words have passed, so a mistyped line gets the usage text even when
  // no machine is open.
  if (!m) return error("autoplay needs a machine in front");
  if (!m->startAutoplay(limits))
    return error(
        "autoplay cannot start now: a spin, bonus or page is under way, or the balance cannot pay "
        "the bet");
  Answer j = okJson();
  j.set("autoplayLeft", m->stateFields()["autoplayLeft"]);
  return j;
}

Answer quickspin(const Call& c) {
  if (c.w.size() < 2 || (c.w[1] != "on" && c.w[1] != "off"))
    return error("quickspin takes: on or off");
  c.main.setQuickSpin(c.w[1] == "on");
  Answer j = okJson();
  j.set("quickSpin", c.w[1] == "on");
  return j;
}

// A press held MS ms where the element is drawn, then released there.
Answer press(const Call& c) {
  if (auto e = missingPath(c)) return *e;
  double ms;
  // The hold goes straight to the runtime and not through the `advance` command, so the limit of
  // one day has to be tested here as well.
  if (c.w.size() < 3 || !toFiniteNumber(c.w[2], ms) || ms < 0 || ms > maxAdvanceMs)
    return error("press needs PATH MS (how long it is held)");
  DisplayObject* node = c.mainView->find(c.w[1]);
  if (!node) return error("no element at " + c.w[1]);
  platform::Rect b = node->boundsIn(c.rt.stage.root.get());
  // The point is worked out once, before the press. If the element moves while it is held, the
  // release still comes at the old place, as with a finger that stays still.
  const platform::Point at{b.x + b.w / 2, b.y + b.h / 2};
  c.rt.gestures.down(at);
  // The clock must run between down and up: the time that passes here is what makes the press
  // long. Without it even "press PATH 600" would be released in the same instant.
  c.rt.advance(ms);
  const auto outcome = c.rt.gestures.up(at);
  Answer j = okJson();
  j.set("longPress", outcome == platform::Gestures::Outcome::longPress);
  // A long press counts as taken just like a tap that an element took; any other outcome of the
  // release gives false.
  j.set("taken", outcome == platform::Gestures::Outcome::tapTaken ||
                     outcome == platform::Gestures::Outcome::longPress);
  return j;
}

// A drag of DX design units across the element's middle, in ten moves over a frame each.
Answer swipe(const Call& c) {
  if (auto e = missingPath(c)) return *e;
  double dx;
  if (c.w.size() < 3 || !toFiniteNumber(c.w[2], dx) || std::abs(dx) > 1e5)
    return error("swipe needs PATH DX (design units)");
  DisplayObject* node = c.mainView->find(c.w[1]);
  if (!node) return error("no element at " + c.w[1]);
  platform::Rect b = node->boundsIn(c.rt.stage.root.get());
  // Starts half the distance before the middle, so that the drag is centred on the element. With
  // the middle at x 200 and DX -100 it starts at 250, moves to 240, 230 and so on, and is released
  // at 150.
  const platform::Point from{b.x + b.w / 2 - dx / 2, b.y + b.h / 2};
  c.rt.gestures.down(from);
  for (int i = 1; i <= 10; ++i) {
    // Time passes before each move, so the drag lasts ten frames and the game runs during it
    // instead of seeing one jump.
    c.rt.advance(platform::Runtime::frameMs);
    c.rt.gestures.move({from.x + dx * i / 10, from.y});
  }
  const auto outcome = c.rt.gestures.up({from.x + dx, from.y});
  Answer j = okJson();
  j.set("swiped", outcome == platform::Gestures::Outcome::swipe);
  return j;
}

// --- the inputs of the page, as a journal writes them ---

std::optional<platform::Point> pointArg(const Call& c) {
  double x, y;
  if (c.w.size() < 3 || !toFiniteNumber(c.w[1], x) || !toFiniteNumber(c.w[2], y)) return {};
  return platform::Point{x, y};
}

// Serves down, move and up, told apart by the command's name; any name but the first two is
// handled as up. No time passes inside, so a script that wants a long press or a drag puts
// `advance` between the lines. Here "taken" is true for a taken tap alone, not for a long press as
// in `press`.
Answer pointer(const Call& c) {
  auto at = pointArg(c);
  if (!at) return error(c.w[0] + " needs X Y in design units");
  Answer j = okJson();
  if (c.w[0] == "down") c.rt.gestures.down(*at);
  else if (c.w[0] == "move") c.rt.gestures.move(*at);
  else j.set("taken", c.rt.gestures.up(*at) == platform::Gestures::Outcome::tapTaken);
  return j;
}

Answer cancel(const Call& c) {
  c.rt.gestures.cancel();
  return okJson();
}

// The commands below script the device itself: only the headless device takes them.
platform::ScriptedDevice* scriptedDevice(const Call& c) { return c.rt.device().scripted(); }
Answer notScripted(const Call& c) {
  return error(c.w[0] + " scripts the device: only the headless device takes it");
}

Answer device(const Call& c) {
  double w, h;
  // The sizes must be whole and between 1 and 100000, which also keeps the casts to int below
  // within range.
  if (c.w.size() < 3 || !toFiniteNumber(c.w[1], w) || !toFiniteNumber(c.w[2], h) || w < 1 ||
      h < 1 || w > 1e5 || h > 1e5 || w != std::floor(w) || h != std::floor(h))
    return error("device needs W H in device pixels");
  auto* d = scriptedDevice(c);
  if (!d) return notScripted(c);
  // The size is set on the device and then reported to the runtime. Both calls are needed: the
  // first changes what the device holds, the second tells the game of it.
  d->setDeviceSize(static_cast<int>(w), static_cast<int>(h));
  c.rt.resized(static_cast<int>(w), static_cast<int>(h));
  return okJson();
}

Answer insets(const Call& c) {
  double v[4];
  for (size_t i = 0; i < 4; ++i)
    if (c.w.size() < 5 || !toFiniteNumber(c.w[i + 1], v[i]) || v[i] < 0 || v[i] > 1e5)
      return error("insets needs LEFT TOP RIGHT BOTTOM in device pixels");
  c.rt.insetsChanged({v[0], v[1], v[2], v[3]});
  return okJson();
}

Answer online(const Call& c) {
  if (c.w.size() < 2 || (c.w[1] != "on" && c.w[1] != "off")) return error("online takes: on, off");
  auto* d = scriptedDevice(c);
  if (!d) return notScripted(c);
  d->setOnline(c.w[1] == "on");
  // Told to the runtime as well, since setting the state on the device is a separate call from the
  // notice of a change.
  c.rt.connectionChanged(c.w[1] == "on");
  return okJson();
}

Answer wall(const Call& c) {
  double ms;
  if (c.w.size() < 2 || !toFiniteNumber(c.w[1], ms) || ms < 0 || ms > 1e15)
    return error("wall needs the wall clock in ms since the epoch");
  auto* d = scriptedDevice(c);
  if (!d) return notScripted(c);
  d->setWallClock(ms);
  Answer j = okJson();
  // Read back through the runtime instead of echoing the argument, so the answer shows the time
  // the game will see.
  j.set("wallClock", platform::isoLocal(c.rt.wallClockMs()));
  return j;
}

Answer hold(const Call& c) {
  if (c.w.size() < 2 || (c.w[1] != "on" && c.w[1] != "off")) return error("hold takes: on, off");
  auto* d = scriptedDevice(c);
  if (!d) return notScripted(c);
  d->setHoldPosts(c.w[1] == "on");
  Answer j = okJson();
  Json held(Json::Array{});
  // The held posts are listed whichever way the switch went, so "hold on" also serves to look up
  // the IDs that `answer` and `registered` need.
  for (auto& p : d->heldPosts()) held.push(p);
  j.set("held", held);
  return j;
}

// Accepts whole numbers from 1 to 1e9, which fit an int: "7" gives 7, while "0", "7.5" and "7x"
// give nothing. It reads the sequence number of a deal as well.
std::optional<int> postId(const std::string& s) {
  double id;
  if (!toFiniteNumber(s, id) || id < 1 || id > 1e9 || id != std::floor(id)) return {};
  return static_cast<int>(id);
}

// The common end of `answer`, `registered` and `dealt`: it refuses a device that is not scripted
// and an ID that is not held, so those commands need not repeat either test.
Answer answerPost(const Call& c, int id, bool delivered, const std::string& body) {
  auto* d = scriptedDevice(c);
  if (!d) return notScripted(c);
  if (!d->answerHeldPost(id, delivered, body))
    return error("no post " + std::to_string(id) + " is held (hold on holds the posts)");
  Answer j = okJson();
  j.set("id", id);
  return j;
}

Answer answer(const Call& c) {
  std::optional<int> id;
  // The ID is assigned inside the condition: once the test has passed, `id` is set and may be
  // dereferenced.
  if (c.w.size() < 3 || !(id = postId(c.w[1])) || (c.w[2] != "ok" && c.w[2] != "failed"))
    return error("answer needs ID ok|failed [BODY]");
  // The body is the rest of the line, spaces inside it kept.
  std::string body;
  if (c.w.size() > 3) body = c.line.substr(c.line.find(c.w[3], c.line.find(c.w[2]) + 2));
  return answerPost(c, *id, c.w[2] == "ok", body);
}

Answer registered(const Call& c) {
  std::optional<int> id;
  if (c.w.size() < 2 || !(id = postId(c.w[1]))) return error("registered needs the post's ID");
  // A token of the replay's own: the device's is a secret no journal holds.
  return answerPost(c, *id, true, "{\"token\":\"" + std::string(64, '0') + "\"}");
}

// The values of a deal, as the server deals them: whole numbers below 2^53.
Answer dealt(const Call& c) {
  // This is 2^53. A double holds every whole number below it exactly, so the comparison with floor
  // really tells whole numbers from fractions.
  constexpr double scale = 9007199254740992.0;
  std::optional<int> seq;
  if (c.w.size() < 2 || !(seq = postId(c.w[1])))
    return error("dealt needs SEQ V... (values: whole numbers below 2^53)");
  std::string values;
  for (size_t i = 2; i < c.w.size(); ++i) {
    double v;
    if (!toFiniteNumber(c.w[i], v) || v < 0 || v >= scale || v != std::floor(v))
      return error("dealt takes whole numbers below 2^53, not " + c.w[i]);
    values += (values.empty() ? "" : ",") + c.w[i];
  }
  auto* d = scriptedDevice(c);
  if (!d) return notScripted(c);
  for (auto& p : d->heldPosts()) {
    const Json& f = p["fields"];
    const std::string url = p.str("url");
    // The length is tested first because size() - 6 would wrap around for a shorter address. The
    // sequence number is compared as text made from the parsed number, so "07" on the line finds
    // the deal 7.
    if (url.size() < 6 || url.compare(url.size() - 6, 6, "/deal/") != 0 ||
        f.str("seq") != std::to_string(*seq))
      continue;
    // The commitment as the server writes it: the kind's fields in their order.
    std::string commitment;
    // Fields the post lacks are skipped and the rest joined by single blanks: a machine of 3 and a
    // bet of 50 give "machine=3 bet=50". The order of this list is the order in the text, so it
    // must not be rearranged.
    for (const char* field : {"machine", "bet", "color", "box"})
      if (f.has(field))
        commitment += (commitment.empty() ? "" : " ") + std::string(field) + "=" + f.str(field);
    const std::string body = "{\"seq\":" + std::to_string(*seq) + ",\"kind\":\"" + f.str("kind") +
                             "\",\"commitment\":\"" + commitment +
                             "\",\"scale\":9007199254740992,\"values\":[" + values + "]}";
    Answer j = answerPost(c, static_cast<int>(p.num("id", 0)), true, body);
    j.set("kind", f.str("kind"));
    j.set("commitment", commitment);
    return j;
  }
  return error("no deal " + std::to_string(*seq) + " is asked for (hold on holds the posts)");
}

// Refuses in every case, as `run` does. Both have a row in the table so that such a line gets its
// reason and not the answer for an unknown command.
Answer undealt(const Call& c) {
  return error("undealt: the device drew this play itself (" + c.line + "); no replay can deal it");
}

Answer run(const Call&) {
  return error("run starts a game on a device: slots-verify starts one for each run it replays");
}

Answer now(const Call& c) {
  Answer j = okJson();
  j.set("nowMs", c.rt.nowMs());
  j.set("wallClock", platform::isoLocal(c.rt.wallClockMs()));
  return j;
}

}  // namespace cmd

struct Command {
  std::string_view name;
  // A plain function pointer, so the table can be constexpr; a handler therefore has no state of
  // its own and gets everything through the Call.
  Answer (*handler)(const Call&);
  std::string_view args;  // what follows the name, for the usage text
  std::string_view does;
};

// Every command, in the order the unknown-command answer lists them. A new command is a handler
// in cmd and one row here.
constexpr Command commands[] = {
    {"tap", cmd::tap, "PATH",
     "a tap where the element is drawn: what was hit, whether it was taken"},
    {"tapAt", cmd::tapAt, "X Y", "a tap at a point in design units"},
    {"bounds", cmd::bounds, "PATH",
     "the element's rectangle and touch area, in design units and device pixels"},
    {"semantics", cmd::semantics, "",
     "the controls a player can reach now, named, in reading order; the tables shown, cell by "
     "cell"},
    {"advance", cmd::advance, "MS",
     "runs the clock MS ms forward, frame by frame; at most a day a command"},
    {"get", cmd::get, "PATH", "an element's state: text, frame, position, scales, alpha, taps"},
    {"state", cmd::state, "", "the game's own fields, shell and current machine"},
    {"profile", cmd::profile, "", "the stored profile, key by key"},
    {"random", cmd::random, "V...", "queues values in [0, 1), used before the generator's own"},
    {"key", cmd::key, "back", "the back key"},
    {"turn", cmd::turn, "landscape|portrait", "a phone held sideways or upright again"},
    {"activate", cmd::activate, "", "the app comes back to the front"},
    {"deactivate", cmd::deactivate, "", "the app goes to the background"},
    {"dialog", cmd::dialog, "LABEL", "answers the open dialog with the button so labelled"},
    {"ad", cmd::ad, "NOTICE", "a notice of the ad client: dismissed, started, rewarded or closed"},
    {"notification", cmd::notification, "[resume]", "the player opens a notification"},
    {"log", cmd::log, "", "what went out since the last log: sounds, requests, ads, dialogs, ..."},
    {"now", cmd::now, "", "the virtual clock and the wall clock"},
    {"autoplay", cmd::autoplay, "N|until [LOSS] [WIN] [bonus]",
     "autoplay on the machine in front: N spins, stop past a loss of LOSS credits, on a win above "
     "WIN x bet, "
     "on a double-or-nothing offer"},
    {"quickspin", cmd::quickspin, "on|off", "the quick-spin switch, kept in the profile"},
    {"press", cmd::press, "PATH MS",
     "a press held MS ms where the element is drawn (600 ms is a long press)"},
    {"swipe", cmd::swipe, "PATH DX", "a horizontal drag of DX design units across the element"},
    {"down", cmd::pointer, "X Y", "the pointer pressed at a point in design units"},
    {"move", cmd::pointer, "X Y", "the pressed pointer moved to a point"},
    {"up", cmd::pointer, "X Y", "the pointer released at a point: a tap, long press or swipe"},
    {"cancel", cmd::cancel, "", "the press is cancelled (the browser took the pointer)"},
    {"device", cmd::device, "W H", "the screen's size changes to W x H device pixels"},
    {"insets", cmd::insets, "L T R B", "the screen's safe-area insets, in device pixels"},
    {"online", cmd::online, "on|off", "the connection comes back or goes"},
    {"wall", cmd::wall, "MS", "the wall clock reads MS (ms since the epoch) now"},
    {"hold", cmd::hold, "on|off", "posts wait for their answers (answer, registered, dealt)"},
    {"answer", cmd::answer, "ID ok|failed [BODY]", "answers the held post ID"},
    {"registered", cmd::registered, "ID", "answers the held registration ID with a token"},
    {"dealt", cmd::dealt, "SEQ V...",
     "answers the held deal SEQ with the values V (whole numbers below 2^53)"},
    {"undealt", cmd::undealt, "SEQ|WHY", "a play the device drew itself: refused"},
    {"run", cmd::run, "W H WALL L T R B online|offline", "a run's start: slots-verify's"},
};

// Names must match exactly, in letter case too, and the first row with the name wins. The pointer
// leads into the constant table, so it stays valid.
const Command* findCommand(std::string_view name) {
  for (const Command& c : commands)
    if (c.name == name) return &c;
  return nullptr;
}

std::string commandNames() {
  std::string names;
  for (const Command& c : commands) {
    if (!names.empty()) names += ", ";
    names += c.name;
  }
  return names;
}

}  // namespace

// `main` must not be null, since each command dereferences it.
Driver::Driver(platform::Runtime& rt, std::shared_ptr<shell::Main> main)
    : rt_(rt), main_(std::move(main)) {}

namespace {

Answer answer(const std::string& line, std::vector<std::string>& w, platform::Runtime& rt,
              shell::Main& main) {
  words(line, w);
  if (w.empty()) return error("empty command");
  const Command* command = findCommand(w[0]);
  if (!command) return error("unknown command " + w[0] + " (" + commandNames() + ")");
  // The view is fetched anew for each command, so nothing here holds on to a view from an earlier
  // line.
  return command->handler(Call{w, line, rt, main, main.view.get()});
}

}  // namespace

std::string Driver::execute(const std::string& line) {
  return answer(line, words_, rt_, *main_).text();
}

// Takes the same path as execute(), side effects included; only the form of the answer differs.
// Both fill the same word buffer.
Json Driver::run(const std::string& line) { return answer(line, words_, rt_, *main_).tree(); }

std::string commandUsage() {
  std::string text;
  for (const Command& c : commands) {
    std::string call = std::string(c.name) + (c.args.empty() ? "" : " ") + std::string(c.args);
    // Pads the call to 24 columns so that the descriptions line up. "tap PATH" is filled up from 8
    // characters to 24, while a call of 24 or more, such as that of autoplay, gets just one blank
    // and pushes its description to the right.
    call.resize(std::max<size_t>(call.size() + 1, 24), ' ');
    text += "  " + call + std::string(c.does) + "\n";
  }
  return text;
}

}  // namespace driver
