// Pointer hooks a component can implement to hear the presses routed to its object:
//   class SteeringControl : public bp::Component, public bp::PointerHandler { ... };
// The event system sends each pointer to the topmost raycast-target graphic under it,
// then to the nearest object at or above that graphic with an enabled PointerHandler;
// that object keeps the pointer until it lifts (up is delivered there even when the
// pointer has left it; click only when it lifts over the same object).
#pragma once

#include "core/Handle.h"
#include "core/Math.h"

namespace bp {

class GameObject;

struct PointerEventData {
    int pointerId = 0;             // 0 is the primary pointer
    Vec2 position{0.f};            // pixels, origin bottom-left
    Vec2 delta{0.f};               // pixels since the previous event of this pointer
    Vec2 pressPosition{0.f};       // where it went down
    bool dragging = false;         // moved past the drag threshold since the press
    Ref<GameObject> pointerPress;  // the object that took the press
    Ref<GameObject> hovered;       // topmost raycast target under the pointer now (may be empty)
};

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    // False to receive drags from the first pixel of movement (sliders), not only past
    // the event system's drag threshold.
    virtual bool useDragThreshold() const { return true; }
};

}  // namespace bp
