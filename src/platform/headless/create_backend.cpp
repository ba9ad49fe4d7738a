/*
 * Makes the default device: headless, with its store in memory only.
 */
#include "platform/headless/headless_backend.h"

namespace platform {

std::unique_ptr<Backend> createBackend() {
  return std::make_unique<HeadlessBackend>(HeadlessBackend::Options{});
}

}  // namespace platform
