// A physics wheel on a rigid body: a ray-cast suspension with tyre friction. The
// wheel's object is a child of the body; its position is the top of the suspension,
// and the wheel centre hangs up to `suspensionDistance` below it along the body's
// down axis. Torques act through the radius: motor torque T pushes with T / radius
// newtons along the wheel's heading; brake torque B resists rolling with up to
// B / radius newtons and holds the wheel still when that is enough. Both are capped by
// the tyre friction (friction coefficient × load). Sideways the tyre resists slip
// like a real one, in proportion to the slip angle, up to the same friction.
#pragma once

#include "core/Component.h"
#include "physics/PhysicsTypes.h"

namespace bp {

class RigidBody;

struct WheelColliderDesc {
    float radius = 0.5f;              // metres
    float suspensionDistance = 0.3f;  // metres of travel
    JointSpring suspensionSpring;
    float forwardFriction = 1.f;       // friction coefficient along the heading
    float sidewaysFriction = 1.f;      // friction coefficient across it
    float rollingResistance = 0.015f;  // rolling resistance force / load
    // Sideways force per radian of slip angle, N/rad. Sideways grip is this soft (so
    // wheels that disagree, like parallel-steered front wheels, share the scrub) and
    // near rigid at a standstill, where the slip angle of a small slip is large.
    float corneringStiffness = 120000.f;
};

class WheelCollider : public Component {
    BP_COMPONENT(WheelCollider)

  public:
    WheelCollider() = default;
    explicit WheelCollider(const WheelColliderDesc& d) : desc_(d) {}
    WheelCollider(const WheelCollider& other);
    ~WheelCollider() override;

    float motorTorque = 0.f;  // N·m, + drives along the heading
    float brakeTorque = 0.f;  // N·m, >= 0
    float steerAngle = 0.f;   // degrees about the body's up axis, + turns right

    float radius() const { return desc_.radius; }
    float suspensionDistance() const { return desc_.suspensionDistance; }
    const JointSpring& suspensionSpring() const { return desc_.suspensionSpring; }
    void setSuspensionSpring(const JointSpring& s) { desc_.suspensionSpring = s; }
    const WheelColliderDesc& desc() const { return desc_; }

    // The friction solver's work per physics step: `stepsBelow` iterations while the
    // body is slower than `speedThreshold` (m/s), `stepsAbove` at or above it, shared
    // over the sub-steps. A body runs one solver for all its wheels and takes the
    // setting of its first wheel; on a simulated body this sets every wheel of it.
    void configureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);
    float substepSpeedThreshold() const { return substepThreshold_; }
    int substepsBelow() const { return substepsBelow_; }
    int substepsAbove() const { return substepsAbove_; }

    // Wheel centre with the suspension travel, and rotation with steer and spin.
    void getWorldPose(Vec3& position, Quat& rotation) const;
    bool isGrounded() const { return grounded_; }
    float rpm() const { return rpm_; }
    // Load on the tyre (N) at the last step.
    float load() const { return load_; }
    // Suspension compression in metres (0 fully extended).
    float compression() const { return compression_; }
    RigidBody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    friend struct PhysicsBackend;
    friend struct WheelSolver;
    WheelColliderDesc desc_;
    float substepThreshold_ = 55.f;
    int substepsBelow_ = 8;
    int substepsAbove_ = 8;
    // Written by the physics world after each step.
    bool grounded_ = false;
    float rpm_ = 0.f, load_ = 0.f, compression_ = 0.f, spin_ = 0.f;
    Vec3 centre_{0.f};
    Quat rotation_{1.f, 0.f, 0.f, 0.f};
    bool poseValid_ = false;
    physics_detail::Entry* entry_ = nullptr;  // the body it belongs to
};

}  // namespace bp
