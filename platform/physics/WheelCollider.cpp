/*
 * Ties a wheel component to the physics world and answers pose queries. Enabling registers the
 * wheel and disabling withdraws it and clears its link to the body's entry. That entry leads to
 * the body and its other wheels.
 */
#include "physics/WheelCollider.h"

#include "core/GameObject.h"
#include "core/World.h"
#include "physics/BulletEntry.h"

namespace bp {

// Copies inputs and settings only; entry, ground contact and pose keep their defaults, so the copy
// starts unattached.
WheelCollider::WheelCollider(const WheelCollider& other)
    : Component(other),
      motorTorque(other.motorTorque),
      brakeTorque(other.brakeTorque),
      steerAngle(other.steerAngle),
      desc_(other.desc_),
      substepThreshold_(other.substepThreshold_),
      substepsBelow_(other.substepsBelow_),
      substepsAbove_(other.substepsAbove_) {}

WheelCollider::~WheelCollider() = default;

void WheelCollider::OnEnable() {
    if (PhysicsWorld* pw = world().service<PhysicsWorld>()) pw->add(*this);
}

void WheelCollider::OnDisable() {
    if (PhysicsWorld* pw = world().service<PhysicsWorld>()) pw->remove(*this);
    entry_ = nullptr;
    grounded_ = false;
}

void WheelCollider::configureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
    substepThreshold_ = speedThreshold;
    // At least one iteration is kept on either side of the threshold: 0 becomes 1, 12 stays 12.
    substepsBelow_ = std::max(1, stepsBelow);
    substepsAbove_ = std::max(1, stepsAbove);
    if (entry_)
        for (auto& s : entry_->wheels) {
            s.wheel->substepThreshold_ = substepThreshold_;
            s.wheel->substepsBelow_ = substepsBelow_;
            s.wheel->substepsAbove_ = substepsAbove_;
        }
}

RigidBody* WheelCollider::attachedRigidbody() const {
    return entry_ ? entry_->body : nullptr;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
    if (poseValid_) {
        position = centre_;
        rotation = rotation_;
        return;
    }
    // Not simulated yet: hanging at full extension below the suspension top.
    const Transform& t = transform();
    // An upright wheel whose suspension top is at height 1 with 0.3 travel hangs at 0.7. Steering
    // is applied, spin is not.
    position = t.position() - t.up() * desc_.suspensionDistance;
    rotation = t.rotation() * AngleAxis(steerAngle, Vec3(0, 1, 0));
}

}  // namespace bp
