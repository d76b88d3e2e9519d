// The follow-camera rig: put it on the camera object. It keeps a pivot that follows the
// target's position, turns the pivot's yaw towards the target's heading at `turnSpeed`,
// and places the camera `distance` behind and `height` above the pivot, looking at the
// pivot plus `lookAtOffset` (in the pivot's heading frame). Runs in LateUpdate with the
// frame's scaled delta, so it holds still while the game is paused and is deterministic
// at a fixed frame delta. A new target is turned to smoothly; snap() jumps.
#pragma once

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"

namespace bp {

class FollowCamera : public Component {
    BP_COMPONENT(FollowCamera)
  public:
    Ref<GameObject> target;
    // Fraction of the remaining heading error closed per second (exponentially): 0 never
    // turns, 1 closes ~63% per second. The game uses 0.25 normally and 1.0 briefly.
    float turnSpeed = 1.f;
    float distance = 12.f;              // metres behind the pivot
    float height = 5.f;                 // metres above the pivot
    Vec3 lookAtOffset{0.f, 1.5f, 0.f};  // metres, x right / y up / z ahead in the heading frame
    float followSpeed = 8.f;            // per second: how fast the pivot closes on the target's position

    // Jumps to the resting pose behind the current target.
    void snap();
    float yaw() const { return yaw_; }  // degrees, the rig's heading
    Vec3 pivot() const { return pivot_; }

    void LateUpdate() override;
    void remapRefs(const CloneMap& map) override;

    // Heading of `t` in degrees (0 along +Z, positive towards +X); `fallback` when it
    // points straight up or down.
    static float headingOf(const Transform& t, float fallback);

  private:
    void place();
    bool placed_ = false;
    float yaw_ = 0.f;
    Vec3 pivot_{0.f};
};

}  // namespace bp
