// Measures the two-finger pinch for the orbit camera: how much the distance between the
// two touches grew since the previous frame, in pixels. The mouse wheel arrives as a
// pinch of two synthetic fingers, so it zooms the same way on the desktop.
#pragma once

#include "core/Component.h"

namespace bp {

class PinchZoom : public Component {
    BP_COMPONENT(PinchZoom)
  public:
    float touchWhell = 0.f;  // pixels; + when the fingers spread

    void Update() override;
};

}  // namespace bp
