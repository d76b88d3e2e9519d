// A dynamic (or kinematic) body. The colliders on its object and on descendants that
// have no rigid body of their own make up its shape; the physics world writes the
// body's pose back to the object after each step, and a pose set on the object from
// outside (a teleport) is picked up before the next step, velocity kept.
#pragma once

#include "core/Component.h"
#include "physics/PhysicsTypes.h"

namespace bp {

struct RigidBodyDesc {
    float mass = 1.f;           // kg, > 0
    float drag = 0.f;           // 1/s: each step velocity *= max(0, 1 - drag * dt)
    float angularDrag = 0.05f;  // 1/s, the same rule on the angular velocity
    Vec3 centerOfMass{0.f};     // in the object's frame, metres
    Vec3 inertiaTensor{0.f};    // kg·m² about the principal axes; 0 = from the shape's bounds
    bool useGravity = true;
    bool isKinematic = false;  // moved by its object's transform, pushes others, is not pushed
    // Enters the world at rest and asleep: not simulated, and never drifting, until
    // something moving touches it or a pose, velocity or impulse is given; it falls
    // asleep again once it has lain still a while (loose props standing on the ground).
    // While it rests only its own transform is watched for a new pose: moving one of
    // its parents does not carry it along until it wakes.
    bool startAsleep = false;
};

class RigidBody : public Component {
    BP_COMPONENT(RigidBody)

  public:
    RigidBody() = default;
    explicit RigidBody(const RigidBodyDesc& d) : desc_(d) {}
    // A copy keeps the settings, not the simulation state.
    RigidBody(const RigidBody& other) : Component(other), desc_(other.desc_) {}
    ~RigidBody() override;

    float mass() const { return desc_.mass; }
    void setMass(float kg);
    float drag() const { return desc_.drag; }
    void setDrag(float perSecond) { desc_.drag = perSecond; }
    float angularDrag() const { return desc_.angularDrag; }
    void setAngularDrag(float perSecond) { desc_.angularDrag = perSecond; }
    Vec3 centerOfMass() const { return desc_.centerOfMass; }
    void setCenterOfMass(const Vec3& local);
    bool useGravity() const { return desc_.useGravity; }
    bool isKinematic() const { return desc_.isKinematic; }
    const RigidBodyDesc& desc() const { return desc_; }

    // World units per second, world axes.
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // rad/s
    void setAngularVelocity(const Vec3& w);
    // The centre of mass in world coordinates.
    Vec3 worldCenterOfMass() const;
    // Adds an impulse (N·s) at the centre of mass now.
    void addImpulse(const Vec3& impulse);
    // True while the body is in the physics world.
    bool simulated() const { return entry_ != nullptr; }
    // In the world but resting, not simulated, until something wakes it.
    bool asleep() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    friend struct PhysicsBackend;
    RigidBodyDesc desc_;
    Vec3 pendingVelocity_{0.f}, pendingAngular_{0.f};
    physics_detail::Entry* entry_ = nullptr;
};

}  // namespace bp
