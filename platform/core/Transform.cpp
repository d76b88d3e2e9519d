/*
 * Answers world-space questions about an object by combining its local values with those of its
 * ancestors, and turns world-space writes back into local ones. Reads of parented objects go
 * through cached(), which first brings the parent's cache up to date and then recomputes its own
 * only if something it depends on has changed. Setters write just the local fields; the next read
 * notices the difference.
 */
#include "core/Transform.h"

#include <atomic>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "core/GameObject.h"

namespace bp {

namespace {
const Transform* parentOf(const Transform& t) {
    GameObject* p = t.gameObject().parent();
    return p ? &p->transform() : nullptr;
}
template <class T>
bool sameBits(const T& a, const T& b) {
    // Compares bytes, not values: NaN matches itself, so it does not force endless recomputing,
    // while 0 and -0 differ, which costs one extra recompute.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Stamps are unique across every transform (and thread), so a cache never mistakes a
// new parent, or a parent recomputed elsewhere, for the one it was computed from.
std::atomic<uint64_t> nextStamp{1};

}  // namespace

const Transform::WorldCache& Transform::cached() const {
    const Transform* p = parentOf(*this);
    // The recursion climbs to the root first, so a change in any ancestor gives a new stamp that
    // travels down to this transform. Stamp 0 stands for having no parent.
    const uint64_t parentStamp = p ? p->cached().stamp : 0;
    WorldCache& c = cache_;
    if (c.stamp != 0 && c.parent == p && c.parentStamp == parentStamp &&
        sameBits(c.localPosition, localPosition) && sameBits(c.localRotation, localRotation) &&
        sameBits(c.localScale, localScale))
        return c;
    c.localPosition = localPosition;
    c.localRotation = localRotation;
    c.localScale = localScale;
    c.parent = p;
    c.parentStamp = parentStamp;
    // The same arithmetic, in the same order, as computing it afresh through the chain.
    const Mat4 local = localMatrix();
    if (p) {
        // Reading the parent's cache directly is enough here, because the call above has just
        // refreshed it.
        const WorldCache& pc = p->cache_;
        c.world = pc.world * local;
        c.rotation = pc.rotation * localRotation;
        // Scales multiply per component, without regard to rotation: a parent of (2, 1, 1) and a
        // child of (3, 1, 1) give (6, 1, 1).
        c.lossyScale = pc.lossyScale * localScale;
    } else {
        c.world = local;
        c.rotation = localRotation;
        c.lossyScale = localScale;
    }
    c.inverseValid = false;
    // Relaxed order suffices, since the counter only has to hand out distinct numbers and orders
    // no other data.
    c.stamp = nextStamp.fetch_add(1, std::memory_order_relaxed);
    return c;
}

Vec3 Transform::position() const {
    const Transform* p = parentOf(*this);
    return p ? Vec3(cached().world[3]) : localPosition;
}

void Transform::setPosition(const Vec3& world) {
    const Transform* p = parentOf(*this);
    localPosition = p ? p->inverseTransformPoint(world) : world;
}

void Transform::worldPose(Vec3& position, Quat& rotation) const {
    if (!parentOf(*this)) {
        position = localPosition;
        rotation = localRotation;
        return;
    }
    const WorldCache& c = cached();
    position = Vec3(c.world[3]);
    rotation = c.rotation;
}

Quat Transform::rotation() const {
    return parentOf(*this) ? cached().rotation : localRotation;
}

void Transform::setRotation(const Quat& world) {
    const Transform* p = parentOf(*this);
    // Normalising keeps rounding errors from building up when a rotation is read, turned and
    // written back many times.
    localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1.f), localPosition) * glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

Mat4 Transform::worldMatrix() const {
    return cached().world;
}

Vec3 Transform::lossyScale() const {
    return parentOf(*this) ? cached().lossyScale : localScale;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(worldMatrix() * Vec4(local, 1.f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    // Children placed in world space (wheels, every step) share their parent's inverse.
    const WorldCache& c = cached();
    if (!c.inverseValid) {
        cache_.inverse = glm::inverse(c.world);
        cache_.inverseValid = true;
    }
    return Vec3(c.inverse * Vec4(world, 1.f));
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = AngleAxis(degrees, axis);
    // The offset from the point is turned and added back: (1, 0, 0) turned 90 degrees about +Y
    // around the origin lands at (0, 0, -1).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& worldTarget, const Vec3& up) {
    Vec3 dir = worldTarget - position();
    if (glm::length(dir) < 1e-9f) return;
    setRotation(LookRotation(dir, up));
}

}  // namespace bp
