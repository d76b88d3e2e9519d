/*
 * Limits how far the camera may sit from the focus and moves it along that line only. Each
 * LateUpdate gathers the nearby meshes once into scene_, casts one ray outwards from the focus and
 * four from the subject's top corners, and keeps the shortest distance found. That result is
 * blended into distance_, which carries over between frames. The position found on the transform
 * is taken as the wanted one, so whatever places the camera has to run first.
 */
#include "camera/CameraCollision.h"

#include <algorithm>
#include <cmath>

#include "core/World.h"

namespace bp {

void CameraCollision::LateUpdate() {
    GameObject* f = focus.get();
    if (!f) return;
    World& w = world();
    const Vec3 center = f->transform().position();
    const Vec3 wanted = transform().position();  // where the camera's placer put it this frame
    const Vec3 out = wanted - center;
    const float full = glm::length(out);
    // With the camera on the focus there is no direction to normalise.
    if (full < 1e-4f) return;
    const Vec3 dir = out / full;
    MeshRayFilter filter;
    filter.ignoreRoot = subject.get();
    filter.ignoreAlso = ignore.get();
    filter.regionLo = glm::min(center, wanted), filter.regionHi = glm::max(center, wanted);
    // The corner rays start outside the box around the focus line, so the region grows to hold all
    // eight corners; otherwise a mesh blocking only those rays would be culled.
    if (GameObject* s = subject.get())
        for (int i = 0; i < 8; ++i) {
            Vec3 local((i & 1) ? subjectMax.x : subjectMin.x, (i & 2) ? subjectMax.y : subjectMin.y,
                       (i & 4) ? subjectMax.z : subjectMin.z);
            Vec3 p = s->transform().transformPoint(local);
            filter.regionLo = glm::min(filter.regionLo, p), filter.regionHi = glm::max(filter.regionHi, p);
        }
    scene_.gather(w, filter);

    float allowed = full;
    MeshRayHit hit;
    if (scene_.raycast(center, wanted, hit)) allowed = std::min(allowed, hit.distance - margin);
    // The subject's corners: something beside the line to the focus can still hide them.
    if (GameObject* s = subject.get()) {
        // The corner rays aim at where the first ray would leave the camera, not at the wanted
        // position.
        const Vec3 probe = center + dir * std::max(allowed, minDistance);
        for (int i = 0; i < 8; ++i) {
            if ((i & 2) == 0) continue;  // the top four corners: the bottom ones sit in the ground's clutter
            Vec3 local((i & 1) ? subjectMax.x : subjectMin.x, subjectMax.y,
                       (i & 4) ? subjectMax.z : subjectMin.z);
            Vec3 corner = s->transform().transformPoint(local);
            if (scene_.raycast(corner, probe, hit)) {
                // Pull in to where the blocking surface crosses the camera's line, roughly.
                const float along =
                    glm::dot(corner + glm::normalize(probe - corner) * hit.distance - center, dir);
                // The hit point is projected onto the camera's line: one lying 7 m along it with a
                // 0.5 margin allows 6.5 m.
                allowed = std::min(allowed, along - margin);
            }
        }
    }
    // The inner min keeps the lower bound from passing the upper one when the camera is placed
    // closer than minDistance.
    allowed = Clamp(allowed, std::min(minDistance, full), full);

    const float dt = w.time().deltaTime;
    // A negative distance_ marks the first run, which takes the allowed distance directly. With no
    // time passing, the distance can shrink but not grow.
    if (distance_ < 0.f || allowed < distance_ || dt <= 0.f) {
        distance_ = dt <= 0.f && distance_ >= 0.f ? std::min(distance_, allowed) : allowed;
    } else {
        distance_ += (allowed - distance_) * (1.f - std::exp(-returnSpeed * dt));
        if (allowed - distance_ < 0.01f) distance_ = allowed;  // the last centimetre: there
    }
    distance_ = std::min(distance_, full);
    pulledIn_ = distance_ < full - 1e-3f;
    if (pulledIn_) transform().setPosition(center + dir * distance_);
}

void CameraCollision::remapRefs(const CloneMap& map) {
    map.apply(focus);
    map.apply(subject);
    map.apply(ignore);
}

}  // namespace bp
