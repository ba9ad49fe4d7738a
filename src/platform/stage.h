#pragma once
#include "platform/display_object.h"

namespace platform {

enum class ScaleMode { NoScale, ShowAll };

// The stage: the root of the display tree, fitted to the device. Under NoScale one design unit is
// one device pixel and the stage measures the device; under ShowAll the whole design area
// (960 units wide) is shown, proportions kept, aligned to the top and centred across.
class Stage {
 public:
  Stage();
  DisplayObject::Ptr root;

  void setDevice(int widthPx, int heightPx) { deviceW_ = widthPx; deviceH_ = heightPx; }
  int deviceWidth() const { return deviceW_; }
  int deviceHeight() const { return deviceH_; }
  void setDesignSize(double w, double h) { designW_ = w; designH_ = h; }
  double designWidth() const { return designW_; }
  double designHeight() const { return designH_; }

  ScaleMode scaleMode = ScaleMode::NoScale;
  bool alignTop = true;
  bool fullScreen = false;

  double stageWidth() const;
  double stageHeight() const;
  double scale() const;                 // device pixels per design unit
  Matrix designToDevice() const;
  Point deviceToDesign(Point devicePx) const;
  // The design area seen on the device, in design units (taller phones see more below).
  Rect visibleArea() const;

 private:
  int deviceW_ = 1080, deviceH_ = 1920;
  double designW_ = 960, designH_ = 1708;
};

}  // namespace platform
