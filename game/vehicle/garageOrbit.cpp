/*
 * Each late update turns a moving one-finger touch into yaw and pitch velocities, adds those to
 * the angles, and rebuilds the camera's local pose from the angles and the distance. The
 * velocities then fade, so the view coasts on after the finger lifts. Start sets the opening
 * values and OnDisable writes the last ones to the preferences.
 */
#include "game/vehicle/garageOrbit.h"

#include "core/GameObject.h"
#include "core/World.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/SteeringControl.h"
#include "game/vehicle/TutorialSteps.h"
#include "input/Input.h"
#include "prefs/PrefStore.h"

namespace bp {

// Just one turn is taken off before the limits apply: -370 becomes -10, which fits limits of -20
// and 80.
float garageOrbit::ClampAngle(float angle, float min, float max) {
    if (angle < -360.f) angle += 360.f;
    if (angle > 360.f) angle -= 360.f;
    return Clamp(angle, min, max);
}

void garageOrbit::Start() {
    rotationYAxis = 0.f;
    rotationXAxis = 20.f;
    tDistance = 10.f;
}

void garageOrbit::LateUpdate() {
    if (!enorbit || !target.get()) return;
    const float dt = world().time().deltaTime;
    const Input* in = world().service<Input>();
    const CarsController* cars = CarsController::instance.get();
    const bool blocked = cars && (cars->Right || cars->Left || cars->Accelerate);
    if (in && in->touchCount() == 1 && !blocked && !SteeringControl::wheelBeingHeld &&
        in->touch(0).phase == TouchPhase::Moved) {
        PrefStore* prefs = world().service<PrefStore>();
        if (TutorialSteps* tut = TutorialSteps::get();
            tut && prefs && prefs->getInt("AfterCamRotate", 0) != 1 && prefs->getInt("currentLevel", 0) == 4)
            tut->SpeedActionCall();
        const Vec2 d = in->touch(0).delta;
        velocityX += 0.025f * d.x;
        velocityY += 0.015f * d.y;
    }
    // The velocities are degrees per frame, added without the frame time; their decay below is
    // scaled by it.
    rotationYAxis += velocityX;
    rotationXAxis = ClampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);
    const Quat rotation = FromEuler(rotationXAxis, rotationYAxis, 0.f);
    const float pinch = touchZoom ? touchZoom->touchWhell : 0.f;
    tDistance = Clamp(tDistance - 0.05f * pinch, distanceMin, distanceMax);
    distance = Lerp(distance, tDistance, dt * 5.f);
    transform().localRotation = rotation;
    // Rotating the offset along with the camera keeps the pivot on the camera's local z axis at
    // the current distance.
    transform().localPosition = rotation * Vec3(0.f, 0.f, -distance);
    velocityX = Lerp(velocityX, 0.f, dt * smoothTime);
    velocityY = Lerp(velocityY, 0.f, dt * smoothTime);
}

void garageOrbit::OnDisable() {
    if (PrefStore* prefs = world().service<PrefStore>()) {
        prefs->setFloat("rotationYAxis", rotationYAxis);
        prefs->setFloat("rotationXAxis", rotationXAxis);
        prefs->setFloat("distance", tDistance);
    }
}

}  // namespace bp
