/*
 * Hands out the next draw; a queued value leaves the generator's state unadvanced.
 */
#include "platform/random.h"

namespace platform {

double Random::next() {
  if (!scripted_.empty()) {
    double v = scripted_.front();
    scripted_.pop_front();
    return v;
  }
  if (!dealt_.empty()) {
    double v = dealt_.front();
    dealt_.pop_front();
    return v;
  }
  // At most (2^53 - 1) / 2^53, so never 1.
  return static_cast<double>(gen_() >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace platform
