#pragma once
#include <memory>

namespace platform {
class Runtime;
}
namespace shell {
class Main;
}

// The game the page's entry points run (web_main.cpp), for the test build's driver commands
// (web_commands.cpp); null until the page has started it.
platform::Runtime* webRuntime();
std::shared_ptr<shell::Main> webMain();
