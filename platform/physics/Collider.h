// A collision shape on a scene object. Under a rigid body (on its object or a
// descendant without its own body) it is part of that body; otherwise it is static.
// A trigger volume never pushes anything: it reports bodies entering it. Static
// colliders and triggers take their object's pose when they are enabled; call
// refreshPose() after moving one (or give it a kinematic rigid body).
#pragma once

#include <vector>

#include "core/Component.h"
#include "physics/PhysicsTypes.h"

namespace bp {

struct ColliderDesc {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0.f};            // offset in the object's frame, metres
    Vec3 size{1.f};              // box: full extents, metres (times the object's scale)
    float radius = 0.5f;         // cylinder, capsule
    float height = 1.f;          // cylinder, capsule: along `axis`
    int axis = 1;                // 0 x, 1 y, 2 z
    std::vector<Vec3> points{};  // convex hull
    bool isTrigger = false;
    float friction = 0.8f;
    float restitution = 0.f;
};

class Collider : public Component {
    BP_COMPONENT(Collider)

  public:
    Collider() = default;
    explicit Collider(ColliderDesc d) : desc_(std::move(d)) {}
    Collider(const Collider& other) : Component(other), desc_(other.desc_) {}
    ~Collider() override;

    const ColliderDesc& desc() const { return desc_; }
    bool isTrigger() const { return desc_.isTrigger; }
    // Changing the shape rebuilds it before the next step.
    void setDesc(ColliderDesc d);
    // Re-reads the object's pose (static colliders and triggers).
    void refreshPose();

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    friend struct PhysicsBackend;
    ColliderDesc desc_;
    physics_detail::Entry* entry_ = nullptr;  // own entry, or the body it belongs to
};

}  // namespace bp
