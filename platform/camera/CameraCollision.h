// Keeps a camera in clear view of what it follows. Put it on the camera object after the
// component that places the camera (the orbit camera, a follow rig): in LateUpdate it
// looks along the line from `focus` out to where the camera was put and at the lines
// from the camera to the subject's corners; when a drawn mesh (a wall, a building, a
// container stack, a sign) is in the way it draws the camera in towards the focus, at
// once, so scenery never stands between the camera and the subject, and lets it back
// out smoothly once the way is clear.
#pragma once

#include "camera/MeshRaycast.h"
#include "core/Component.h"
#include "core/GameObject.h"

namespace bp {

class CameraCollision : public Component {
    BP_COMPONENT(CameraCollision)
  public:
    Ref<GameObject> focus;    // the point the camera orbits and looks at
    Ref<GameObject> subject;  // kept in view, and never an obstacle itself
    Ref<GameObject> ignore;   // not an obstacle either (a marker hovering over the subject)
    // The subject's box in its own space (metres): the corners the camera must see.
    Vec3 subjectMin{-1.2f, 0.4f, -5.8f}, subjectMax{1.2f, 3.f, 5.8f};
    float margin = 0.5f;       // metres kept off a surface
    float minDistance = 2.5f;  // metres from the focus, however crowded
    float returnSpeed = 2.5f;  // per second: how fast the camera eases back out

    // Distance from the focus this frame, and whether something pulled it in.
    float distance() const { return distance_; }
    bool pulledIn() const { return pulledIn_; }

    void LateUpdate() override;
    void remapRefs(const CloneMap& map) override;

  private:
    MeshRayScene scene_;  // reused frame to frame
    float distance_ = -1.f;
    bool pulledIn_ = false;
};

}  // namespace bp
