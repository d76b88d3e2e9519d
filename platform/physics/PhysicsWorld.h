// The physics service and engine system. Constructed on a World it provides itself
// (world.service<PhysicsWorld>()) and steps after the components' FixedUpdate of
// every fixed step: each step is split into equal sub-steps; wheel forces and drag
// are applied before each sub-step, contacts are scanned after it, and once the step
// is done the bodies' poses go back to their objects and the new contacts and trigger
// entries are sent to every component of both objects (one message per pair and
// touch). Components join and leave as they are enabled and disabled.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/World.h"
#include "physics/PhysicsTypes.h"

namespace bp {

class RigidBody;
class Collider;
class WheelCollider;

struct PhysicsSettings {
    Vec3 gravity{0.f, -9.81f, 0.f};  // m/s²
    int subSteps = 2;                // per fixed step, >= 1 (2 at 0.02 s is 0.01 s each)
};

class PhysicsWorld : public EngineSystem {
  public:
    explicit PhysicsWorld(World& world, PhysicsSettings settings = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void fixedStep(World&, float dt) override;

    // Closest hit along `direction` (need not be normalised) within maxDistance.
    // Trigger volumes are skipped unless asked for; `ignore` (a body) is skipped too.
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 bool hitTriggers = false, const RigidBody* ignore = nullptr);

    // Brings the Bullet world in line with the components now (done before each step
    // and each raycast; useful before reading a fresh body's state).
    void sync();

    const PhysicsSettings& settings() const { return settings_; }
    long steps() const { return steps_; }
    long subStepsRun() const { return subStepsRun_; }
    size_t bodyCount() const;
    size_t staticCount() const;

    // Internal: the components register themselves.
    void add(RigidBody&);
    void remove(RigidBody&);
    void add(Collider&);
    void remove(Collider&);
    void changed(Collider&);
    void refresh(Collider&);
    void add(WheelCollider&);
    void remove(WheelCollider&);

    struct Impl;

  private:
    World& world_;
    PhysicsSettings settings_;
    std::unique_ptr<Impl> impl_;
    long steps_ = 0;
    long subStepsRun_ = 0;
};

}  // namespace bp
