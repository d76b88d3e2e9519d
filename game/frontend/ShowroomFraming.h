// Frames the menu's showroom for the screen's shape: beside the menu buttons on a wide
// screen, above them on an upright one (from farther back, since an upright picture is
// narrow), so the bus on display is never cut by the screen's edge.
#pragma once

#include "core/Component.h"
#include "core/Math.h"

namespace frontend {

class ShowroomFraming : public bp::Component {
    BP_COMPONENT(ShowroomFraming)
  public:
    struct View {
        bp::Vec3 position{0.f};
        bp::Vec3 lookAt{0.f};
        float fieldOfView = 40.f;  // vertical, degrees
    };
    View landscape, portrait;

    void Start() override { frame(); }
    void LateUpdate() override { frame(); }

  private:
    void frame();
};

}  // namespace frontend
