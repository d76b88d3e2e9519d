/*
 * Orbits the object around a pivot copied once at start, so a target that moves later does not
 * shift the orbit.
 */
#include "game/vehicle/RotateAround.h"

#include "core/World.h"

namespace bp {

void RotateAround::Start() {
    if (!isloop) Invoke("StopAnimation", timer);
    if (GameObject* t = target.get()) pos = t->transform().position();
}

void RotateAround::Update() {
    if (isAnimate) return;
    transform().rotateAround(pos, Vec3(0.f, 1.f, 0.f), float(speed) * world().time().deltaTime);
}

}  // namespace bp
