// Private to the physics library: the Bullet side of the physics world. Never
// included from a public header.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "core/GameObject.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/WheelCollider.h"

namespace bp {

inline btVector3 toBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

namespace physics_detail {

// Per-wheel solver state, rebuilt when the body's members change.
struct WheelSlot {
    WheelCollider* wheel = nullptr;
    btVector3 hardPoint{0, 0, 0};  // in the body's centre-of-mass frame
};

// One Bullet collision object: a rigid body with its member colliders and wheels,
// or one static collider or trigger.
struct Entry {
    uint32_t id = 0;                   // registration order; pair keys and dispatch order
    GameObject* object = nullptr;      // who hears the messages
    RigidBody* body = nullptr;         // null for a static collider or trigger
    std::vector<Collider*> colliders;  // members (a static entry has exactly one)
    std::vector<WheelSlot> wheels;
    bool trigger = false;
    bool shapeDirty = true;
    bool inWorld = false;
    bool awakeAtStepStart = false;  // a body that sleeps through a whole step needs no write-back
    // A sleeping loose body (RigidBodyDesc::startAsleep) is dormant: Bullet holds it as a
    // static one, grouped with the statics, so it pairs with nothing resting (the ground,
    // its neighbours) and a moving body's bounds overlapping it neither wake it nor pull
    // it into that body's island; the first contact point (the dispatcher's near
    // callback) gives it back its mass before the solver runs, and at the next sub-step
    // it rejoins the moving bodies. `mass` and `inertia` are what it gets back.
    bool dormant = false;
    bool rejoin = false;
    Vec3 dormantLocalPos{0.f};  // its object's local pose when it went dormant
    Quat dormantLocalRot{1.f, 0.f, 0.f, 0.f};
    btScalar mass = 0;
    btVector3 inertia{0, 0, 0};
    std::unique_ptr<btCollisionObject> co;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    Vec3 writtenPos{0.f};  // the pose last written to (or read from) the object
    Quat writtenRot{1.f, 0.f, 0.f, 0.f};
    btTransform kinFrom = btTransform::getIdentity(),
                kinTo = btTransform::getIdentity();  // kinematic move this step
    btRigidBody* rb() const { return static_cast<btRigidBody*>(co.get()); }
};

}  // namespace physics_detail

// Exposes Bullet's single internal step so the physics world runs an exact number of
// sub-steps with its own work between them.
class SteppedWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void singleStep(btScalar h) {
        saveKinematicState(h);
        applyGravity();
        internalSingleStepSimulation(h);
        clearForces();
    }
};

// Builds and places the Bullet objects of entries (PhysicsWorld.cpp).
struct PhysicsBackend {
    // Dormant and back: see Entry::dormant. Never inside Bullet's own loops.
    static void makeDormant(btDiscreteDynamicsWorld& world, physics_detail::Entry& e);
    static void rejoin(btDiscreteDynamicsWorld& world, physics_detail::Entry& e);
    // Wakes a body, as a touch, a teleport or a new velocity does: a dormant one gets its
    // mass back at once and rejoins the moving bodies before the next sub-step. Safe
    // inside Bullet's pair loop.
    static void wake(physics_detail::Entry& e);
    static physics_detail::Entry* owningBody(GameObject& from);
    static void rebuildBody(PhysicsWorld::Impl& im, physics_detail::Entry& e);
    static void placeStatic(physics_detail::Entry& e);
    static physics_detail::Entry* makeStatic(PhysicsWorld::Impl& im, Collider& c);
};

// The wheel model, run before each sub-step on one body.
struct WheelSolver {
    static void step(btCollisionWorld& world, physics_detail::Entry& e, const btVector3& gravity, btScalar h,
                     int iterations);
    static void writePoses(physics_detail::Entry& e);
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SteppedWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<physics_detail::Entry>> entries;  // registration order
    std::vector<Collider*> pendingColliders;
    std::vector<WheelCollider*> pendingWheels;
    std::vector<RigidBody*> pendingBodies;
    bool dirty = false;
    uint32_t nextId = 1;

    // Pairs (id pairs, low id first) touching during the current step, and every pair
    // seen touching lately with the step it was last seen.
    std::vector<uint64_t> contactsNow, triggersNow;
    std::vector<std::pair<uint64_t, long>> contactsSeen, triggersSeen;
    std::vector<std::pair<physics_detail::Entry*, physics_detail::Entry*>> contactBegin, triggerBegin;
};

}  // namespace bp
