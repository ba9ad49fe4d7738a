#include "platform/stage.h"

#include <algorithm>

namespace platform {

Stage::Stage() : root(DisplayObject::create(Kind::Container, "stage")) {}

double Stage::stageWidth() const { return scaleMode == ScaleMode::NoScale ? deviceW_ : designW_; }
double Stage::stageHeight() const { return scaleMode == ScaleMode::NoScale ? deviceH_ : designH_; }

double Stage::scale() const {
  if (scaleMode == ScaleMode::NoScale) return 1;
  return std::min(deviceW_ / designW_, deviceH_ / designH_);
}

Matrix Stage::designToDevice() const {
  double s = scale();
  double tx = scaleMode == ScaleMode::NoScale ? 0 : (deviceW_ - designW_ * s) / 2;
  double ty = (scaleMode == ScaleMode::NoScale || alignTop) ? 0 : (deviceH_ - designH_ * s) / 2;
  return {s, 0, 0, s, tx, ty};
}

Point Stage::deviceToDesign(Point p) const { return designToDevice().inverted().apply(p); }

Rect Stage::visibleArea() const {
  Matrix inv = designToDevice().inverted();
  return inv.applyRect({0, 0, static_cast<double>(deviceW_), static_cast<double>(deviceH_)});
}

}  // namespace platform
