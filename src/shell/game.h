#pragma once
#include <memory>

namespace platform {
class Runtime;
}

namespace shell {

class Main;

// Starts the game on a runtime whose library is loaded and whose stage is set to the device:
// creates the shell `Main`, places it on the stage (which runs its stage set-up) and returns it.
// The caller then drives runtime.frame() and delivers taps, keys and notices.
std::shared_ptr<Main> startGame(platform::Runtime& runtime);

}  // namespace shell
