// The driver's commands in the page, for the browser tests and the benchmark (window.slots.command
// in host.js's test interface). Only the test build links this file and the driver: the page
// that players load can neither force an outcome nor read the game's inner state.
#include <emscripten.h>

#include <memory>
#include <string>

#include "driver/driver.h"
#include "web_game.h"

extern "C" {

// One driver command; the answer is JSON text, valid until the next command.
EMSCRIPTEN_KEEPALIVE const char* slots_command(const char* line) {
  static std::unique_ptr<driver::Driver> driver;
  static std::string answer;
  if (!webRuntime()) return "{\"ok\":false,\"error\":\"the game has not started\"}";
  if (!driver) driver = std::make_unique<driver::Driver>(*webRuntime(), webMain());
  answer = driver->execute(line);
  return answer.c_str();
}

}  // extern "C"
