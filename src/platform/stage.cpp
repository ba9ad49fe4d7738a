/*
 * Fits a design area to the device less its insets. One scale and one matrix from design units to
 * device pixels carry it all: touches and the visible area go through that matrix inverted.
 */
#include "platform/stage.h"

#include <algorithm>

namespace platform {

Stage::Stage() : root(DisplayObject::create(Kind::Container, "stage")) {}

Rect Stage::safeArea() const {
  // Insets larger than the device leave it no area, never a negative one.
  const double w = std::max(0.0, deviceW_ - insets_.left - insets_.right);
  const double h = std::max(0.0, deviceH_ - insets_.top - insets_.bottom);
  return {insets_.left, insets_.top, w, h};
}

double Stage::stageWidth() const {
  return scaleMode == ScaleMode::NoScale ? safeArea().w : designW_;
}
double Stage::stageHeight() const {
  return scaleMode == ScaleMode::NoScale ? safeArea().h : designH_;
}

double Stage::scale() const {
  if (scaleMode == ScaleMode::NoScale) return 1;
  const Rect safe = safeArea();
  return std::min(safe.w / designW_, safe.h / designH_);
}

Matrix Stage::designToDevice() const {
  if (scaleMode == ScaleMode::NoScale) return {1, 0, 0, 1, 0, 0};
  const Rect safe = safeArea();
  double s = scale();
  // Half the width left over goes on each side. A 1080 by 1920 device without insets and a 960 by
  // 1708 design give s = min(1.125, 1.1241), so tx is about 0.4.
  double tx = safe.x + (safe.w - designW_ * s) / 2;
  double ty = safe.y + (alignTop ? 0 : (safe.h - designH_ * s) / 2);
  return {s, 0, 0, s, tx, ty};
}

Point Stage::deviceToDesign(Point p) const { return designToDevice().inverted().apply(p); }

Rect Stage::visibleArea() const {
  Matrix inv = designToDevice().inverted();
  return inv.applyRect({0, 0, static_cast<double>(deviceW_), static_cast<double>(deviceH_)});
}

}  // namespace platform
