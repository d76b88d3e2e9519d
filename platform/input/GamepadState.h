// A game controller as plain state: sticks and triggers normalised with dead zones
// applied, buttons held and their edges this frame. DriverPad is the driving view of it
// (pedals, steering, direction, pause) that game code may read next to keys and touches.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

#include "core/Math.h"

namespace bp {

// Face buttons by position (A bottom, B right, X left, Y top), as SDL names them.
enum class GamepadButton : uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};
constexpr std::size_t kGamepadButtonCount = static_cast<std::size_t>(GamepadButton::Count);

struct GamepadState {
    bool connected = false;
    Vec2 leftStick{0.f};  // each axis in [-1, 1], +x right, +y up, dead zone removed
    Vec2 rightStick{0.f};
    float leftTrigger = 0.f;  // [0, 1]
    float rightTrigger = 0.f;
    std::bitset<kGamepadButtonCount> held, pressed, released;

    bool button(GamepadButton b) const { return held.test(static_cast<std::size_t>(b)); }
    bool buttonDown(GamepadButton b) const { return pressed.test(static_cast<std::size_t>(b)); }
    bool buttonUp(GamepadButton b) const { return released.test(static_cast<std::size_t>(b)); }
};

// Raw-to-normalised conversions (the SDL backend and tests use them).
struct GamepadMapping {
    float stickDeadZone = 0.15f;    // fraction of travel ignored around the centre
    float triggerDeadZone = 0.05f;  // fraction of travel ignored at rest
    float pedalThreshold = 0.3f;    // trigger travel from which a pedal counts as held
    float steerThreshold = 0.35f;   // stick travel from which digital left/right count as held

    // Raw axis −32768..32767 to [-1, 1]; the dead zone is cut out and the rest rescaled
    // so the output still reaches ±1 and starts from 0 at the dead zone's edge.
    float stick(int raw) const;
    // Raw trigger 0..32767 to [0, 1], same rescaling.
    float trigger(int raw) const;
};

// What a controller means for driving.
struct DriverPad {
    bool accelerate = false;        // right trigger past the pedal threshold
    bool brake = false;             // left trigger past the pedal threshold
    float throttle = 0.f;           // right trigger, [0, 1]
    float brakeAmount = 0.f;        // left trigger, [0, 1]
    float steer = 0.f;              // [-1, 1], + is right: left stick x, or ±1 from the d-pad
    bool steerLeft = false;         // steer at or past −threshold: reads like the left arrow key
    bool steerRight = false;        // steer at or past +threshold
    bool directionPressed = false;  // Y or X went down this frame: flip forward/reverse
    bool pausePressed = false;      // Start went down this frame
};

DriverPad driverPadFrom(const GamepadState& pad, const GamepadMapping& mapping = {});

}  // namespace bp
