/*
 * Warnings go to standard error and return; a fatal message leaves as an exception, or by abort
 * where exceptions are disabled.
 */
#include "platform/log.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace platform {

void logWarning(const std::string& message) {
  std::fprintf(stderr, "warning: %s\n", message.c_str());
}

void fatal(const std::string& message) {
#if defined(__cpp_exceptions)
  throw std::runtime_error(message);
#else
  std::fprintf(stderr, "fatal: %s\n", message.c_str());
  std::abort();
#endif
}

}  // namespace platform
