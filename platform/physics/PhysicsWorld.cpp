// The physics world: keeps Bullet in line with the components, runs the sub-steps
// with the wheel model and drag between them, and turns manifolds into messages.
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Log.h"
#include "physics/BulletEntry.h"

namespace bp {

using physics_detail::Entry;

namespace {

// Steps two bodies must stay apart before touching again counts as a new touch (0.1 s).
constexpr long kTouchGraceSteps = 5;

// Bullet's plane has an unbounded box, which throws the broadphase tree's placement
// off: depending on creation order every ray then visits most of the level (wheel rays
// cost twice as much with 80 obstacles). A box of a few kilometres is ground enough.
class BoundedPlaneShape : public btStaticPlaneShape {
  public:
    static constexpr btScalar kReach = 5000;  // metres from the plane's object
    BoundedPlaneShape() : btStaticPlaneShape(btVector3(0, 1, 0), 0) {}
    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override {
        const btVector3 r(kReach, kReach, kReach);
        aabbMin = t.getOrigin() - r;
        aabbMax = t.getOrigin() + r;
    }
};

std::unique_ptr<btCollisionShape> makeShape(const ColliderDesc& d, const Vec3& scale) {
    const float sx = std::abs(scale.x), sy = std::abs(scale.y), sz = std::abs(scale.z);
    const float axisScale = d.axis == 0 ? sx : d.axis == 2 ? sz : sy;
    const float radialScale = d.axis == 0   ? std::max(sy, sz)
                              : d.axis == 2 ? std::max(sx, sy)
                                            : std::max(sx, sz);
    const float r = std::max(1e-3f, d.radius * radialScale);
    const float h = std::max(1e-3f, d.height * axisScale);
    switch (d.shape) {
        case ColliderShape::Box: {
            btVector3 half(std::max(1e-3f, d.size.x * sx * 0.5f), std::max(1e-3f, d.size.y * sy * 0.5f),
                           std::max(1e-3f, d.size.z * sz * 0.5f));
            return std::make_unique<btBoxShape>(half);
        }
        case ColliderShape::Cylinder: {
            if (d.axis == 0) return std::make_unique<btCylinderShapeX>(btVector3(h * 0.5f, r, r));
            if (d.axis == 2) return std::make_unique<btCylinderShapeZ>(btVector3(r, r, h * 0.5f));
            return std::make_unique<btCylinderShape>(btVector3(r, h * 0.5f, r));
        }
        case ColliderShape::Capsule: {
            const float mid = std::max(0.f, h - 2.f * r);
            if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(r, mid);
            if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, mid);
            return std::make_unique<btCapsuleShape>(r, mid);
        }
        case ColliderShape::ConvexHull: {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vec3& p : d.points) hull->addPoint(btVector3(p.x * sx, p.y * sy, p.z * sz), false);
            if (d.points.empty()) hull->addPoint(btVector3(0, 0, 0), false);
            hull->recalcLocalAabb();
            return hull;
        }
        case ColliderShape::Plane:
            return std::make_unique<BoundedPlaneShape>();
    }
    return std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
}

btTransform poseOf(const Vec3& p, const Quat& q) {
    return btTransform(toBt(q), toBt(p));
}

uint64_t pairKey(const Entry* a, const Entry* b) {
    uint32_t lo = std::min(a->id, b->id), hi = std::max(a->id, b->id);
    return (uint64_t(lo) << 32) | hi;
}

struct RayFilter : btCollisionWorld::ClosestRayResultCallback {
    RayFilter(const btVector3& from, const btVector3& to, bool triggers, const btCollisionObject* skip)
        : ClosestRayResultCallback(from, to), hitTriggers(triggers), ignore(skip) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (co == ignore) return false;
        if (!hitTriggers && (co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    bool hitTriggers;
    const btCollisionObject* ignore;
};

// The dispatcher's pair step, then: a dormant body that this step's narrow phase found
// in contact (points within the contact threshold) with a moving one wakes, before the
// islands are formed and the solver runs, so it is pushed as a light body from the
// first touch on.
void nearCallbackWakingDormant(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                               const btDispatcherInfo& info) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    auto* coA = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* coB = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    auto* a = static_cast<Entry*>(coA->getUserPointer());
    auto* b = static_cast<Entry*>(coB->getUserPointer());
    // Only a moving partner wakes it: a manifold between two resting bodies keeps the
    // points of their last touch, and its narrow phase did not run this step.
    const bool dormantA = a && a->dormant && coB->isActive(), dormantB = b && b->dormant && coA->isActive();
    if ((!dormantA && !dormantB) || !pair.m_algorithm) return;
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    bool touching = false;
    for (int i = 0; i < manifolds.size() && !touching; ++i) touching = manifolds[i]->getNumContacts() > 0;
    if (!touching) return;
    if (dormantA) PhysicsBackend::wake(*a);
    if (dormantB) PhysicsBackend::wake(*b);
}

}  // namespace

void PhysicsBackend::makeDormant(btDiscreteDynamicsWorld& world, Entry& e) {
    btRigidBody* rb = e.rb();
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    if (e.inWorld) world.removeRigidBody(rb);
    rb->setMassProps(0, btVector3(0, 0, 0));  // static for Bullet
    rb->updateInertiaTensor();
    world.addRigidBody(rb, btBroadphaseProxy::StaticFilter,
                       btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    rb->forceActivationState(ISLAND_SLEEPING);
    e.dormantLocalPos = e.object->transform().localPosition;
    e.dormantLocalRot = e.object->transform().localRotation;
    e.inWorld = true;
    e.dormant = true;
    e.rejoin = false;
}

void PhysicsBackend::wake(Entry& e) {
    btRigidBody* rb = e.rb();
    if (e.dormant) {
        e.dormant = false;
        e.rejoin = true;
        rb->setMassProps(e.mass, e.inertia);
        rb->updateInertiaTensor();
    }
    rb->activate(true);
}

void PhysicsBackend::rejoin(btDiscreteDynamicsWorld& world, Entry& e) {
    btRigidBody* rb = e.rb();
    world.removeRigidBody(rb);
    world.addRigidBody(rb);  // velocity kept; gravity and the moving bodies' pairs back
    rb->activate(true);
    e.rejoin = false;
}

PhysicsWorld::PhysicsWorld(World& world, PhysicsSettings settings)
    : world_(world), settings_(settings), impl_(std::make_unique<Impl>()) {
    settings_.subSteps = std::max(1, settings_.subSteps);
    impl_->world.setGravity(toBt(settings_.gravity));
    // Static bounds change only through refresh(), which updates them itself.
    impl_->world.setForceUpdateAllAabbs(false);
    impl_->dispatcher.setNearCallback(&nearCallbackWakingDormant);
    world_.provide<PhysicsWorld>(this);
    world_.addSystem(this);
}

PhysicsWorld::~PhysicsWorld() {
    world_.removeSystem(this);
    if (world_.service<PhysicsWorld>() == this) world_.provide<PhysicsWorld>(nullptr);
    for (auto& e : impl_->entries) {
        if (e->body) e->body->entry_ = nullptr;
        for (Collider* c : e->colliders) c->entry_ = nullptr;
        for (auto& w : e->wheels) w.wheel->entry_ = nullptr;
        if (e->inWorld) impl_->world.removeCollisionObject(e->co.get());
    }
    impl_->entries.clear();
}

size_t PhysicsWorld::bodyCount() const {
    return size_t(
        std::count_if(impl_->entries.begin(), impl_->entries.end(), [](auto& e) { return e->body; }));
}
size_t PhysicsWorld::staticCount() const {
    return impl_->entries.size() - bodyCount();
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::add(RigidBody& rb) {
    impl_->pendingBodies.push_back(&rb);
    impl_->dirty = true;
}

static void destroyEntry(PhysicsWorld::Impl& im, Entry* e) {
    if (e->inWorld) im.world.removeCollisionObject(e->co.get());
    auto it = std::find_if(im.entries.begin(), im.entries.end(), [&](auto& p) { return p.get() == e; });
    if (it != im.entries.end()) im.entries.erase(it);
}

void PhysicsWorld::remove(RigidBody& rb) {
    std::erase(impl_->pendingBodies, &rb);
    Entry* e = rb.entry_;
    if (!e) return;
    rb.pendingVelocity_ = fromBt(e->rb()->getLinearVelocity());
    rb.pendingAngular_ = fromBt(e->rb()->getAngularVelocity());
    for (Collider* c : e->colliders) {
        c->entry_ = nullptr;
        impl_->pendingColliders.push_back(c);
    }
    for (auto& w : e->wheels) {
        w.wheel->entry_ = nullptr;
        impl_->pendingWheels.push_back(w.wheel);
    }
    rb.entry_ = nullptr;
    destroyEntry(*impl_, e);
    impl_->dirty = true;
}

void PhysicsWorld::add(Collider& c) {
    impl_->pendingColliders.push_back(&c);
    impl_->dirty = true;
}

void PhysicsWorld::remove(Collider& c) {
    std::erase(impl_->pendingColliders, &c);
    Entry* e = c.entry_;
    c.entry_ = nullptr;
    if (!e) return;
    if (e->body) {
        std::erase(e->colliders, &c);
        e->shapeDirty = true;
        impl_->dirty = true;
    } else {
        destroyEntry(*impl_, e);
    }
}

void PhysicsWorld::changed(Collider& c) {
    remove(c);
    add(c);
}

void PhysicsWorld::add(WheelCollider& w) {
    impl_->pendingWheels.push_back(&w);
    impl_->dirty = true;
}

void PhysicsWorld::remove(WheelCollider& w) {
    std::erase(impl_->pendingWheels, &w);
    Entry* e = w.entry_;
    w.entry_ = nullptr;
    if (!e) return;
    std::erase_if(e->wheels, [&](auto& s) { return s.wheel == &w; });
}

// ---------------------------------------------------------------- building Bullet objects

Entry* PhysicsBackend::owningBody(GameObject& from) {
    for (GameObject* o = &from; o; o = o->parent()) {
        if (auto* rb = o->getComponent<RigidBody>(); rb && rb->entry_) return rb->entry_;
    }
    return nullptr;
}

void PhysicsBackend::rebuildBody(PhysicsWorld::Impl& im, Entry& e) {
    RigidBody& body = *e.body;
    const RigidBodyDesc& d = body.desc();
    Transform& t = e.object->transform();
    const Vec3 objPos = t.position();
    const Quat objRot = t.rotation();
    const Quat invRot = glm::inverse(objRot);
    const Vec3 com = d.centerOfMass;

    btVector3 linVel = toBt(body.pendingVelocity_), angVel = toBt(body.pendingAngular_);
    // A rebuilt body keeps its sleep; a new one sleeps when it asks to and is at rest.
    const bool asleep = e.co ? !e.rb()->isActive() : d.startAsleep;
    if (e.co && e.dormant) PhysicsBackend::wake(e);
    e.rejoin = false;  // it goes back in below
    if (e.co) {
        linVel = e.rb()->getLinearVelocity();
        angVel = e.rb()->getAngularVelocity();
        if (e.inWorld) im.world.removeRigidBody(e.rb());
        e.inWorld = false;
    }

    auto compound = std::make_unique<btCompoundShape>(true, int(e.colliders.size()));
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    for (Collider* c : e.colliders) {
        Transform& ct = c->transform();
        Vec3 scale = ct.lossyScale();
        auto shape = makeShape(c->desc(), scale);
        Vec3 relPos = invRot * (ct.position() - objPos);
        Quat relRot = invRot * ct.rotation();
        Vec3 centre = relPos + relRot * (c->desc().center * scale) - com;
        compound->addChildShape(poseOf(centre, relRot), shape.get());
        shapes.push_back(std::move(shape));
    }
    const bool empty = e.colliders.empty();
    if (empty) {
        auto probe = std::make_unique<btSphereShape>(0.05f);
        compound->addChildShape(btTransform::getIdentity(), probe.get());
        shapes.push_back(std::move(probe));
    }

    const float mass = d.isKinematic ? 0.f : std::max(1e-4f, d.mass);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) {
        if (d.inertiaTensor != Vec3(0.f))
            inertia = toBt(d.inertiaTensor);
        else
            compound->calculateLocalInertia(mass, inertia);
    }

    if (!e.co) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        e.co = std::make_unique<btRigidBody>(info);
    } else {
        e.rb()->setCollisionShape(compound.get());
        e.rb()->setMassProps(mass, inertia);
    }
    e.shapes = std::move(shapes);
    e.compound = std::move(compound);

    btRigidBody* rb = e.rb();
    rb->setUserPointer(&e);
    rb->setDamping(0, 0);
    if (!e.colliders.empty()) {
        rb->setFriction(e.colliders.front()->desc().friction);
        rb->setRestitution(e.colliders.front()->desc().restitution);
    }
    int flags = rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (d.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    // A body on wheels gets its gravity from the wheel model, ahead of the tyres' work,
    // so braked wheels hold it still on a slope instead of letting each sub-step's
    // gravity through.
    const bool ownGravity = !d.useGravity || (!e.wheels.empty() && !d.isKinematic);
    rb->setFlags(ownGravity ? BT_DISABLE_WORLD_GRAVITY : 0);
    rb->setWorldTransform(poseOf(objPos + objRot * com, objRot));
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    rb->updateInertiaTensor();
    if (!d.isKinematic) {
        rb->setLinearVelocity(linVel);
        rb->setAngularVelocity(angVel);
    }
    const bool still = linVel.isZero() && angVel.isZero();
    if (d.isKinematic || !e.wheels.empty())
        rb->setActivationState(DISABLE_DEACTIVATION);
    else
        rb->forceActivationState(ACTIVE_TAG);
    if (empty)
        im.world.addRigidBody(rb, btBroadphaseProxy::DefaultFilter, 0);
    else
        im.world.addRigidBody(rb);
    if (ownGravity) rb->setGravity(btVector3(0, 0, 0));
    e.mass = mass;
    e.inertia = inertia;
    e.inWorld = true;
    if (asleep && still && d.startAsleep && !d.isKinematic && e.wheels.empty() && !empty)
        PhysicsBackend::makeDormant(im.world, e);

    for (auto& slot : e.wheels) {
        Vec3 rel = invRot * (slot.wheel->transform().position() - objPos) - com;
        slot.hardPoint = toBt(rel);
    }
    e.writtenPos = objPos;
    e.writtenRot = objRot;
    e.shapeDirty = false;
}

void PhysicsBackend::placeStatic(Entry& e) {
    Collider& c = *e.colliders.front();
    Transform& t = c.transform();
    Vec3 scale = t.lossyScale();
    Quat rot = t.rotation();
    Vec3 pos = t.position() + rot * (c.desc().center * scale);
    e.co->setWorldTransform(poseOf(pos, rot));
    e.co->setInterpolationWorldTransform(e.co->getWorldTransform());
}

Entry* PhysicsBackend::makeStatic(PhysicsWorld::Impl& im, Collider& c) {
    auto e = std::make_unique<Entry>();
    e->id = im.nextId++;
    e->object = &c.gameObject();
    e->colliders.push_back(&c);
    e->trigger = c.isTrigger();
    auto shape = makeShape(c.desc(), c.transform().lossyScale());
    e->co = std::make_unique<btCollisionObject>();
    e->co->setCollisionShape(shape.get());
    e->shapes.push_back(std::move(shape));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (e->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    e->co->setCollisionFlags(flags);
    e->co->setFriction(c.desc().friction);
    e->co->setRestitution(c.desc().restitution);
    e->co->setUserPointer(e.get());
    placeStatic(*e);
    // Asleep for good: Bullet then leaves its bounds alone every sub-step (refresh()
    // updates them), and pairs with it still form while the other side is awake.
    e->co->setActivationState(ISLAND_SLEEPING);
    im.world.addCollisionObject(e->co.get(), btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    im.world.updateSingleAabb(e->co.get());  // the bounds Bullet's own first update would give
    e->inWorld = true;
    c.entry_ = e.get();
    Entry* raw = e.get();
    im.entries.push_back(std::move(e));
    return raw;
}

void PhysicsWorld::sync() {
    Impl& im = *impl_;
    if (!im.dirty) return;
    im.dirty = false;

    auto bodies = std::move(im.pendingBodies);
    im.pendingBodies.clear();
    for (RigidBody* rb : bodies) {
        if (rb->entry_) continue;
        auto e = std::make_unique<Entry>();
        e->id = im.nextId++;
        e->object = &rb->gameObject();
        e->body = rb;
        rb->entry_ = e.get();
        // Static colliders below the new body become part of it.
        std::vector<Entry*> absorbed;
        for (auto& other : im.entries)
            if (!other->body && !other->trigger &&
                (other->object == e->object || other->object->isChildOf(*e->object)))
                absorbed.push_back(other.get());
        for (Entry* s : absorbed) {
            Collider* c = s->colliders.front();
            c->entry_ = nullptr;
            im.pendingColliders.push_back(c);
            destroyEntry(im, s);
        }
        im.entries.push_back(std::move(e));
    }

    auto colliders = std::move(im.pendingColliders);
    im.pendingColliders.clear();
    std::vector<Collider*> planes;
    for (Collider* c : colliders) {
        if (c->entry_) continue;
        Entry* owner = c->isTrigger() ? nullptr : PhysicsBackend::owningBody(c->gameObject());
        if (owner) {
            owner->colliders.push_back(c);
            owner->shapeDirty = true;
            c->entry_ = owner;
        } else if (c->desc().shape == ColliderShape::Plane) {
            planes.push_back(c);
        } else {
            PhysicsBackend::makeStatic(im, *c);
        }
    }
    // Planes after the other statics of the batch: in the other order Bullet's bounding
    // tree of the statics comes out lopsided and every ray visits most of the level
    // (measured: a wheel ray cost 2-3 times as much with 80 obstacles).
    for (Collider* c : planes) PhysicsBackend::makeStatic(im, *c);

    auto wheels = std::move(im.pendingWheels);
    im.pendingWheels.clear();
    for (WheelCollider* w : wheels) {
        if (w->entry_) continue;
        Entry* owner = PhysicsBackend::owningBody(w->gameObject());
        if (!owner) {
            im.pendingWheels.push_back(w);  // waits for a body
            continue;
        }
        owner->wheels.push_back({w, btVector3(0, 0, 0)});
        owner->shapeDirty = true;
        w->entry_ = owner;
    }

    for (auto& e : im.entries)
        if (e->body && e->shapeDirty) PhysicsBackend::rebuildBody(im, *e);
}

void PhysicsWorld::refresh(Collider& c) {
    if (!c.entry_ || c.entry_->body) return;
    PhysicsBackend::placeStatic(*c.entry_);
    impl_->world.updateSingleAabb(c.entry_->co.get());
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::fixedStep(World&, float dt) {
    Impl& im = *impl_;
    sync();
    if (dt <= 0) return;

    // Poses set on the objects from outside since the last step.
    for (auto& ep : im.entries) {
        Entry& e = *ep;
        if (!e.body) continue;
        Transform& t = e.object->transform();
        if (e.dormant && t.localPosition == e.dormantLocalPos && t.localRotation == e.dormantLocalRot) {
            // Resting where it was put: a level can hold a hundred of these, so only the
            // object's own transform is watched while it rests.
            e.awakeAtStepStart = false;
            continue;
        }
        Vec3 p;
        Quat q;
        t.worldPose(p, q);
        const Vec3 com = e.body->centerOfMass();
        if (e.body->isKinematic()) {
            // Moved over the step's sub-steps, so what it pushes sees a steady velocity.
            e.kinFrom = e.rb()->getWorldTransform();
            e.kinTo = poseOf(p + q * com, q);
            e.writtenPos = p;
            e.writtenRot = q;
            continue;
        }
        if (p != e.writtenPos || q != e.writtenRot) {
            e.rb()->setWorldTransform(poseOf(p + q * com, q));
            e.rb()->setInterpolationWorldTransform(e.rb()->getWorldTransform());
            PhysicsBackend::wake(e);
            e.writtenPos = p;
            e.writtenRot = q;
        }
        // Drag, once per step as the engine defines it; a sleeping body has no velocity.
        e.awakeAtStepStart = e.rb()->isActive();
        if (!e.awakeAtStepStart) continue;
        const float lin = std::max(0.f, 1.f - e.body->drag() * dt);
        const float ang = std::max(0.f, 1.f - e.body->angularDrag() * dt);
        if (lin != 1.f) e.rb()->setLinearVelocity(e.rb()->getLinearVelocity() * lin);
        if (ang != 1.f) e.rb()->setAngularVelocity(e.rb()->getAngularVelocity() * ang);
    }

    const int n = settings_.subSteps;
    const btScalar h = dt / btScalar(n);
    im.contactsNow.clear();
    im.triggersNow.clear();
    im.contactBegin.clear();
    im.triggerBegin.clear();
    for (int s = 0; s < n; ++s) {
        for (auto& ep : im.entries) {
            Entry& e = *ep;
            if (!e.body || e.dormant) continue;
            if (e.rejoin) PhysicsBackend::rejoin(im.world, e);
            if (e.body->isKinematic()) {
                const btScalar f = btScalar(s + 1) / btScalar(n);
                btTransform t(e.kinFrom.getRotation().slerp(e.kinTo.getRotation(), f),
                              e.kinFrom.getOrigin().lerp(e.kinTo.getOrigin(), f));
                e.rb()->setWorldTransform(t);
                continue;
            }
            if (e.wheels.empty()) continue;
            const WheelCollider& first = *e.wheels.front().wheel;
            const float speed = e.rb()->getLinearVelocity().length();
            int iters = speed < first.substepSpeedThreshold() ? first.substepsBelow() : first.substepsAbove();
            iters = std::max(1, (iters + n - 1) / n);
            WheelSolver::step(im.world, e, im.world.getGravity(), h, iters);
        }
        im.world.singleStep(h);
        ++subStepsRun_;

        const int manifolds = im.dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = im.dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            auto* a = static_cast<Entry*>(m->getBody0()->getUserPointer());
            auto* b = static_cast<Entry*>(m->getBody1()->getUserPointer());
            if (!a || !b || a == b || (a->trigger && b->trigger)) continue;
            if (a->id > b->id) std::swap(a, b);
            const uint64_t key = pairKey(a, b);
            const bool trig = a->trigger || b->trigger;
            auto& now = trig ? im.triggersNow : im.contactsNow;
            if (std::find(now.begin(), now.end(), key) != now.end()) continue;
            auto& seen = trig ? im.triggersSeen : im.contactsSeen;
            auto it = std::find_if(seen.begin(), seen.end(), [&](auto& p) { return p.first == key; });
            const bool was = it != seen.end();
            // A touch begins at penetration and lasts while the manifold keeps points;
            // one that ends and comes back within a few steps (a body pushing against
            // another, rocking on its springs) is the same touch.
            bool touching = was;
            for (int j = 0; j < m->getNumContacts() && !touching; ++j)
                touching = m->getContactPoint(j).getDistance() < 0;
            if (!touching) continue;
            now.push_back(key);
            if (was)
                it->second = steps_;
            else {
                seen.emplace_back(key, steps_);
                (trig ? im.triggerBegin : im.contactBegin).push_back({a, b});
            }
        }
    }
    for (auto* seen : {&im.contactsSeen, &im.triggersSeen})
        std::erase_if(*seen, [&](auto& p) { return steps_ - p.second > kTouchGraceSteps; });
    ++steps_;

    // Poses back to the objects.
    for (auto& ep : im.entries) {
        Entry& e = *ep;
        // A body asleep for the whole step has not moved since its pose was last written.
        if (!e.body || e.dormant || e.body->isKinematic() || (!e.awakeAtStepStart && !e.rb()->isActive()))
            continue;
        // A loose body that has come to rest again goes dormant again once its pose is out.
        const bool settled = e.body->desc().startAsleep && !e.dormant && !e.rb()->isActive();
        const btTransform& tr = e.rb()->getWorldTransform();
        Quat q = fromBt(tr.getRotation());
        Vec3 p = fromBt(tr.getOrigin()) - q * e.body->centerOfMass();
        Transform& t = e.object->transform();
        if (!e.object->parent()) {
            t.localPosition = p;
            t.localRotation = q;
            e.writtenPos = p;
            e.writtenRot = q;
        } else {
            t.setPositionAndRotation(p, q);
            e.writtenPos = t.position();
            e.writtenRot = t.rotation();
        }
        if (!e.wheels.empty()) WheelSolver::writePoses(e);
        if (settled) PhysicsBackend::makeDormant(im.world, e);
    }

    // Messages, after the step, with handles so a handler may switch anything off.
    if (im.contactBegin.empty() && im.triggerBegin.empty()) return;
    std::vector<std::pair<Ref<GameObject>, Ref<GameObject>>> contacts, triggers;
    for (auto& [a, b] : im.contactBegin) contacts.emplace_back(a->object, b->object);
    for (auto& [a, b] : im.triggerBegin) triggers.emplace_back(a->object, b->object);
    for (auto& [a, b] : contacts) {
        if (GameObject* oa = a.get(); oa && b.get()) oa->sendCollisionEnter(*b.get());
        if (GameObject* ob = b.get(); ob && a.get()) ob->sendCollisionEnter(*a.get());
    }
    for (auto& [a, b] : triggers) {
        if (GameObject* oa = a.get(); oa && b.get()) oa->sendTriggerEnter(*b.get());
        if (GameObject* ob = b.get(); ob && a.get()) ob->sendTriggerEnter(*a.get());
    }
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           bool hitTriggers, const RigidBody* ignore) {
    sync();
    const float len = glm::length(direction);
    if (len <= 0 || maxDistance <= 0) return false;
    const Vec3 dir = direction / len;
    btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    const btCollisionObject* skip = ignore && ignore->entry_ ? ignore->entry_->co.get() : nullptr;
    RayFilter cb(from, to, hitTriggers, skip);
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = fromBt(cb.m_hitNormalWorld.normalized());
    hit.distance = cb.m_closestHitFraction * maxDistance;
    auto* e = static_cast<const Entry*>(cb.m_collisionObject->getUserPointer());
    hit.object = e ? e->object : nullptr;
    return true;
}

}  // namespace bp
