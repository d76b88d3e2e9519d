#include "game/levels/BarrierArm.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/World.h"
#include "physics/Collider.h"

namespace levels {

void BarrierArm::Start() {
    // The parameters may have been set before the arm woke up.
    if (auto* anim = gameObject().getComponent<bp::Animator>()) {
        if (anim->GetBool("IsOpen") && !anim->GetBool("IsClose")) target_ = openAngle;
    }
    apply();
}

void BarrierArm::OnAnimatorBool(bp::Animator& animator, std::string_view name, bool value) {
    bool open = animator.GetBool("IsOpen"), close = animator.GetBool("IsClose");
    if (name == "IsOpen" && value)
        target_ = openAngle;
    else if (name == "IsClose" && value)
        target_ = 0.f;
    else if (open && !close)
        target_ = openAngle;
    else if (close && !open)
        target_ = 0.f;
}

void BarrierArm::FixedUpdate() {
    if (angle_ == target_) return;
    float rate = openAngle / std::max(0.01f, openSeconds);
    float stepDeg = rate * world().time().deltaTime;
    angle_ = target_ > angle_ ? std::min(target_, angle_ + stepDeg) : std::max(target_, angle_ - stepDeg);
    apply();
}

void BarrierArm::apply() {
    // The arm lies along the hinge's +X; raising it turns +X towards +Y about +Z.
    transform().localRotation = bp::AngleAxis(angle_, bp::Vec3(0, 0, 1));
    for (auto* c : gameObject().getComponents<bp::Collider>()) c->refreshPose();
}

}  // namespace levels
