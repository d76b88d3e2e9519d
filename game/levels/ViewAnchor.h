// Keeps an object (a child of the camera's object) at a fixed place of the picture: a
// fraction of the view across and up, at a distance in front of the camera. So the
// completion's confetti starts from the picture's corners whatever the screen's shape,
// a phone held upright as much as a wide monitor.
#pragma once

#include "core/Component.h"
#include "core/Handle.h"
#include "core/Math.h"

namespace bp {
class Camera;
}

namespace levels {

class ViewAnchor : public bp::Component {
    BP_COMPONENT(ViewAnchor)
  public:
    bp::Ref<bp::Camera> camera;  // the object's parent carries it
    bp::Vec2 viewport{0.5f};     // 0..1 across (left to right) and up (bottom to top)
    float distance = 8.f;        // metres in front of the camera

    void OnEnable() override { place(); }
    void LateUpdate() override { place(); }
    // The local position for a drawable of `screen` pixels.
    bp::Vec3 localPositionFor(bp::Vec2 screen) const;

  private:
    void place();
};

}  // namespace levels
