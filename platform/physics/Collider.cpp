/*
 * Queues the collider with the physics world on enable, withdraws it on disable, and forwards
 * shape or pose changes only while it has an entry.
 */
#include "physics/Collider.h"

#include "core/World.h"
#include "physics/PhysicsWorld.h"

namespace bp {

Collider::~Collider() = default;

void Collider::OnEnable() {
    if (PhysicsWorld* pw = world().service<PhysicsWorld>()) pw->add(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* pw = world().service<PhysicsWorld>()) pw->remove(*this);
    entry_ = nullptr;
}

void Collider::setDesc(ColliderDesc d) {
    desc_ = std::move(d);
    // With no entry there is no built shape to replace; sync() reads the new desc_ when it builds
    // one.
    if (PhysicsWorld* pw = entry_ ? world().service<PhysicsWorld>() : nullptr) pw->changed(*this);
}

void Collider::refreshPose() {
    if (PhysicsWorld* pw = entry_ ? world().service<PhysicsWorld>() : nullptr) pw->refresh(*this);
}

}  // namespace bp
