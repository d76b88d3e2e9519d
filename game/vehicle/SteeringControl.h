// The on-screen steering wheel: it turns under the finger that holds it (the change of
// the pointer's angle around the wheel's centre), stops at its limit, springs back to
// centre when let go, and publishes its angle for the bus. Put it on the wheel graphic:
// the event system routes the pointer to it directly.
#pragma once

#include "core/Component.h"
#include "core/Math.h"
#include "core/RunState.h"
#include "core/World.h"
#include "ui/Graphic.h"
#include "ui/PointerHandler.h"
#include "ui/RectTransform.h"

namespace bp {

class SteeringControl : public Component, public PointerHandler {
    BP_COMPONENT(SteeringControl)
    BP_OPS(SteeringControl, BP_OP(SteeringControl, UpdateRect))

  public:
    Ref<Graphic> steeringWheelGraphic;
    float maximumSteeringAngle = 200.f;  // degrees either way; set at start
    float returnToCenterSpeed = 400.f;   // degrees per second; set at start

    // Degrees, + clockwise as seen on screen; kept across levels.
    static inline float wheelAngle = 0.f;
    // A pointer holds the wheel.
    static inline bool wheelBeingHeld = false;
    static inline const bp::RunStateReset resetRunWheel{[] {
        wheelAngle = 0.f;
        wheelBeingHeld = false;
    }};

    void Start() override;
    void Update() override;
    void remapRefs(const CloneMap& map) override { map.apply(steeringWheelGraphic); }

    // The wheel's centre in screen pixels, from the graphic's corners.
    void UpdateRect();
    void PressEvent(const PointerEventData& e);
    void DragEvent(const PointerEventData& e);
    void ReleaseEvent(const PointerEventData& e);

    void OnPointerDown(const PointerEventData& e) override { PressEvent(e); }
    void OnDrag(const PointerEventData& e) override { DragEvent(e); }
    void OnPointerUp(const PointerEventData& e) override { ReleaseEvent(e); }
    bool useDragThreshold() const override { return false; }

    Vec2 centerPoint() const { return centerPoint_; }
    // Unsigned angle in degrees (0..180) between straight up and `offset`.
    static float AngleFromUp(Vec2 offset);

  private:
    Ref<RectTransform> rectT;
    Vec2 centerPoint_{0.f};
    float wheelPrevAngle = 0.f;
};

}  // namespace bp
