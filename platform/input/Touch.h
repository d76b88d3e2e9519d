// One contact on the screen as game code sees it in a frame: a finger, the mouse acting
// as a finger, an automation touch, or one of the two synthetic fingers of a wheel pinch.
#pragma once

#include "core/Math.h"

namespace bp {

enum class TouchPhase : uint8_t {
    Began,       // first frame of the contact
    Moved,       // position changed since the previous frame
    Stationary,  // held without moving
    Ended,       // lifted; reported for exactly one frame, then the touch is gone
    Canceled,    // lost without a lift (window lost focus, device went away)
};

struct Touch {
    // Small and reused: the first contact gets 0 (the primary pointer), the next the
    // smallest id not in use. Synthetic pinch fingers use kPinchTouchIdA/B.
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.f};       // pixels, origin bottom-left, y up
    Vec2 delta{0.f};          // pixels moved since the previous frame; zero when Began
    Vec2 startPosition{0.f};  // where the contact began
    bool synthetic = false;   // made up from the mouse wheel; the UI ignores these
};

inline constexpr int kPinchTouchIdA = 1000;
inline constexpr int kPinchTouchIdB = 1001;

}  // namespace bp
