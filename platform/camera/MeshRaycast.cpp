/*
 * Finds the nearest drawn triangle on a segment by discarding boxes from coarse to fine. gather()
 * turns the world's eligible renderers into entries holding a matrix, bounds and triangle groups;
 * raycast() then tests each entry's world box, its mesh box, the runs, the groups and finally the
 * triangles. Entries are a snapshot with plain object pointers, so gather again after objects move
 * or go away. Positions along a ray are fractions of the segment from 0 to 1, and become metres
 * only at the end.
 */
#include "camera/MeshRaycast.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "render/MeshRenderer.h"

namespace bp {

struct MeshRayScene::Chunks {
    struct Group {
        Vec3 lo, hi;
        std::vector<Vec3> tris;  // three corners each
    };
    std::vector<Group> groups;
    // Runs of sixteen groups with the bounds around them: two levels of boxes.
    struct Run {
        Vec3 lo, hi;
        size_t first, count;
    };
    // Each run covers groups[first] up to groups[first + count - 1], so a miss on its box skips
    // them all.
    std::vector<Run> runs;
};

namespace {

// The root counts as under itself, and a null object is under nothing.
bool under(const GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// Slab test; t along the segment in [0, 1].
bool segmentHitsBox(Vec3 o, Vec3 d, Vec3 lo, Vec3 hi, float& tEnter) {
    // Starting at 0 and 1 confines the overlap to the segment; one that begins inside the box
    // reports 0 as its entry.
    float t0 = 0.f, t1 = 1.f;
    for (int a = 0; a < 3; ++a) {
        // Parallel to this pair of faces, the segment can't be divided by d[a]; it passes only if
        // its start lies between them.
        if (std::fabs(d[a]) < 1e-9f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return false;
            continue;
        }
        float ta = (lo[a] - o[a]) / d[a], tb = (hi[a] - o[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        // With o 0, d 10 and a slab from 2 to 4, this axis narrows the range to 0.2..0.4.
        t0 = std::max(t0, ta), t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    tEnter = t0;
    return true;
}

// Möller-Trumbore, both faces; t along the segment.
bool segmentHitsTriangle(Vec3 o, Vec3 d, Vec3 a, Vec3 b, Vec3 c, float& t) {
    Vec3 e1 = b - a, e2 = c - a, p = glm::cross(d, e2);
    float det = glm::dot(e1, p);
    // A determinant near zero means the segment runs along the triangle's plane or the triangle
    // has no area. Taking the absolute value lets both windings through.
    if (std::fabs(det) < 1e-12f) return false;
    float inv = 1.f / det;
    Vec3 s = o - a;
    float u = glm::dot(s, p) * inv;
    if (u < 0.f || u > 1.f) return false;
    Vec3 q = glm::cross(s, e1);
    float v = glm::dot(d, q) * inv;
    if (v < 0.f || u + v > 1.f) return false;
    t = glm::dot(e2, q) * inv;
    return t >= 0.f && t <= 1.f;
}

// Triangles in index order are built shape by shape, so runs of them lie close together.
std::shared_ptr<const MeshRayScene::Chunks> chunksOf(const Mesh& m) {
    static std::unordered_map<uint64_t, std::weak_ptr<const MeshRayScene::Chunks>> cache;
    auto& slot = cache[m.id()];
    if (auto c = slot.lock()) return c;
    auto c = std::make_shared<MeshRayScene::Chunks>();
    const size_t n = m.vertices.size();
    const size_t perGroup = 32;
    // An incomplete triple at the end of the indices is ignored.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const uint32_t ia = m.indices[i], ib = m.indices[i + 1], ic = m.indices[i + 2];
        if (ia >= n || ib >= n || ic >= n) continue;  // a broken mesh; the renderer reports it
        // A new group opens after 32 triangles, that is 96 corners. Its bounds start inside out so
        // that the first corner sets both.
        if (c->groups.empty() || c->groups.back().tris.size() >= perGroup * 3)
            c->groups.push_back(
                {Vec3(std::numeric_limits<float>::max()), Vec3(-std::numeric_limits<float>::max()), {}});
        auto& g = c->groups.back();
        for (uint32_t k : {ia, ib, ic}) {
            const Vec3 p = m.vertices[k].position;
            g.tris.push_back(p);
            g.lo = glm::min(g.lo, p), g.hi = glm::max(g.hi, p);
        }
    }
    // The last run may be shorter: 40 groups make runs of 16, 16 and 8.
    for (size_t i = 0; i < c->groups.size(); i += 16) {
        MeshRayScene::Chunks::Run run{c->groups[i].lo, c->groups[i].hi, i,
                                      std::min<size_t>(16, c->groups.size() - i)};
        for (size_t k = i; k < i + run.count; ++k)
            run.lo = glm::min(run.lo, c->groups[k].lo), run.hi = glm::max(run.hi, c->groups[k].hi);
        c->runs.push_back(run);
    }
    // Forget meshes that are gone, now and then, so the table does not grow for ever.
    if (cache.size() > 4096) std::erase_if(cache, [](const auto& e) { return e.second.expired(); });
    slot = c;
    return c;
}

}  // namespace

void MeshRayScene::gather(const World& world, const MeshRayFilter& filter) {
    entries_.clear();
    world.forEachObject([&](GameObject& obj) {
        if (filter.ignoreRoot && under(&obj, filter.ignoreRoot)) return;
        if (filter.ignoreAlso && under(&obj, filter.ignoreAlso)) return;
        for (MeshRenderer* r : obj.getComponents<MeshRenderer>()) {
            if (!r->enabled() || !r->mesh || r->mesh->indices.empty()) continue;
            if (r->material.blend != BlendMode::Opaque) continue;  // glass, glows and pools
            const Mesh& m = *r->mesh;
            const Mat4 model = obj.transform().worldMatrix() * r->localOffset;
            // The world box around the mesh's: centre moved, half extents through |M|.
            const Vec3 c = Vec3(model * Vec4((m.boundsMin + m.boundsMax) * 0.5f, 1.f));
            const Vec3 h = (m.boundsMax - m.boundsMin) * 0.5f;
            // Absolute matrix columns give the largest reach on each world axis. Half extents (1,
            // 1, 5) turned 90 degrees about Y become (5, 1, 1), so the box holds the mesh at any
            // rotation.
            const glm::mat3 a(glm::abs(Vec3(model[0])), glm::abs(Vec3(model[1])), glm::abs(Vec3(model[2])));
            const Vec3 e = a * h;
            // Flat things (markings, ground slabs, kerbs) never block the view.
            if (2.f * e.y < filter.minHeight) continue;
            // Only x is compared to see whether a region is set; the filter's defaults of 1 and -1
            // switch the test off.
            if (filter.regionLo.x <= filter.regionHi.x &&
                (glm::any(glm::lessThan(c + e, filter.regionLo)) ||
                 glm::any(glm::greaterThan(c - e, filter.regionHi))))
                continue;
            entries_.push_back({&obj, model, chunksOf(m), m.boundsMin, m.boundsMax, c - e, c + e});
        }
    });
}

bool MeshRayScene::raycast(Vec3 from, Vec3 to, MeshRayHit& hit) const {
    const float length = glm::length(to - from);
    if (length < 1e-6f) return false;
    // Starts beyond the segment's end, so a hit at exactly 1 still counts and a value above 1
    // afterwards means nothing was hit.
    float best = 2.f;  // along the segment, 0..1
    const Vec3 dir = to - from;
    for (const Entry& e : entries_) {
        float enter = 0.f;
        // A box entered no sooner than the best hit can't hold a nearer one; the same cut is
        // repeated at each level below.
        if (!segmentHitsBox(from, dir, e.worldLo, e.worldHi, enter) || enter >= best) continue;
        const Mat4 inverse = glm::inverse(e.model);
        // Both ends go into mesh space and d is left unnormalised, so a fraction there is the same
        // fraction in the world, even under scale. Hits on differently scaled meshes can therefore
        // be compared directly.
        const Vec3 o = Vec3(inverse * Vec4(from, 1.f)), d = Vec3(inverse * Vec4(to, 1.f)) - o;
        if (!segmentHitsBox(o, d, e.lo, e.hi, enter) || enter >= best) continue;
        for (const auto& run : e.chunks->runs) {
            if (!segmentHitsBox(o, d, run.lo, run.hi, enter) || enter >= best) continue;
            for (size_t k = run.first; k < run.first + run.count; ++k) {
                const auto& g = e.chunks->groups[k];
                if (!segmentHitsBox(o, d, g.lo, g.hi, enter) || enter >= best) continue;
                for (size_t i = 0; i + 2 < g.tris.size(); i += 3) {
                    float t = 0.f;
                    if (segmentHitsTriangle(o, d, g.tris[i], g.tris[i + 1], g.tris[i + 2], t) && t < best) {
                        best = t;
                        hit.object = e.object;
                    }
                }
            }
        }
    }
    // On a miss the caller's hit is left unchanged.
    if (best > 1.f) return false;
    // A fraction of 0.3 on a 10 m segment gives 3 m.
    hit.distance = best * length;
    return true;
}

bool raycastMeshes(const World& world, Vec3 from, Vec3 to, const MeshRayFilter& filter, MeshRayHit& hit) {
    MeshRayScene scene;
    scene.gather(world, filter);
    return scene.raycast(from, to, hit);
}

}  // namespace bp
