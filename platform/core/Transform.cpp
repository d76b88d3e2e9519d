#include "core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "core/GameObject.h"

namespace bp {

namespace {
const Transform* parentOf(const Transform& t) {
    GameObject* p = t.gameObject().parent();
    return p ? &p->transform() : nullptr;
}
}  // namespace

Vec3 Transform::position() const {
    const Transform* p = parentOf(*this);
    return p ? p->transformPoint(localPosition) : localPosition;
}

void Transform::setPosition(const Vec3& world) {
    const Transform* p = parentOf(*this);
    localPosition = p ? p->inverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
    const Transform* p = parentOf(*this);
    return p ? p->rotation() * localRotation : localRotation;
}

void Transform::setRotation(const Quat& world) {
    const Transform* p = parentOf(*this);
    localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1.f), localPosition) * glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

Mat4 Transform::worldMatrix() const {
    const Transform* p = parentOf(*this);
    return p ? p->worldMatrix() * localMatrix() : localMatrix();
}

Vec3 Transform::lossyScale() const {
    const Transform* p = parentOf(*this);
    return p ? p->lossyScale() * localScale : localScale;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(worldMatrix() * Vec4(local, 1.f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(worldMatrix()) * Vec4(world, 1.f));
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = AngleAxis(degrees, axis);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& worldTarget, const Vec3& up) {
    Vec3 dir = worldTarget - position();
    if (glm::length(dir) < 1e-9f) return;
    setRotation(LookRotation(dir, up));
}

}  // namespace bp
