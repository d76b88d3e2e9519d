// Builds low-poly meshes in code: bevelled boxes, cylinders, cones, spheres, extrusions
// of 2D outlines, lathes of profiles, flat strips on the ground, all flat-shaded (each
// face its own normal, the faceted look) unless asked smooth, coloured per vertex with
// the current colour, under a transform stack.
//
//   MeshBuilder b;
//   b.color(rgbHex(0xFFC107)).box({0, 1, 0}, {2.5f, 2, 11}, 0.12f);
//   b.push(glm::translate(Mat4(1), {0, 3, 0})).color(Color(1)).cylinder(0.1f, 2, 8).pop();
//   MeshPtr mesh = b.build("bus_body");
#pragma once

#include <string>
#include <vector>

#include "render/Color.h"
#include "render/Mesh.h"

namespace bp {

class MeshBuilder {
  public:
    MeshBuilder();

    MeshBuilder& color(Color c);
    Color currentColor() const { return color_; }
    // Transform stack: push multiplies onto the current matrix.
    MeshBuilder& push(const Mat4& m);
    MeshBuilder& pushTranslate(Vec3 t);
    MeshBuilder& pushRotate(float degrees, Vec3 axis);
    MeshBuilder& pop();

    // ---- primitives (in the current transform; sizes in metres)
    // Box of full size `size` around `center`; bevel > 0 chamfers every edge by that much.
    MeshBuilder& box(Vec3 center, Vec3 size, float bevel = 0.f);
    // Along +Y from y = 0 to `height`, centred on the Y axis; smooth sides or faceted.
    MeshBuilder& cylinder(float radius, float height, int segments, bool smooth = true, bool caps = true);
    // Tapered cylinder (frustum): bottom radius r0, top radius r1 (0 gives a cone).
    MeshBuilder& frustum(float r0, float r1, float height, int segments, bool smooth = false,
                         bool caps = true);
    // Cylinder from a to b.
    MeshBuilder& cylinderBetween(Vec3 a, Vec3 b, float radius, int segments, bool smooth = true);
    MeshBuilder& sphere(Vec3 center, float radius, int segments = 10, int rings = 6, bool smooth = false);
    // Revolves `profile` (radius, y) pairs, bottom to top, around the Y axis.
    MeshBuilder& lathe(const std::vector<Vec2>& profile, int segments, bool smooth = true);
    // Extrudes a simple polygon in the XY plane (either winding, concave allowed) along Z
    // from z0 to z1, capped on both ends.
    MeshBuilder& extrude(const std::vector<Vec2>& outline, float z0, float z1);
    // Flat shapes facing +Y (a little above y = 0 to sit on the ground without fighting it).
    MeshBuilder& quadXZ(Vec3 center, Vec2 size, float yawDegrees = 0.f);
    // A flat band of `width` along the polyline `points` (XZ); closed joins the ends.
    MeshBuilder& stripXZ(const std::vector<Vec2>& points, float width, float y, bool closed = false);
    // A single face; its normal is cross(b - a, c - a).
    MeshBuilder& triangle(Vec3 a, Vec3 b, Vec3 c);
    MeshBuilder& quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);
    // Planar convex polygon whose normal points away from `inside`.
    MeshBuilder& polygonOutward(const std::vector<Vec3>& points, Vec3 inside);
    MeshBuilder& append(const Mesh& mesh);

    // Texture coordinates for the next faces: world XZ (ground) or none.
    MeshBuilder& planarUv(float metresPerRepeat) {
        uvScale_ = metresPerRepeat > 0 ? 1.f / metresPerRepeat : 0.f;
        return *this;
    }

    // Texture coordinates for the next flat faces, projected along each face's own axis in
    // the builder's local space (sides: across and up, tops: x and z), one repeat per
    // `metresPerRepeat`; 0 stops. For corrugation, planks, bricks on boxes.
    MeshBuilder& boxUv(float metresPerRepeat) {
        boxUvScale_ = metresPerRepeat > 0 ? 1.f / metresPerRepeat : 0.f;
        return *this;
    }

    size_t vertexCount() const { return mesh_.vertices.size(); }
    Mesh toMesh(std::string name) const;
    MeshPtr build(std::string name) const;

  private:
    uint32_t vertex(Vec3 p, Vec3 n);
    // A planar polygon in local space, wound so its normal agrees with wantLocal.
    void emitFace(const std::vector<Vec3>& local, Vec3 wantLocal);
    Vec3 tp(Vec3 p) const;
    Vec3 tn(Vec3 n) const;

    Mesh mesh_;
    std::vector<Mat4> stack_;
    Color color_{1.f};
    uint32_t packed_ = 0xFFFFFFFFu;
    float uvScale_ = 0.f;
    float boxUvScale_ = 0.f;
};

// Triangulates a simple polygon (ear clipping); returns index triples into `poly`.
std::vector<uint32_t> triangulatePolygon(const std::vector<Vec2>& poly);

}  // namespace bp
