/*
 * Turns Euler degrees, axes and look directions into quaternions and back, and moves angles and
 * scalars towards targets by bounded steps. FromEuler and ToEuler rely on the same product, yaw
 * times pitch times roll, so neither can change its order alone. The functions keep no state, and
 * several have a fallback for zero-length input.
 */
#include "core/Math.h"

#include <cmath>

namespace bp {

Quat AngleAxis(float degrees, const Vec3& axis) {
    float len = glm::length(axis);
    if (len < 1e-12f) return Quat(1, 0, 0, 0);
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat FromEuler(const Vec3& d) {
    Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

namespace {
float wrap360(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0) a += 360.f;
    // Adding 360 to a tiny negative such as -1e-9 rounds to exactly 360 in float, so this second
    // test brings it back to 0.
    if (a >= 360.f) a -= 360.f;
    return a;
}
}  // namespace

Vec3 ToEuler(const Quat& qIn) {
    // R = Ry * Rx * Rz; read the matrix back.
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);
    // glm is column-major: m[col][row].
    float r12 = m[2][1];  // row 1, col 2
    float sx = -r12;
    // Rounding can push the sine just past 1, where asin would return NaN. A pitch of 30 gives r12
    // = -0.5, so sx = 0.5 and x = 30 degrees.
    sx = Clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);  // r02, r22
        z = std::atan2(m[0][1], m[1][1]);  // r10, r11
    } else {
        y = std::atan2(-m[0][2], m[0][0]);  // gimbal lock: fold roll into yaw
        z = 0;
    }
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = glm::length(forward) < 1e-9f ? Vec3(0, 0, 1) : glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(1, 0, 0), f);
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float AngleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = Clamp(d, 0.f, 1.f);
    return 2.f * std::acos(d) * kRad2Deg;
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

Quat RotateTowards(const Quat& a, const Quat& b, float maxDegrees) {
    float angle = AngleBetween(a, b);
    if (angle < 1e-6f) return b;
    return glm::slerp(a, b, std::min(1.f, maxDegrees / angle));
}

float DeltaAngle(float current, float target) {
    float d = std::fmod(target - current, 360.f);
    // From 350 to 10 the raw difference is -340, and adding 360 gives the short way, 20.
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace bp
