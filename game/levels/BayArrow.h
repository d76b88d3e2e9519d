// The guide to the bay: an arrow hovering over the bus that points to the parking bay
// while the bay is out of the camera's sight (off screen, or behind the camera), and
// shrinks away once the bay shows. The bay is the level in play's ("Finish/Bay").
#pragma once

#include "core/Component.h"
#include "core/GameObject.h"

namespace bp {
class Camera;
}

namespace levels {

// The parking bay of the level in play ("Finish/Bay", else the finish volume); null when
// no level is loaded.
bp::GameObject* bayInPlay();

class BayArrow : public bp::Component {
    BP_COMPONENT(BayArrow)
  public:
    bp::Ref<bp::GameObject> bus;
    bp::Ref<bp::Camera> camera;
    float height = 4.6f;         // metres over the bus's origin
    float showSpeed = 6.f;       // per second, how fast it grows and shrinks
    float screenMargin = 0.06f;  // of the screen on each side: a bay at the very edge counts as out of sight

    // Whether the bay is in sight this frame, and the arrow's size (0 hidden .. 1).
    bool bayInSight() const { return inSight_; }
    float shown() const { return shown_; }

    void LateUpdate() override;
    void remapRefs(const bp::CloneMap& map) override;

  private:
    bool inSight_ = true;
    float shown_ = 0.f;
    float bob_ = 0.f;
};

}  // namespace levels
