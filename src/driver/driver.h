#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/json.h"

namespace platform {
class Runtime;
}
namespace shell {
class Main;
}

namespace driver {

// The driver's commands, one line in, one JSON answer out. Shared by `slots-driver` (headless)
// and the web build, which offers them on `window` for browser tests. The commands are the table
// in driver.cpp; commandUsage() lists them. A command that cannot be done (a bad or missing
// argument, an unknown name) is answered {"ok":false,"error":...} and changes nothing.
class Driver {
 public:
  Driver(platform::Runtime& rt, std::shared_ptr<shell::Main> main);
  std::string execute(const std::string& line);
  platform::Json run(const std::string& line);

 private:
  platform::Runtime& rt_;
  std::shared_ptr<shell::Main> main_;
  std::vector<std::string> words_;  // the last command's words, their room kept for the next
};

// One line per command: its arguments and what it does.
std::string commandUsage();

}  // namespace driver
