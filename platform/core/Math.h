// Vector and rotation helpers shared by every layer.
// World axes: +X right, +Y up, +Z forward. A positive yaw turns +Z towards +X
// (clockwise seen from above), so "positive steering is right" holds everywhere.
// Euler angles are degrees, applied Z, then X, then Y (yaw last).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bp {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;

inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.f, 1.f);
}
// a + (b - a) * t with t clamped to [0, 1].
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}

// Rotation of `degrees` about `axis` (need not be normalised).
Quat AngleAxis(float degrees, const Vec3& axis);
// Euler angles in degrees (x pitch, y yaw, z roll) to a rotation, Z then X then Y.
Quat FromEuler(const Vec3& degrees);
inline Quat FromEuler(float x, float y, float z) {
    return FromEuler(Vec3(x, y, z));
}
// The inverse of FromEuler; each angle in [0, 360).
Vec3 ToEuler(const Quat& q);
// Rotation whose +Z looks along `forward` with +Y as close to `up` as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Angle in degrees between two rotations.
float AngleBetween(const Quat& a, const Quat& b);
// Rotates from a towards b by at most maxDegrees.
Quat RotateTowards(const Quat& a, const Quat& b, float maxDegrees);
Quat Slerp(const Quat& a, const Quat& b, float t);
float DeltaAngle(float currentDeg, float targetDeg);  // shortest signed difference in (-180, 180]
float MoveTowards(float current, float target, float maxDelta);

}  // namespace bp
