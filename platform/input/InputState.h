// Everything the input layer knows about one frame, as plain data. Backends add their
// part to it at the start of the frame; game code reads it through bp::Input.
#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "core/Math.h"
#include "input/GamepadState.h"
#include "input/Key.h"
#include "input/Touch.h"

namespace bp {

// Where the acceleration vector came from; a higher value wins when several report.
enum class TiltSource : uint8_t { None, GamepadStick, Sensor, Scripted };

struct InputState {
    std::bitset<kKeyCount> keysHeld, keysPressed, keysReleased;

    // Live touches in the order they began (per backend); Ended/Canceled ones for one frame.
    std::vector<Touch> touches;

    Vec2 mousePosition{0.f};  // pixels, origin bottom-left; last known
    float wheel = 0.f;        // wheel notches this frame, + away from the user
    // Change of the distance between two fingers this frame, in pixels, + when they
    // spread: from two real touches, else from the wheel's synthetic pinch.
    float pinchDelta = 0.f;

    Vec3 acceleration{0.f};  // device acceleration in g, screen axes (x right, y up, z out)
    TiltSource tiltSource = TiltSource::None;

    GamepadState gamepad;
    // Text the player typed this frame, UTF-8, in order (text fields read it).
    std::string text;
    int vibrateCount = 0;  // vibrate() calls since the start
};

}  // namespace bp
