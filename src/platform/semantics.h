#pragma once
#include <string>
#include <vector>

#include "platform/display_object.h"
#include "platform/json.h"
#include "platform/stage.h"

namespace platform {

// One control of the screen as assistive technology sees it.
struct SemanticControl {
  std::string name;  // as a person says it
  std::string path;  // dotted names from the screens' root
  Rect area;         // where a finger takes it, stage units
  bool enabled = true;
};

// The controls a player can reach now, in reading order (top to bottom, left to right): the named
// elements that are shown and not covered by a page above them. A control shown but not taking taps
// now (the spin button during a spin, a locked machine) is listed as not enabled.
std::vector<SemanticControl> semanticsOf(DisplayObject* stageRoot, const DisplayObject* pathsFrom);

// The same controls as the page's accessible buttons and the driver's `semantics` read them: a
// list of {name, path, enabled, design, device}, the touch area in stage units and in device
// pixels.
Json semanticsJson(const Stage& stage, const DisplayObject* pathsFrom);

// The tables shown now (elements with a spokenTable, shown on their whole path), in tree order:
// a list of {path, caption, columns, rows, notes}.
Json spokenTablesJson(const Stage& stage, const DisplayObject* pathsFrom);

// {x, y, w, h}.
Json rectJson(const Rect& r);

}  // namespace platform
