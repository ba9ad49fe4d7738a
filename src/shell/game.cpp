/*
 * Gives the stage the library's design size and adds the shell's view before meOnStage runs its
 * set-up.
 */
#include "shell/game.h"

#include "platform/runtime.h"
#include "shell/main.h"

namespace shell {

std::shared_ptr<Main> startGame(platform::Runtime& rt) {
  rt.stage.setDesignSize(rt.library.stageWidth(), rt.library.stageHeight());
  auto main = std::make_shared<Main>(rt);
  rt.stage.root->addChild(main->view);
  main->meOnStage();
  return main;
}

}  // namespace shell
