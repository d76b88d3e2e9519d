// What the driver is doing, as plain data: pedals, steering buttons, direction, the
// control type and the on-screen wheel. Buttons, keys, scripts and the autopilot all
// fill this record; the bus reads it every physics step and never knows who drove.
#pragma once

namespace bp {

struct ControlState {
    bool Accelerate = false;
    bool Brake = false;
    bool Left = false;
    bool Right = false;
    int Direction = 1;        // +1 forward, -1 reverse
    int AssignedControl = 0;  // 0 buttons, 1 steering wheel, anything else tilt
    float wheelAngle = 0.f;   // on-screen steering wheel, degrees, + clockwise
    bool wheelBeingHeld = false;
    float tilt = 0.f;  // device tilt, the x component of the acceleration in g (tilt mode)
};

}  // namespace bp
