// Rays against what is drawn rather than what collides: every active, opaque mesh
// renderer's triangles, so scenery without a collider (buildings, backdrops, signs)
// counts as much as a wall. A MeshRayScene gathers the candidates once (per frame) and
// answers many rays; each mesh keeps a coarse grouping of its triangles by bounds, so a
// merged backdrop of thousands of triangles costs a few box tests per ray.
#pragma once

#include <memory>
#include <vector>

#include "core/GameObject.h"
#include "core/Math.h"
#include "core/World.h"

namespace bp {

class Mesh;

struct MeshRayFilter {
    const GameObject* ignoreRoot = nullptr;  // this object and everything under it is not hit
    const GameObject* ignoreAlso = nullptr;  // and this one's tree (a marker over the subject)
    // Meshes lower than this over their whole extent (markings, ground slabs, kerbs) are
    // left out: a camera may look across them.
    float minHeight = 0.45f;
    // Only meshes whose bounds touch this world box (all of them when lo > hi): the region
    // the rays will cross.
    Vec3 regionLo{1.f}, regionHi{-1.f};
};

struct MeshRayHit {
    float distance = 0.f;  // metres from `from`
    GameObject* object = nullptr;
};

class MeshRayScene {
  public:
    void gather(const World& world, const MeshRayFilter& filter);
    // Nearest hit on the segment `from` -> `to`; false when nothing is in the way.
    bool raycast(Vec3 from, Vec3 to, MeshRayHit& hit) const;

    struct Chunks;  // per mesh: its triangles in groups, each with its bounds

  private:
    struct Entry {
        GameObject* object;
        Mat4 model;
        std::shared_ptr<const Chunks> chunks;
        Vec3 lo, hi;            // mesh-space bounds
        Vec3 worldLo, worldHi;  // the box around them in the world, tested first
    };
    std::vector<Entry> entries_;
};

// One ray, gathering as it goes (tests, one-off checks).
bool raycastMeshes(const World& world, Vec3 from, Vec3 to, const MeshRayFilter& filter, MeshRayHit& hit);

}  // namespace bp
