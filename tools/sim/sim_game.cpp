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
  o.keepLog = false;                     // the device's requests are never read here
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

void SimGame::advance(double ms) { rt->advance(ms); }

bool SimGame::shown(const platform::DisplayObject* n) const {
  return n && n->visibleOnPath() && rt->stage.root->contains(n);
}

SimGame::Pages SimGame::pages() const {
  Pages p;
  auto* s = screen();
  platform::DisplayObject* page =
      s ? main->view->getChildByName(rules::machineName(s->id())) : nullptr;
  if (!page) return p;
  platform::DisplayObject *wheel = nullptr, *popUp = nullptr;
  // The first present child of each name, as getChildByName takes it. The page has hundreds of
  // children: a name's length rules most of them out before any text is compared.
  for (const auto& c : page->allChildren()) {
    const std::string& n = c->name;
    platform::DisplayObject** slot = nullptr;
    switch (n.size()) {
      case 7: slot = n == "DONGame" ? &p.don : nullptr; break;
      case 8: slot = n == "miniGame" ? &p.miniGame : nullptr; break;
      case 9: slot = n == "spinWheel" ? &wheel : nullptr; break;
      case 10: slot = n == "levelUpMsg" ? &p.levelUp : nullptr; break;
      case 14:
        slot = n == "congratsPageMc" ? &p.congrats : n == "spinWheelPopUp" ? &popUp : nullptr;
        break;
      default: break;
    }
    if (slot && !*slot && page->exists(c.get())) *slot = c.get();
  }
  if (wheel) p.wheelBtn = wheel->getChildByName("spinWheelBtn");
  if (popUp) p.collectBtn = popUp->getChildByName("collectBtn");
  return p;
}

machine::MachineScreen* SimGame::screen() const {
  // Asked at every look: the cast is made again only when the page in front changed.
  shell::MachinePage* page = main->gameOnePage.get();
  if (page != castPage_) {
    castPage_ = page;
    castScreen_ = dynamic_cast<machine::MachineScreen*>(page);
  }
  return castScreen_;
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
