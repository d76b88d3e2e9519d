/*
 * Zoom input for the camera, taken from two touches only: any other touch count zeroes it.
 */
#include "game/vehicle/PinchZoom.h"

#include "core/World.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/SteeringControl.h"
#include "input/Input.h"

namespace bp {

void PinchZoom::Update() {
    const Input* in = world().service<Input>();
    if (!in || in->touchCount() != 2) {
        touchWhell = 0.f;
        return;
    }
    const CarsController* cars = CarsController::instance.get();
    if (SteeringControl::wheelBeingHeld || (cars && cars->Accelerate)) return;
    const Touch& a = in->touch(0);
    const Touch& b = in->touch(1);
    // Position minus delta is where a finger was last frame: fingers now 100 pixels apart that
    // were 80 apart give +20.
    touchWhell =
        glm::length(a.position - b.position) - glm::length((a.position - a.delta) - (b.position - b.delta));
}

}  // namespace bp
