// Position, rotation and scale of a scene object relative to its parent.
// World values come through the parent chain and are cached: a transform remembers the
// local values and the parent's cache stamp it last computed from and recomputes only
// when one of them changed, so a moved parent still moves its children with no
// bookkeeping by the callers (the local fields stay plain fields).
#pragma once

#include <cstdint>

#include "core/Math.h"

namespace bp {

class GameObject;

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    Vec3 localPosition{0.f};
    Quat localRotation{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale{1.f};

    GameObject& gameObject() const { return *owner_; }

    Vec3 position() const;
    void setPosition(const Vec3& world);
    Quat rotation() const;
    void setRotation(const Quat& world);
    // Both world values from one look at the cache (per-step loops over many objects).
    void worldPose(Vec3& position, Quat& rotation) const;
    Vec3 eulerAngles() const { return ToEuler(rotation()); }
    void setEulerAngles(const Vec3& deg) { setRotation(FromEuler(deg)); }
    Vec3 localEulerAngles() const { return ToEuler(localRotation); }
    void setLocalEulerAngles(const Vec3& deg) { localRotation = FromEuler(deg); }
    void setPositionAndRotation(const Vec3& p, const Quat& r) {
        setPosition(p);
        setRotation(r);
    }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    Mat4 localMatrix() const;
    Mat4 worldMatrix() const;
    Vec3 lossyScale() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

    void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
    // Turns by `degrees` about a world axis through a world point, moving and rotating.
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    // Turns by Euler degrees about the object's own axes.
    void rotateLocal(const Vec3& eulerDeg) { localRotation = localRotation * FromEuler(eulerDeg); }
    void lookAt(const Vec3& worldTarget, const Vec3& up = Vec3(0, 1, 0));

  private:
    friend class GameObject;
    struct WorldCache {
        Vec3 localPosition{0.f};
        Quat localRotation{1.f, 0.f, 0.f, 0.f};
        Vec3 localScale{1.f};
        const Transform* parent = nullptr;
        uint64_t parentStamp = 0;
        uint64_t stamp = 0;  // 0: never computed; otherwise unique to this computation
        Mat4 world{1.f};
        Quat rotation{1.f, 0.f, 0.f, 0.f};
        Vec3 lossyScale{1.f};
        Mat4 inverse{1.f};  // of `world`, worked out on first use
        bool inverseValid = false;
    };
    const WorldCache& cached() const;

    GameObject* owner_;
    mutable WorldCache cache_;
};

}  // namespace bp
