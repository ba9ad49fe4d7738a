#pragma once
// The whole game in-process on the headless runtime, driven by the driver's commands.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "driver/driver.h"
#include "platform/headless/headless_backend.h"
#include "platform/json.h"
#include "platform/runtime.h"
#include "platform/wallclock.h"
#include "shell/game.h"
#include "shell/main.h"

namespace testing_support {

// A file that cannot be opened gives an empty string, not an error.
inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The artwork is loaded once per test program.
inline const std::string& libraryText() {
  static const std::string text = readText(std::string(SLOTS_ASSETS) + "/library.json");
  return text;
}

struct GameOptions {
  int deviceWidth = 1080, deviceHeight = 1920;
  std::string now = "2026-12-23T10:15:42";
  uint64_t seed = 5489;
  bool dialogs = true, notifications = true, ads = true;
  bool reducedMotion = false;
};

class GameHarness {
 public:
  explicit GameHarness(GameOptions o = {}) : opt_(std::move(o)) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/slots-game-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  ~GameHarness() {
    // The game and its runtime go first, so nothing is still using the folder when it is removed.
    stop();
    std::filesystem::remove_all(dir_);
  }

  // Writes profile keys before start-up: numbers, texts, booleans; a date as {"date": "..."}.
  void preset(const std::string& json) {
    ensureRuntime();
    auto doc = platform::Json::parse(json);
    auto& store = rt->store(services::PlayerProfile::storeName);
    for (auto& [k, v] : doc->asObject()) {
      // Nulls and arrays match none of these branches and are passed over.
      if (v.isNumber()) store.setNumber(k, v.asNumber());
      else if (v.isString()) store.setString(k, v.asString());
      else if (v.isBool()) store.setBool(k, v.asBool());
      else if (v.isObject()) store.setDate(k, *platform::parseIsoLocal(v["date"].asString()));
    }
    store.save();
  }

  // Starts (or restarts, keeping the stored profile) the game.
  void start() {
    if (main) stop();
    ensureRuntime();
    rt->device().takeLogText();
    main = shell::startGame(*rt);
    driver = std::make_unique<driver::Driver>(*rt, main);
  }

  // Ends the run like a killed app: nothing is saved at exit.
  void stop() {
    // The driver refers to both the game and the runtime, and the game runs on the runtime, so
    // each is released before what it depends on.
    driver.reset();
    main.reset();
    rt.reset();
    backend = nullptr;
  }

  // The store folder (its files are the game's stored copies).
  const std::filesystem::path& dir() const { return dir_; }

  platform::Json cmd(const std::string& line) { return driver->run(line); }
  void advance(double ms) {
    char buf[64];
    // 17 significant digits let any finite double survive the trip through text unchanged.
    std::snprintf(buf, sizeof buf, "advance %.17g", ms);
    cmd(buf);
  }
  platform::Json get(const std::string& path) { return cmd("get " + path); }
  platform::Json profile() { return cmd("profile")["profile"]; }
  platform::Json shellState() { return cmd("state")["shell"]; }
  platform::Json machineState() { return cmd("state")["machine"]; }
  bool tap(const std::string& path) { return cmd("tap " + path)["taken"].asBool(); }
  // The log entries of a type since the last call of log() or entries().
  std::vector<platform::Json> entries(const std::string& type = "") {
    std::vector<platform::Json> out;
    // This empties the whole log, so entries of other types filtered out below cannot be fetched
    // by a later call.
    platform::Json answer = cmd("log");
    for (auto& e : answer["log"].asArray())
      if (type.empty() || e.str("type") == type) out.push_back(e);
    return out;
  }

  std::unique_ptr<platform::Runtime> rt;
  platform::HeadlessBackend* backend = nullptr;
  std::shared_ptr<shell::Main> main;
  std::unique_ptr<driver::Driver> driver;

 private:
  void ensureRuntime() {
    if (rt) return;
    platform::HeadlessBackend::Options o;
    o.storeDir = dir_.string();
    o.deviceWidth = opt_.deviceWidth;
    o.deviceHeight = opt_.deviceHeight;
    o.startWallMs = *platform::parseIsoLocal(opt_.now);
    o.dialogs = opt_.dialogs;
    o.notifications = opt_.notifications;
    o.ads = opt_.ads;
    o.reducedMotion = opt_.reducedMotion;
    auto b = std::make_unique<platform::HeadlessBackend>(o);
    // Taken before the move, which leaves b null; the runtime owns the backend from then on.
    backend = b.get();
    rt = std::make_unique<platform::Runtime>(std::move(b));
    platform::setRuntime(rt.get());
    rt->random.seed(opt_.seed);
    rt->library.load(libraryText());
  }

  GameOptions opt_;
  std::filesystem::path dir_;
};

}  // namespace testing_support
