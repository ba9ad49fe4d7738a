#pragma once
#include "platform/display_object.h"

namespace platform {

enum class ScaleMode { NoScale, ShowAll };

// The stage: the root of the display tree, fitted to the device. Under NoScale one design unit is
// one device pixel and the stage measures the device's safe area; under ShowAll the whole design
// area (960 units wide) is shown inside the safe area, proportions kept, aligned to its top and
// centred across. The safe area is the device less its insets (a notch, a home indicator): the
// backdrops reach beyond it to the screen's edges, the controls stay inside it.
class Stage {
 public:
  Stage();
  DisplayObject::Ptr root;

  struct Insets {
    double left = 0, top = 0, right = 0, bottom = 0;  // device pixels
  };

  void setDevice(int widthPx, int heightPx) {
    deviceW_ = widthPx;
    deviceH_ = heightPx;
  }
  void setSafeInsets(Insets insets) { insets_ = insets; }
  const Insets& safeInsets() const { return insets_; }
  // The device less its insets, in device pixels.
  Rect safeArea() const;
  int deviceWidth() const { return deviceW_; }
  int deviceHeight() const { return deviceH_; }
  void setDesignSize(double w, double h) {
    designW_ = w;
    designH_ = h;
  }
  double designWidth() const { return designW_; }
  double designHeight() const { return designH_; }

  ScaleMode scaleMode = ScaleMode::NoScale;
  bool alignTop = true;
  bool fullScreen = false;

  double stageWidth() const;
  double stageHeight() const;
  double scale() const;  // device pixels per design unit
  Matrix designToDevice() const;
  Point deviceToDesign(Point devicePx) const;
  // The design area seen on the device, in design units (taller phones see more below).
  Rect visibleArea() const;

 private:
  int deviceW_ = 1080, deviceH_ = 1920;
  Insets insets_;
  double designW_ = 960, designH_ = 1708;
};

}  // namespace platform
