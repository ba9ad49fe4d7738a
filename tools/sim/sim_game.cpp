#include "sim_game.h"

#include "platform/wallclock.h"
#include "services/credit_ledger.h"
#include "shell/game.h"

namespace sim {

namespace {

double presetBalance(const std::string& presetJson) {
  if (presetJson.empty()) return 0;
  auto doc = platform::Json::parse(presetJson);
  return doc && (*doc)["balance"].isNumber() ? (*doc)["balance"].asNumber() : 0;
}

}  // namespace

SimGame::SimGame(uint64_t seed, const std::string& libraryText, const std::string& presetJson)
    : ledger(presetBalance(presetJson)) {
  platform::HeadlessBackend::Options o;  // the store kept in memory
  // A fixed start, so that a seed replays the same hourly bonuses. Worked out once: mktime resets
  // the C library's time zone on every call.
  static const double startWallMs = *platform::parseIsoLocal("2026-12-23T10:15:42");
  o.startWallMs = startWallMs;
  auto b = std::make_unique<platform::HeadlessBackend>(o);
  backend = b.get();
  rt = std::make_unique<platform::Runtime>(std::move(b));
  platform::setRuntime(rt.get());
  rt->random.seed(seed);
  rt->library.load(libraryText);
  if (!presetJson.empty()) {
    auto& store = rt->store(services::PlayerProfile::storeName);
    const auto doc = platform::Json::parse(presetJson);
    for (auto& [k, v] : doc->asObject()) store.setNumber(k, v.asNumber());
    store.save();
  }
  services::setCreditLedger(&ledger);
  // What the spin's own count-up end decided on, as its session took it.
  ledger.respinFree = [this] {
    auto* s = screen();
    return s && s->session.lastEndLeftRespinFree();
  };
  main = shell::startGame(*rt);
  driver = std::make_unique<driver::Driver>(*rt, main);
}

SimGame::~SimGame() {
  driver.reset();
  main.reset();
  services::setCreditLedger(nullptr);
  rt.reset();
}

bool SimGame::tap(const std::string& path) { return driver->run("tap " + path)["taken"].asBool(); }

bool SimGame::visible(const std::string& path) const {
  auto* n = main->view->find(path);
  return n && n->visibleOnPath() && rt->stage.root->contains(n);
}

void SimGame::advance(double ms) {
  rt->advance(ms);
  // The headless device records every request for the driver's `log`; nobody reads it here.
  backend->takeLogText();
}

machine::MachineScreen* SimGame::screen() const {
  return dynamic_cast<machine::MachineScreen*>(main->gameOnePage.get());
}

std::string SimGame::machinePrefix() const {
  auto* s = screen();
  return s ? std::string(rules::machineName(s->id())) + "." : std::string();
}

bool SimGame::answerDialog() {
  if (!rt->dialogOpen()) return false;
  const int id = rt->openDialogId();
  const auto* d = backend->openDialog(id);
  std::string label = d && !d->buttons.empty() ? d->buttons.front() : "";
  if (d && d->buttons.size() > 1) label = d->buttons.back();  // EXIT? YES / NO: stay
  rt->dialogAnswered(id, label);
  return true;
}

}  // namespace sim
