#pragma once
#include <array>
#include <memory>

#include "platform/display_object.h"
#include "rules/machine_id.h"

namespace shell {

class Main;

// One machine icon of the lobby: its number, the machine it opens and the level that unlocks it
// (0: always open). In the order the lobby tests them.
struct LobbyIcon {
  int icon;
  rules::MachineId machine;
  int unlockLevel;
};
extern const std::array<LobbyIcon, 12> lobbyIcons;

// The home screen between machine visits; a new one each time it is shown.
class Lobby {
 public:
  explicit Lobby(Main& main);
  platform::DisplayObject::Ptr view;

  void layout();
  void showCredits(double balance);
  void applyUnlocks();
  void updateLevel();
  void startWheels();
  // Thrown away: the wheels stop with it.
  void removed();

  platform::DisplayObject* el(const char* path) { return view->find(path); }

 private:
  Main& main_;
};

}  // namespace shell
