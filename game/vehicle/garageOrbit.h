// The orbit camera of a level: a one-finger swipe (a mouse drag on the desktop) swings
// the view around its parent with momentum, and the pinch (the mouse wheel) moves it
// nearer or farther, smoothed. Put it on the camera object; its parent is the pivot the
// follow rig carries behind the bus. The level controller switches it off while paused,
// in the settings and after a crash; switched off it keeps its pose and stores it.
#pragma once

#include "core/Component.h"
#include "core/Transform.h"
#include "core/World.h"
#include "game/vehicle/PinchZoom.h"

namespace bp {

class garageOrbit : public Component {
    BP_COMPONENT(garageOrbit)
  public:
    Ref<GameObject> target;  // must be set for the orbit to run; its position is unused
    float distance = 10.f;   // current distance from the pivot
    float yMinLimit = -20.f;
    float yMaxLimit = 80.f;
    float distanceMin = 0.5f;
    float distanceMax = 15.f;
    float smoothTime = 2.f;  // decay rate of the swipe velocities, per second
    Ref<PinchZoom> touchZoom;
    bool enorbit = true;

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void remapRefs(const CloneMap& map) override {
        map.apply(target);
        map.apply(touchZoom);
    }

    static float ClampAngle(float angle, float min, float max);

    float yaw() const { return rotationYAxis; }
    float pitch() const { return rotationXAxis; }
    float targetDistance() const { return tDistance; }
    float yawVelocity() const { return velocityX; }

  private:
    float rotationYAxis = 0.f;
    float rotationXAxis = 0.f;
    float velocityX = 0.f;
    float velocityY = 0.f;
    float tDistance = 15.f;
};

}  // namespace bp
