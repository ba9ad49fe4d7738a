/*
 * Fills the lobby's artwork from the player's profile: credits, level bar, unlocked machines and
 * turning wheels. The constructor creates the view, and the other methods look up its parts by
 * name, mostly passing over a part the artwork lacks. Taps on open icons lead back into the shell,
 * and removal ends the animations started here.
 */
#include "shell/lobby.h"

#include <algorithm>
#include <string>

#include "bonus/levels.h"
#include "platform/format.h"
#include "shell/main.h"

namespace shell {

using platform::DisplayObject;
using rules::MachineId;

// The order matters: applyUnlocks opens the first entry without testing a level.
const std::array<LobbyIcon, 12> lobbyIcons = {{
    // clang-format off
    {9, MachineId::gameEight, 0},   {5, MachineId::gameThree, 3},   {7, MachineId::gameNine, 6},
    {6, MachineId::gameFour, 9},    {2, MachineId::gameFive, 12},   {8, MachineId::gameSeven, 15},
    {3, MachineId::gameOne, 18},    {4, MachineId::gameSix, 21},    {10, MachineId::gameTen, 24},
    {1, MachineId::gameTwo, 27},    {11, MachineId::gameEleven, 30}, {12, MachineId::gameTwelve, 33},
    // clang-format on
}};

Lobby::Lobby(Main& main) : main_(main) {
  view = main.rt.create("lobby");
  view->name = "lobby";
}

void Lobby::layout() {
  auto& stage = main_.rt.stage;
  if (stage.deviceHeight() == 2220 && stage.deviceWidth() == 1080) {
    if (auto* m = el("hourlyBonusMc")) {
      m->x = -5.5;
      m->y = 1884.9;
    }
    if (auto* b = el("hourlyBg")) b->y = 1972.8;
    if (auto* h = el("iconHolder")) h->y = 219;
  } else if (main_.aspect >= 2) {
    // This multiplies the scale already there, so a second call on the same view would stretch it
    // to 1.3225.
    view->scaleY *= 1.15;
  }
}

void Lobby::showCredits(double balance) {
  if (auto* t = el("totalCredits")) t->text = platform::formatGrouped(balance);
}

void Lobby::applyUnlocks() {
  auto level = main_.ddSo.levelNumber();  // as stored: a missing level passes no test
  auto* holder = el("iconHolder");
  if (!holder) return;
  bool first = true;
  for (const LobbyIcon& icon : lobbyIcons) {
    // Level 7 opens the entries at 0, 3 and 6 and leaves the one at 9 locked.
    bool open = first || (level && *level >= icon.unlockLevel);
    first = false;
    std::string n = std::to_string(icon.icon);
    if (!open) {
      // Said as the lock shows it.
      if (auto* btn = holder->getChildByName("game" + n); btn && !btn->say.empty())
        btn->say = {btn->say.front() + ", locked until level " +
                    platform::formatPlain(icon.unlockLevel)};
      continue;
    }
    if (auto* lock = holder->getChildByName("lockedOrUnlocked" + n)) lock->gotoAndStop(2);
    if (auto* btn = holder->getChildByName("game" + n)) {
      // The handler captures the shell and copies of the id and title, not this lobby, so it needs
      // only the shell to outlive it.
      Main* m = &main_;
      MachineId id = icon.machine;
      // The machine's name, as its icon is called, is said as it opens.
      btn->onTap = [m, id, title = btn->spokenName()](platform::TapEvent&) {
        m->rt.announce(title);
        m->openGame(id);
      };
    }
  }
}

void Lobby::updateLevel() {
  auto* bar = el("levelBar");
  auto* mask = bar ? bar->getChildByName("levelMask") : nullptr;
  if (mask) mask->scaleX = 0;
  // Storing 1 for a missing level makes the dereference below valid.
  if (!main_.ddSo.levelNumber()) {
    main_.ddSo.setLevelNumber(1);
    main_.ddSo.save();
  }
  double level = *main_.ddSo.levelNumber();
  if (auto* t = el("levelNumberDisplay")) t->text = platform::formatPlain(level);
  // With 450 diamonds against a requirement of 900 the mask is at 0.5; with 1350 it is at 1.5.
  double required = bonus::diamondRequirement(level);
  // Not clamped: diamonds beyond the requirement stretch the mask past the bar.
  if (mask) mask->scaleX = main_.ddSo.diamondOr0() / required;
}

void Lobby::startWheels() {
  auto* holder = el("iconHolder");
  if (!holder) return;
  for (int i = 1; i <= 10; ++i) {
    auto* wheel = holder->getChildByName("icon" + std::to_string(i) + "Wheel");
    if (!wheel) continue;
    // Set before the reduced-motion check, so a wheel standing still ignores taps as well.
    wheel->mouseEnabled = false;
    wheel->mouseChildren = false;
    if (main_.rt.reducedMotion) continue;  // they turn for ever: a decoration that may stand still
    if (auto inside = wheel->childPtr("wheelInside")) {
      platform::TweenOptions o;
      // Constant speed over a full 360 degrees makes each repeat join the last without a visible
      // jump.
      o.ease = platform::Ease::linear();
      o.repeat = -1;
      o.reverse = false;
      o.stepsPerSec = platform::decorationStepsPerSec;
      main_.rt.tweens.tween(inside, 5, {platform::by("rotation", 360)}, o);
    }
  }
}

void Lobby::removed() {
  // The wheel tweens repeat without end, so they have to be killed; the walk covers the nodes
  // present in the view, not just the wheels.
  platform::forEachPresent(view.get(), [&](DisplayObject* n) { main_.rt.tweens.killTweensOf(n); });
}

}  // namespace shell
