// slots-driver: the whole game on the headless runtime, one command a line, one JSON answer a line.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "driver/driver.h"
#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"
#include "platform/wallclock.h"
#include "services/config.h"
#include "services/player_profile.h"
#include "shell/game.h"

#ifndef SLOTS_DEFAULT_ASSETS
// Sets up one headless game from the command line, then feeds it commands from standard input or a
// script and prints a JSON answer for each. The order of the setup matters: the runtime is
// registered and seeded first, then the configuration, artwork library and preset are loaded, and
// only then does the game start. A bad option ends the program with status 2, while a command that
// throws is answered with an error and the loop goes on.
#define SLOTS_DEFAULT_ASSETS "assets"
#endif

namespace {

// Printed on the error stream, so standard output carries nothing but answers.
void usage() {
  std::fprintf(
      stderr,
      "usage: slots-driver [--store DIR] [--preset JSON] [--device WxH] [--seed N]\n"
      "                    [--now YYYY-MM-DDTHH:MM:SS] [--script FILE] [--assets DIR]\n"
      "                    [--config FILE] [--no-dialogs] [--no-notifications] [--no-ads]\n"
      "                    [--hold-posts]\n"
      "commands, one a line on stdin (or in FILE), each answered by one line of JSON:\n%s",
      driver::commandUsage().c_str());
}

// std::exit does not unwind main, so its local objects are not destroyed on this path. Being
// noreturn lets callers use a value right after checking it, with no else branch.
[[noreturn]] void die(const std::string& msg) {
  std::fprintf(stderr, "slots-driver: %s\n", msg.c_str());
  usage();
  std::exit(2);
}

// Ends the program when the file cannot be opened, so a caller's catch block never sees that
// failure.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die("cannot read " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Preset values: numbers, texts and booleans as they are; {"date": "2026-12-23T10:15:42"} a date.
void applyPreset(platform::Store& store, const std::string& text) {
  std::string err;
  auto doc = platform::Json::parse(text, &err);
  if (!doc || !doc->isObject()) die("--preset needs a JSON object: " + err);
  for (auto& [k, v] : doc->asObject()) {
    if (v.isNumber()) store.setNumber(k, v.asNumber());
    else if (v.isString()) store.setString(k, v.asString());
    else if (v.isBool()) store.setBool(k, v.asBool());
    else if (v.isObject() && v["date"].isString()) {
      auto ms = platform::parseIsoLocal(v["date"].asString());
      if (!ms) die("--preset: bad date for " + k);
      store.setDate(k, *ms);
    } else if (v.isNull()) {
      // A null takes the key out of the store, so a preset can also clear a value saved by an
      // earlier run.
      store.remove(k);
    } else {
      // Arrays end here, and so do objects whose "date" is not a text. The program stops before
      // the save below.
      die("--preset: unsupported value for " + k);
    }
  }
  if (!store.save()) die("--preset: the store could not be written");
}

}  // namespace

// NOLINTNEXTLINE(readability-function-size): one flat pass over the options, each a few lines.
int main(int argc, char** argv) {
  platform::HeadlessBackend::Options opt;
  std::string preset, script, assets = SLOTS_DEFAULT_ASSETS, configFile;
  uint64_t seed = 0;
  bool seeded = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i on to the option's argument, so the loop's own step then goes past it: for "--seed
    // 7", i ends on "7". The argument is taken as it stands, even if it looks like an option.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) die(a + " needs a value");
      return argv[++i];
    };
    if (a == "--store") opt.storeDir = value();
    else if (a == "--preset") preset = value();
    else if (a == "--device") {
      std::string v = value();
      int w = 0, h = 0;
      if (std::sscanf(v.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)
        die("--device needs WxH, such as 1080x1920");
      opt.deviceWidth = w;
      opt.deviceHeight = h;
    } else if (a == "--seed") {
      seed = std::strtoull(value().c_str(), nullptr, 10);
      // Kept apart from the number so that "--seed 0" differs from no seed at all.
      seeded = true;
    } else if (a == "--now") {
      auto ms = platform::parseIsoLocal(value());
      if (!ms) die("--now needs YYYY-MM-DDTHH:MM:SS");
      opt.startWallMs = *ms;
    } else if (a == "--script") script = value();
    else if (a == "--assets") assets = value();
    else if (a == "--config") configFile = value();
    else if (a == "--no-dialogs") opt.dialogs = false;
    else if (a == "--no-notifications") opt.notifications = false;
    else if (a == "--no-ads") opt.ads = false;
    else if (a == "--hold-posts") opt.holdPosts = true;
    else if (a == "--help" || a == "-h") {
      usage();
      return 0;
    } else die("unknown option " + a);
  }

  // Declared outside the try block because it must outlive it: the runtime takes it over below.
  std::unique_ptr<platform::HeadlessBackend> backend;
  try {
    backend = std::make_unique<platform::HeadlessBackend>(opt);
  } catch (const std::runtime_error& e) {
    // Another driver on the same store would play on a balance that the other one changes.
    std::fprintf(stderr, "slots-driver: %s\n", e.what());
    return 2;
  }
  platform::Runtime rt(std::move(backend));
  // Registers a pointer to a local of main. The game and the driver are declared after rt, so they
  // are destroyed before it.
  platform::setRuntime(&rt);
  // Without --seed the generator still starts from a fixed number, so runs do not differ by a
  // random seed.
  rt.random.seed(seeded ? seed : 5489u);
  if (!configFile.empty()) {
    auto doc = platform::Json::parse(readFile(configFile));
    if (!doc) die("--config: not JSON");
    services::config().apply(*doc);
  }
  try {
    rt.library.load(readFile(assets + "/library.json"));
  } catch (const std::exception& e) { die(e.what()); }
  // Must come before startGame, so that the game finds the preset values in the profile store when
  // it starts.
  if (!preset.empty()) { applyPreset(rt.store(services::PlayerProfile::storeName), preset); }
  rt.device().takeLogText();  // what the preset wrote is not the game's doing

  auto main = shell::startGame(rt);
  driver::Driver drv(rt, main);

  std::ifstream file;
  if (!script.empty()) {
    file.open(script);
    if (!file) die("cannot read " + script);
  }
  std::istream& in = script.empty() ? std::cin : file;
  std::string line;
  while (std::getline(in, line)) {
    // The carriage return counts as blank, so an empty line in a file with Windows line ends is
    // skipped too.
    size_t s = line.find_first_not_of(" \t\r");
    // Blank lines and # comments get no answer, so a caller matching answers to lines must leave
    // them out of its count.
    if (s == std::string::npos || line[s] == '#') continue;
    std::string answer;
    try {
      answer = drv.execute(s == 0 ? line : line.substr(s));
    } catch (const std::exception& e) {
      // Built in the same one-line form as other answers, so the caller still gets exactly one
      // line for the command that failed.
      platform::Json j;
      j.set("ok", false);
      j.set("error", e.what());
      answer = j.dump();
    }
    std::cout << answer << '\n';
    // An answer goes out before the driver waits for its next command, so that a caller writing
    // one command at a time reads each answer; a script's answers go out a buffer at a time.
    if (in.rdbuf()->in_avail() <= 0) std::cout.flush();
    // Checked after the answer is written, so the command that closes the game is answered too;
    // later lines are not read.
    if (static_cast<platform::HeadlessBackend&>(rt.device()).exited()) break;
  }
  // Failed commands do not change the status, so a caller has to look at "ok" in the answers.
  return 0;
}
