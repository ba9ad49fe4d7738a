/*
 * Builds a game whose clock moves only when told to, and plays it through driver tap commands. The
 * constructor writes the player profile, starts the shell, lets the start-up time pass and opens
 * the machine. Each spin() then closes leftover pages, taps, steps the clock until the controls
 * unlock and closes pages again. Both waiting loops are bounded, so a screen that stays locked
 * cannot hold the caller forever.
 */
#include "headless_game.h"

#include <fstream>
#include <sstream>

namespace bench {

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

HeadlessGame::HeadlessGame(rules::MachineId id, double balance, uint64_t seed) {
  platform::HeadlessBackend::Options o;  // no store folder: saves stay in memory
  o.startWallMs = *platform::parseIsoLocal("2026-12-23T10:15:42");
  rt = std::make_unique<platform::Runtime>(std::make_unique<platform::HeadlessBackend>(o));
  platform::setRuntime(rt.get());
  rt->random.seed(seed);
  // Static, so the asset is read from disk once per process and later games reuse the text.
  static const std::string library = readText(std::string(SLOTS_ASSETS) + "/library.json");
  rt->library.load(library);
  // Saved before startGame(), so the profile is in place when the shell starts.
  auto& store = rt->store(shell::PlayerProfile::storeName);
  store.setNumber("balance", balance);
  store.setNumber("levelNumber", 1);
  store.setNumber("diamond", 0);
  store.save();
  main = shell::startGame(*rt);
  drv = std::make_unique<driver::Driver>(*rt, main);
  rt->advance(4000);
  main->openGame(id);
  screen = std::dynamic_pointer_cast<machine::MachineScreen>(main->gameOnePage);
  name = std::string(rules::machineName(id));
  // Drops the start-up entries, so the first takeLog() measures only what follows.
  rt->device().takeLogText();
}

// Users go before what they use: the driver was built on the runtime and main, and the runtime
// goes last.
HeadlessGame::~HeadlessGame() {
  drv.reset();
  screen.reset();
  main.reset();
  rt.reset();
}

bool HeadlessGame::spin() {
  closePages();
  // A refused tap still moves the clock a second, so the next try does not meet the same moment
  // again.
  if (!drv->run("tap " + name + ".buttonCont.spinBtn")["taken"].asBool()) {
    rt->advance(1000);
    return false;
  }
  for (double t = 0; screen->controlsLocked() && t < 60000; t += 100) {
    if (screen->wheelUp()) {
      auto& wheel = screen->prizeWheel.wheelScreen;
      if (wheel && !wheel->spun()) drv->run("tap " + name + ".spinWheel.spinWheelBtn");
      if (screen->prizeWheel.phase == machine::WheelPhase::prizeShown)
        drv->run("tap " + name + ".spinWheelPopUp.collectBtn");
    }
    rt->advance(100);
  }
  closePages();
  return true;
}

void HeadlessGame::closePages() {
  // Count-ups run on after the unlock; every 25th opens the multiplier pick (the first box, then
  // its thank-you page); a new level shows its message (its reward counts up after it).
  auto view = screen->view();
  // At most 600 steps of 100 ms, a virtual minute.
  for (int i = 0; i < 600; ++i) {
    const char* page = view->find("congratsPageMc.thankYou") ? "congratsPageMc.thankYou"
                       // clang-format off
                       : view->find("miniGame.box1")         ? "miniGame.box1"
                       : view->find("levelUpMsg.okBtn")      ? "levelUpMsg.okBtn"
                                                        // clang-format on
                                                        : nullptr;
    if (!page && screen->bonusState().countUpsUnderWay == 0 && !screen->controlsLocked()) break;
    if (page) drv->run("tap " + name + "." + page);
    rt->advance(100);
  }
}

}  // namespace bench
