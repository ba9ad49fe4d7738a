#pragma once
#include <memory>
#include <string>

#include "platform/json.h"

namespace platform {
class Runtime;
}
namespace shell {
class Main;
}

namespace driver {

// The driver's commands, one line in, one JSON answer out. Shared by `slots-driver` (headless)
// and the web build, which offers them on `window` for browser tests.
//   tap PATH | advance MS | get PATH | state | profile | random V... | key back | deactivate |
//   activate | dialog LABEL | ad NOTICE | log | tapAt X Y
class Driver {
 public:
  Driver(platform::Runtime& rt, std::shared_ptr<shell::Main> main);
  std::string execute(const std::string& line);
  platform::Json run(const std::string& line);

 private:
  platform::Runtime& rt_;
  std::shared_ptr<shell::Main> main_;
};

}  // namespace driver
