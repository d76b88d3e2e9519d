/*
 * Turns the camera's transform and lens settings into matrices, and uses them to map world points
 * to pixels and back. Both mappings use the same projection times view product, so they agree with
 * each other. The viewport fractions are scaled by the drawable's size first.
 */
#include "render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "core/GameObject.h"

namespace bp {

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Mat4 world = glm::translate(Mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(world);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    float fov = Clamp(fieldOfView, 1.f, 179.f) * kDeg2Rad;
    float n = std::max(nearClip, 1e-3f);
    // Keeps far beyond near, since equal planes would divide by zero in the projection.
    float f = std::max(farClip, n * 1.001f);
    return glm::perspective(fov, std::max(aspect, 1e-3f), n, f);
}

Vec3 Camera::worldToScreen(const Vec3& p, Vec2 screen) const {
    Vec2 vp(screen.x * viewport.z, screen.y * viewport.w);
    Vec4 c = projectionMatrix(vp.x / std::max(vp.y, 1.f)) * viewMatrix() * Vec4(p, 1.f);
    if (std::fabs(c.w) < 1e-9f) return Vec3(-1.f);
    Vec3 ndc = Vec3(c) / c.w;
    // -3 * 0.5 + 0.5 gives the -1 that callers see.
    if (c.w < 0) ndc.z = -3.f;  // behind the camera: depth reads -1
    return Vec3(screen.x * viewport.x + (ndc.x * 0.5f + 0.5f) * vp.x,
                screen.y * viewport.y + (ndc.y * 0.5f + 0.5f) * vp.y, ndc.z * 0.5f + 0.5f);
}

void Camera::screenRay(Vec2 pixel, Vec2 screen, Vec3& origin, Vec3& direction) const {
    Vec2 vp(screen.x * viewport.z, screen.y * viewport.w);
    Vec2 ndc((pixel.x - screen.x * viewport.x) / std::max(vp.x, 1.f) * 2.f - 1.f,
             (pixel.y - screen.y * viewport.y) / std::max(vp.y, 1.f) * 2.f - 1.f);
    Mat4 inv = glm::inverse(projectionMatrix(vp.x / std::max(vp.y, 1.f)) * viewMatrix());
    // Unprojects the pixel at both depth ends, near (-1) and far (1); the ray runs from one to the
    // other.
    Vec4 a = inv * Vec4(ndc, -1.f, 1.f), b = inv * Vec4(ndc, 1.f, 1.f);
    origin = Vec3(a) / a.w;
    direction = glm::normalize(Vec3(b) / b.w - origin);
}

}  // namespace bp
