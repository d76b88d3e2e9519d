// Plain types shared by the physics components and the physics world.
#pragma once

#include "core/Math.h"

namespace bp {

class GameObject;
class Collider;

namespace physics_detail {
struct Entry;  // the physics world's record of one Bullet object
}

enum class ColliderShape {
    Box,         // size = full extents
    Cylinder,    // radius, height along `axis`
    Capsule,     // radius, height (tip to tip) along `axis`
    ConvexHull,  // points, in the collider object's frame
    Plane,       // the object's local XZ plane, solid below, 5 km each way; static only
};

// Suspension spring of a wheel.
struct JointSpring {
    float spring = 35000.f;       // N/m
    float damper = 4500.f;        // N·s/m, on the compression rate
    float targetPosition = 0.5f;  // [0, 1]: where the spring is relaxed, 0 = full extension
};

struct RaycastHit {
    Vec3 point{0.f};
    Vec3 normal{0.f, 1.f, 0.f};
    float distance = 0.f;          // metres from the ray origin
    GameObject* object = nullptr;  // the collider's object, or the rigid body's for a body; valid this frame
};

}  // namespace bp
