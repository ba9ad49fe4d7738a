#pragma once
#include <string>

namespace platform {

// Misuse at run time: the message says what went wrong and what to do instead; the game goes on.
void logWarning(const std::string& message);

// Bad data that leaves nothing sensible to do (a class the game needs is missing): reports the
// message and throws where exceptions exist, else aborts.
[[noreturn]] void fatal(const std::string& message);

}  // namespace platform
