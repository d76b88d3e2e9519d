// The follow-camera rig: a pivot chasing the target, a yaw chasing its heading.
#include "camera/FollowCamera.h"

#include <cmath>

#include "core/World.h"

namespace bp {

// A forward of (1, 0, 0) gives atan2(1, 0), which is 90 degrees.
float FollowCamera::headingOf(const Transform& t, float fallback) {
    Vec3 f = t.forward();
    if (f.x * f.x + f.z * f.z < 1e-8f) return fallback;
    return std::atan2(f.x, f.z) * kRad2Deg;
}

void FollowCamera::place() {
    Quat heading = AngleAxis(yaw_, Vec3(0.f, 1.f, 0.f));
    Vec3 eye = pivot_ + heading * Vec3(0.f, height, -distance);
    Vec3 look = pivot_ + heading * lookAtOffset;
    Transform& t = transform();
    t.setPosition(eye);
    // When the look point falls on the eye there is no direction to face, so the old rotation
    // stays.
    if (glm::length(look - eye) > 1e-5f) t.setRotation(LookRotation(look - eye));
}

void FollowCamera::snap() {
    GameObject* t = target.get();
    if (!t) return;
    pivot_ = t->transform().position();
    // Passing the current yaw as fallback keeps it when the target points straight up or down.
    yaw_ = headingOf(t->transform(), yaw_);
    placed_ = true;
    place();
}

void FollowCamera::LateUpdate() {
    GameObject* t = target.get();
    if (!t) return;
    // The first update with a target jumps into place instead of gliding in from the origin.
    if (!placed_) {
        snap();
        return;
    }
    float dt = world().time().deltaTime;
    if (dt <= 0.f) return;
    // Exponential approach: the same path at any frame rate, and never overshooting.
    float turn = 1.f - std::exp(-std::max(0.f, turnSpeed) * dt);
    float follow = 1.f - std::exp(-std::max(0.f, followSpeed) * dt);
    // At turnSpeed 1 and a delta of 0.1 s, turn is about 0.095, so a 90 degree error moves the yaw
    // about 8.6 degrees.
    yaw_ += DeltaAngle(yaw_, headingOf(t->transform(), yaw_)) * turn;
    // Keeps the yaw within a single turn: 183 becomes -177.
    if (yaw_ > 180.f) yaw_ -= 360.f;
    if (yaw_ <= -180.f) yaw_ += 360.f;
    pivot_ += (t->transform().position() - pivot_) * follow;
    place();
}

void FollowCamera::remapRefs(const CloneMap& map) {
    map.apply(target);
}

}  // namespace bp
