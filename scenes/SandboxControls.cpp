/*
 * Folds the on-screen held flags and the gamepad into the bus's control state once a frame, and
 * does nothing while the bus reference is empty.
 */
#include "scenes/SandboxControls.h"

#include "core/GameObject.h"
#include "core/World.h"
#include "input/Input.h"

namespace bp {

void SandboxControls::ToggleDirection() {
    // Any value but -1, 0 included, becomes -1; -1 becomes 1.
    if (VehicelController* vc = bus.get()) vc->controls.Direction = vc->controls.Direction == -1 ? 1 : -1;
}

void SandboxControls::Update() {
    VehicelController* vc = bus.get();
    if (!vc) return;
    DriverPad pad;
    if (const Input* in = world().service<Input>()) pad = in->driverPad();
    if (pad.directionPressed) ToggleDirection();
    ControlState& c = vc->controls;
    c.Accelerate = accelerate_ || pad.accelerate;
    c.Brake = brake_ || pad.brake;
    c.Left = left_ || pad.steerLeft;
    c.Right = right_ || pad.steerRight;
}

}  // namespace bp
