// Triangle geometry shared by any number of MeshRenderers: positions, normals, vertex
// colours (sRGB RGBA8, multiplied with the material colour) and texture coordinates.
// A mesh is immutable once handed out as MeshPtr; renderers upload it once, keyed by id.
// Triangles wind so that cross(b - a, c - a) points out of the surface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"

namespace bp {

struct MeshVertex {
    Vec3 position{0.f};
    Vec3 normal{0.f, 1.f, 0.f};
    uint32_t color = 0xFFFFFFFFu;  // RGBA8, r in the lowest byte
    Vec2 uv{0.f};
};

class Mesh {
  public:
    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle

    uint64_t id() const { return id_; }
    size_t triangleCount() const { return indices.size() / 3; }
    // Axis-aligned bounds in mesh space, and the bounding sphere around their centre.
    Vec3 boundsMin{0.f}, boundsMax{0.f};
    Vec3 boundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
    float boundsRadius() const { return glm::length(boundsMax - boundsMin) * 0.5f; }
    void recalculateBounds();

  private:
    uint64_t id_;
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace bp
