#pragma once
// The autoplay panel: the number of spins, a loss limit, a single-win limit and whether a
// double-or-nothing offer stops it, each a row of choices; Start and Close.
#include <functional>

#include "machine/autoplay.h"
#include "platform/display_object.h"
#include "platform/runtime.h"

namespace machine {

// The panel "autoplayPanel" with its choices wired, or null when the artwork lacks it. It takes
// every tap that falls on it.
platform::DisplayObject::Ptr buildAutoplayPanel(
    platform::Runtime& rt, const std::function<void(const AutoplayLimits&)>& start,
    const std::function<void()>& close);

}  // namespace machine
