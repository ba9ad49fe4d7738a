#include "driver/driver.h"

#include <cstdlib>
#include <vector>

#include "platform/runtime.h"
#include "platform/wallclock.h"
#include "shell/main.h"

namespace driver {

using platform::DisplayObject;
using platform::Json;

namespace {

Json error(const std::string& message) {
  Json j;
  j.set("ok", false);
  j.set("error", message);
  return j;
}

Json okJson() {
  Json j;
  j.set("ok", true);
  return j;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  // Split on white space as the C locale sees it.
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && space(line[i])) ++i;
    size_t b = i;
    while (i < n && !space(line[i])) ++i;
    if (i > b) out.emplace_back(line, b, i - b);
  }
  return out;
}

bool toNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
}

// Takes taps: the element itself, and nothing above it shuts off its children's taps.
bool takesTaps(const DisplayObject* n) {
  if (!n->mouseEnabled) return false;
  for (const DisplayObject* p = n->parent(); p; p = p->parent())
    if (!p->mouseChildren) return false;
  return true;
}

Json rectJson(const platform::Rect& r) {
  Json j;
  j.set("x", r.x);
  j.set("y", r.y);
  j.set("w", r.w);
  j.set("h", r.h);
  return j;
}

}  // namespace

Driver::Driver(platform::Runtime& rt, std::shared_ptr<shell::Main> main) : rt_(rt), main_(std::move(main)) {}

std::string Driver::execute(const std::string& line) { return run(line).dump(); }

Json Driver::run(const std::string& line) {
  auto w = words(line);
  if (w.empty()) return error("empty command");
  const std::string& cmd = w[0];
  DisplayObject* mainView = main_->view.get();
  auto needPath = [&](DisplayObject*& node) -> std::optional<Json> {
    if (w.size() < 2) return error(cmd + " needs a path, such as lobby.iconHolder.game9");
    node = mainView->find(w[1]);
    return std::nullopt;
  };

  if (cmd == "tap" || cmd == "bounds") {
    DisplayObject* node = nullptr;
    if (auto e = needPath(node)) return *e;
    if (!node) return error("no element at " + w[1]);
    platform::Rect b = node->boundsIn(rt_.stage.root.get());
    if (cmd == "bounds") {
      Json j = okJson();
      j.set("path", w[1]);
      j.set("design", rectJson(b));
      j.set("device", rectJson(rt_.stage.designToDevice().applyRect(b)));
      j.set("visible", node->visibleOnPath());
      return j;
    }
    // A tap where the element is drawn: whatever lies on top there takes it, as on a phone.
    auto r = rt_.tapAt({b.x + b.w / 2, b.y + b.h / 2});
    Json j = okJson();
    j.set("path", w[1]);
    j.set("hit", r.hit ? Json(r.hit->pathFrom(mainView)) : Json());
    j.set("taken", r.handled);
    return j;
  }
  if (cmd == "tapAt") {
    double x, y;
    if (w.size() < 3 || !toNumber(w[1], x) || !toNumber(w[2], y)) return error("tapAt needs X Y in design units");
    auto r = rt_.tapAt({x, y});
    Json j = okJson();
    j.set("hit", r.hit ? Json(r.hit->pathFrom(mainView)) : Json());
    j.set("taken", r.handled);
    return j;
  }
  if (cmd == "advance") {
    double ms;
    if (w.size() < 2 || !toNumber(w[1], ms) || ms < 0) return error("advance needs a number of milliseconds");
    rt_.advance(ms);
    Json j = okJson();
    j.set("nowMs", rt_.nowMs());
    return j;
  }
  if (cmd == "get") {
    DisplayObject* node = nullptr;
    if (auto e = needPath(node)) return *e;
    Json j = okJson();
    j.set("path", w[1]);
    j.set("exists", node != nullptr);
    if (!node) return j;
    j.set("visible", node->visibleOnPath() && rt_.stage.root->contains(node));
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
  if (cmd == "state") {
    Json j = okJson();
    j.set("shell", main_->stateFields());
    j.set("machine", main_->gameOnePage ? main_->gameOnePage->stateFields() : Json(Json::Object{}));
    return j;
  }
  if (cmd == "profile") {
    Json p;
    p.object();
    for (auto& [k, v] : main_->ddSo.store().values()) {
      using T = platform::StoreValue::Type;
      switch (v.type) {
        case T::Number: p.set(k, v.number); break;
        case T::String: p.set(k, v.text); break;
        case T::Bool: p.set(k, v.flag); break;
        case T::Date: p.set(k, platform::isoLocal(v.number)); break;
        case T::Missing: break;
      }
    }
    Json j = okJson();
    j.set("profile", p);
    return j;
  }
  if (cmd == "random") {
    std::vector<double> values;
    for (size_t i = 1; i < w.size(); ++i) {
      double v;
      if (!toNumber(w[i], v) || v < 0 || v >= 1) return error("random takes values in [0, 1), not " + w[i]);
      values.push_back(v);
    }
    rt_.random.queue(values);
    Json j = okJson();
    j.set("queued", static_cast<double>(rt_.random.queued()));
    return j;
  }
  if (cmd == "key") {
    if (w.size() < 2 || w[1] != "back") return error("key takes: back");
    platform::KeyEvent e;
    e.keyCode = platform::KeyEvent::backKey;
    if (rt_.notices.key) rt_.notices.key(e);
    Json j = okJson();
    j.set("defaultPrevented", e.defaultPrevented);
    return j;
  }
  if (cmd == "activate" || cmd == "deactivate") {
    auto& fn = cmd == "activate" ? rt_.notices.activate : rt_.notices.deactivate;
    if (fn) fn();
    return okJson();
  }
  if (cmd == "dialog") {
    if (!rt_.dialogOpen()) return error("no dialog is open");
    std::string label = line.substr(line.find("dialog") + 6);
    size_t s = label.find_first_not_of(' ');
    label = s == std::string::npos ? "" : label.substr(s);
    rt_.dialogAnswered(rt_.openDialogId(), label);
    Json j = okJson();
    j.set("answered", label);
    return j;
  }
  if (cmd == "ad") {
    static const char* notices[] = {"dismissed", "started", "rewarded", "closed"};
    if (w.size() < 2) return error("ad takes a notice: dismissed, started, rewarded or closed");
    bool known = false;
    for (auto* n : notices) known = known || w[1] == n;
    if (!known) return error("unknown ad notice " + w[1] + " (dismissed, started, rewarded, closed)");
    if (rt_.notices.ad) rt_.notices.ad(w[1]);
    return okJson();
  }
  if (cmd == "notification") {
    if (rt_.notices.notification) rt_.notices.notification(w.size() > 1 && w[1] == "resume");
    return okJson();
  }
  if (cmd == "log") {
    Json entries;
    entries.array();
    for (auto& e : rt_.device().takeLog()) entries.push(e);
    Json j = okJson();
    j.set("log", entries);
    return j;
  }
  if (cmd == "now") {
    Json j = okJson();
    j.set("nowMs", rt_.nowMs());
    j.set("wallClock", platform::isoLocal(rt_.wallClockMs()));
    return j;
  }
  return error("unknown command " + cmd +
               " (tap, tapAt, bounds, advance, get, state, profile, random, key, activate, deactivate, "
               "dialog, ad, notification, log, now)");
}

}  // namespace driver
