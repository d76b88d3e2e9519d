/*
 * Gives each Mesh object its own process-wide id and computes its bounds; copying or assigning
 * duplicates the geometry but draws a fresh id, so a cache keyed by id sees new contents.
 */
#include "render/Mesh.h"

#include <atomic>

namespace bp {

namespace {
uint64_t nextMeshId() {
    static std::atomic<uint64_t> counter{1};
    return counter++;
}
}  // namespace

Mesh::Mesh() : id_(nextMeshId()) {}
Mesh::Mesh(const Mesh& o)
    : name(o.name),
      vertices(o.vertices),
      indices(o.indices),
      boundsMin(o.boundsMin),
      boundsMax(o.boundsMax),
      id_(nextMeshId()) {}
Mesh& Mesh::operator=(const Mesh& o) {
    name = o.name, vertices = o.vertices, indices = o.indices, boundsMin = o.boundsMin,
    boundsMax = o.boundsMax;
    id_ = nextMeshId();
    return *this;
}

void Mesh::recalculateBounds() {
    if (vertices.empty()) {
        // With no vertices, centre and radius both come out as zero.
        boundsMin = boundsMax = Vec3(0.f);
        return;
    }
    boundsMin = boundsMax = vertices[0].position;
    for (const auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

}  // namespace bp
