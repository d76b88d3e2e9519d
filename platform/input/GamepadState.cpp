// Normalising raw controller values and reading them as driving controls.
#include "input/GamepadState.h"

#include <algorithm>
#include <cmath>

namespace bp {

namespace {
float cutDeadZone(float v, float dz) {
    float a = std::fabs(v);
    if (a <= dz) return 0.f;
    float out = std::min(1.f, (a - dz) / (1.f - dz));
    return v < 0 ? -out : out;
}
}  // namespace

float GamepadMapping::stick(int raw) const {
    // SDL's range is asymmetric (−32768..32767); divide each side by its own extent so
    // both ends reach exactly ±1.
    float v = raw < 0 ? raw / 32768.f : raw / 32767.f;
    return cutDeadZone(std::clamp(v, -1.f, 1.f), stickDeadZone);
}

float GamepadMapping::trigger(int raw) const {
    return cutDeadZone(std::clamp(raw / 32767.f, 0.f, 1.f), triggerDeadZone);
}

DriverPad driverPadFrom(const GamepadState& pad, const GamepadMapping& m) {
    DriverPad d;
    if (!pad.connected) return d;
    d.throttle = pad.rightTrigger;
    d.brakeAmount = pad.leftTrigger;
    d.accelerate = pad.rightTrigger >= m.pedalThreshold;
    d.brake = pad.leftTrigger >= m.pedalThreshold;
    bool dl = pad.button(GamepadButton::DpadLeft), dr = pad.button(GamepadButton::DpadRight);
    // The d-pad wins over the stick, left over right, as with the steering buttons.
    if (dl)
        d.steer = -1.f;
    else if (dr)
        d.steer = 1.f;
    else
        d.steer = std::clamp(pad.leftStick.x, -1.f, 1.f);
    d.steerLeft = d.steer <= -m.steerThreshold;
    d.steerRight = !d.steerLeft && d.steer >= m.steerThreshold;
    d.directionPressed = pad.buttonDown(GamepadButton::Y) || pad.buttonDown(GamepadButton::X);
    d.pausePressed = pad.buttonDown(GamepadButton::Start);
    return d;
}

}  // namespace bp
