/*
 * Forwards a component's motion to its Bullet body. Enabling registers it with the physics world
 * and disabling withdraws it; entry_ tells whether a Bullet body stands behind it. With an entry,
 * velocities are read from Bullet; without one, the pending values answer. Changing mass or centre
 * of mass on a simulated body removes and re-adds it.
 */
#include "physics/RigidBody.h"

#include "core/GameObject.h"
#include "core/World.h"
#include "physics/BulletEntry.h"

namespace bp {

RigidBody::~RigidBody() = default;

void RigidBody::OnEnable() {
    pendingVelocity_ = Vec3(0.f);
    pendingAngular_ = Vec3(0.f);
    if (PhysicsWorld* pw = world().service<PhysicsWorld>()) pw->add(*this);
}

void RigidBody::OnDisable() {
    if (PhysicsWorld* pw = world().service<PhysicsWorld>()) pw->remove(*this);
    entry_ = nullptr;
}

void RigidBody::setMass(float kg) {
    desc_.mass = kg;
    if (entry_) entry_->shapeDirty = true;
    if (PhysicsWorld* pw = entry_ ? world().service<PhysicsWorld>() : nullptr) {
        pw->remove(*this);
        pw->add(*this);
    }
}

void RigidBody::setCenterOfMass(const Vec3& local) {
    if (local == desc_.centerOfMass) return;
    desc_.centerOfMass = local;
    if (PhysicsWorld* pw = entry_ ? world().service<PhysicsWorld>() : nullptr) {
        // Rebuilding keeps the velocity and re-reads the object's pose with the new offset.
        pw->remove(*this);
        pw->add(*this);
    }
}

Vec3 RigidBody::velocity() const {
    return entry_ ? fromBt(entry_->rb()->getLinearVelocity()) : pendingVelocity_;
}

void RigidBody::setVelocity(const Vec3& v) {
    pendingVelocity_ = v;
    if (entry_) {
        // Bullet does not activate a sleeping body when its velocity is set, so wake it first.
        PhysicsBackend::wake(*entry_);
        entry_->rb()->setLinearVelocity(toBt(v));
    }
}

Vec3 RigidBody::angularVelocity() const {
    return entry_ ? fromBt(entry_->rb()->getAngularVelocity()) : pendingAngular_;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    pendingAngular_ = w;
    if (entry_) {
        PhysicsBackend::wake(*entry_);
        entry_->rb()->setAngularVelocity(toBt(w));
    }
}

Vec3 RigidBody::worldCenterOfMass() const {
    // Bullet keeps a body's origin at its centre of mass, so no offset is added.
    if (entry_) return fromBt(entry_->rb()->getWorldTransform().getOrigin());
    return transform().transformPoint(desc_.centerOfMass);
}

bool RigidBody::asleep() const {
    return entry_ && entry_->co && !entry_->rb()->isActive();
}

void RigidBody::addImpulse(const Vec3& impulse) {
    if (!entry_ || desc_.isKinematic) {
        // Becomes a pending velocity change instead: 10 N·s on 2 kg adds 5 m/s. Zero or negative
        // mass adds nothing, avoiding the division.
        if (desc_.mass > 0) pendingVelocity_ += impulse / desc_.mass;
        return;
    }
    PhysicsBackend::wake(*entry_);
    entry_->rb()->applyCentralImpulse(toBt(impulse));
}

}  // namespace bp
