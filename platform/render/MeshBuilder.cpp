// Low-poly geometry helpers. Every face is emitted through one place that orients it
// against the normal it should have, so windings stay outward under any transform.
#include "render/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace bp {

MeshBuilder::MeshBuilder() {
    // The identity at the bottom guarantees that stack_.back() exists before the first push.
    stack_.push_back(Mat4(1.f));
}

MeshBuilder& MeshBuilder::color(Color c) {
    color_ = c;
    // The packed form is what vertex() stamps on each corner, so a colour change affects only
    // geometry emitted afterwards.
    packed_ = packRgba8(c);
    return *this;
}
MeshBuilder& MeshBuilder::push(const Mat4& m) {
    // Multiplying on the right makes the newest matrix act on points first. After pushTranslate
    // (5,0,0) and pushRotate 90 about Y, the point (1,0,0) turns to (0,0,-1) and then moves to
    // (5,0,-1).
    stack_.push_back(stack_.back() * m);
    return *this;
}
MeshBuilder& MeshBuilder::pushTranslate(Vec3 t) {
    return push(glm::translate(Mat4(1.f), t));
}
MeshBuilder& MeshBuilder::pushRotate(float degrees, Vec3 axis) {
    // The axis may have any length except zero, which cannot be normalized.
    return push(glm::rotate(Mat4(1.f), degrees * kDeg2Rad, glm::normalize(axis)));
}
MeshBuilder& MeshBuilder::pop() {
    // The bottom matrix stays, so a surplus pop does nothing.
    if (stack_.size() > 1) stack_.pop_back();
    return *this;
}

Vec3 MeshBuilder::tp(Vec3 p) const {
    return Vec3(stack_.back() * Vec4(p, 1.f));
}
Vec3 MeshBuilder::tn(Vec3 n) const {
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling, where
    // the plain matrix would tilt them. Scaling x by 2 takes the normal (1,1,0) to (0.5,1,0)
    // before it is normalized. A result with no usable length becomes straight up.
    Vec3 r = glm::transpose(glm::inverse(glm::mat3(stack_.back()))) * n;
    float l = glm::length(r);
    return l > 1e-12f ? r / l : Vec3(0, 1, 0);
}

// Takes a position and normal that are already transformed; callers run them through tp() and tn()
// first. The returned index stays valid because vertices are only ever appended.
uint32_t MeshBuilder::vertex(Vec3 p, Vec3 n) {
    MeshVertex v;
    v.position = p;
    v.normal = n;
    v.color = packed_;
    // The uv is projected from above using transformed positions, so a texture runs on unbroken
    // across separately placed shapes.
    if (uvScale_ > 0) v.uv = Vec2(p.x, p.z) * uvScale_;
    mesh_.vertices.push_back(v);
    return uint32_t(mesh_.vertices.size() - 1);
}

namespace {
// Newell's normal of a polygon (any winding; length twice the area).
Vec3 newell(const std::vector<Vec3>& p) {
    // Summing over every edge still gives a normal when two corners coincide or the first three
    // lie on a line, which a single cross product would not. The unit square (0,0), (1,0), (1,1),
    // (0,1) in the XY plane sums to (0,0,2): twice its area, pointing at +Z.
    Vec3 n(0.f);
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec3& a = p[i];
        const Vec3& b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}
}  // namespace

// The caller's winding decides which way the face looks, since the normal is taken from the
// transformed corners in the order given.
MeshBuilder& MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c) {
    Vec3 A = tp(a), B = tp(b), C = tp(c);
    Vec3 n = glm::cross(B - A, C - A);
    float l = glm::length(n);
    // Slivers with almost no area are dropped before the division, which would otherwise produce
    // an undefined normal.
    if (l < 1e-12f) return *this;
    n /= l;
    uint32_t i0 = vertex(A, n), i1 = vertex(B, n), i2 = vertex(C, n);
    mesh_.indices.insert(mesh_.indices.end(), {i0, i1, i2});
    return *this;
}

// Corners must go round the outline in order, and that order sets the facing. All four share one
// flat normal, and the split runs along the a-c diagonal, so corners that are not quite planar
// fold there.
MeshBuilder& MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    std::vector<Vec3> pts = {tp(a), tp(b), tp(c), tp(d)};
    Vec3 n = newell(pts);
    float l = glm::length(n);
    if (l < 1e-12f) return *this;
    n /= l;
    uint32_t i[4];
    for (int k = 0; k < 4; ++k) i[k] = vertex(pts[size_t(k)], n);
    mesh_.indices.insert(mesh_.indices.end(), {i[0], i[1], i[2], i[0], i[2], i[3]});
    return *this;
}

// Points may be listed in either winding: the direction from `inside` to their centroid tells
// emitFace which side is out. `inside` therefore has to lie clearly behind the face, not in its
// plane.
MeshBuilder& MeshBuilder::polygonOutward(const std::vector<Vec3>& points, Vec3 inside) {
    if (points.size() < 3) return *this;
    Vec3 centroid(0.f);
    for (auto& p : points) centroid += p;
    centroid /= float(points.size());
    emitFace(points, centroid - inside);
    return *this;
}

// The orientation is decided after the transform, so a mirroring matrix still gives
// outward faces.
void MeshBuilder::emitFace(const std::vector<Vec3>& local, Vec3 wantLocal) {
    std::vector<Vec3> pts;
    pts.reserve(local.size());
    for (const Vec3& p : local) pts.push_back(tp(p));
    Vec3 n = newell(pts);
    float l = glm::length(n);
    if (l < 1e-12f) return;
    n /= l;
    // Only the sign matters here, so callers may pass a wanted direction of any non-zero length.
    // It goes through tn() to be compared in the same space as n.
    bool reversed = glm::dot(n, tn(wantLocal)) < 0;
    if (reversed) {
        std::reverse(pts.begin(), pts.end());
        n = -n;
    }
    // The uv and index steps below address this face's corners relative to its first vertex.
    uint32_t first = uint32_t(mesh_.vertices.size());
    for (const Vec3& p : pts) vertex(p, n);
    if (boxUvScale_ > 0) {
        // The face's dominant local axis picks the plane: sides map (across, up), so
        // vertical stripes in the texture stand upright on every side.
        Vec3 a = glm::abs(wantLocal);
        for (size_t i = 0; i < local.size(); ++i) {
            // The vertices were written in reversed order if the face was flipped, so the local
            // points must be read backwards too. With four corners, vertex 0 then came from
            // local[3].
            const Vec3& p = local[reversed ? local.size() - 1 - i : i];
            // Local positions are used, so the pattern moves and turns with the part. A tie goes
            // to y first and then to x. This replaces any uv that vertex() projected.
            Vec2 uv = a.y >= a.x && a.y >= a.z ? Vec2(p.x, p.z)
                      : a.x >= a.z             ? Vec2(p.z, p.y)
                                               : Vec2(p.x, p.y);
            mesh_.vertices[first + i].uv = uv * boxUvScale_;
        }
    }
    // A fan around the first corner covers the face properly only if it is convex. Five corners
    // give (0,1,2), (0,2,3) and (0,3,4).
    for (uint32_t i = 1; i + 1 < pts.size(); ++i)
        mesh_.indices.insert(mesh_.indices.end(), {first, first + i, first + i + 1});
}

MeshBuilder& MeshBuilder::box(Vec3 c, Vec3 size, float bevel) {
    Vec3 h = glm::abs(size) * 0.5f;
    // Limiting the bevel to 95% of the smallest half extent leaves some flat face on each side.
    // For size (2,1,4) the half extents are (1,0.5,2), so a bevel of 1 becomes 0.475. A negative
    // bevel becomes 0.
    float bv = Clamp(bevel, 0.f, std::min({h.x, h.y, h.z}) * 0.95f);
    // Point of the face with normal along `axis` at corner signs s.
    auto P = [&](int axis, Vec3 s) {
        // Pulls the corner in by the bevel on all axes, then puts the face's own axis back at full
        // extent. With half extents of 1 and a bevel of 0.1, the +X face has a corner at
        // (1,0.9,0.9).
        Vec3 p = s * (h - Vec3(bv));
        p[axis] = s[axis] * h[axis];
        return c + p;
    };
    for (int axis = 0; axis < 3; ++axis) {
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (float sa : {-1.f, 1.f}) {
            Vec3 n(0.f);
            n[axis] = sa;
            std::vector<Vec3> face;
            // The signs walk round the face without crossing; emitFace settles the winding.
            for (Vec2 q : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
                Vec3 s(0.f);
                s[axis] = sa, s[u] = q.x, s[v] = q.y;
                face.push_back(P(axis, s));
            }
            emitFace(face, n);
        }
    }
    // Without a bevel the corners of neighbouring faces coincide, so chamfers and corner triangles
    // would have no area.
    if (bv <= 0) return *this;
    // Edge chamfers: between the faces of axes a and b, along the third axis.
    for (int a = 0; a < 3; ++a) {
        int bAxis = (a + 1) % 3, along = (a + 2) % 3;
        for (float sa : {-1.f, 1.f})
            for (float sb : {-1.f, 1.f}) {
                Vec3 s0(0.f), s1(0.f);
                s0[a] = sa, s0[bAxis] = sb, s0[along] = -1;
                s1 = s0;
                s1[along] = 1;
                Vec3 n(0.f);
                n[a] = sa, n[bAxis] = sb;
                // Goes along the edge of one face and back along the edge of the other, so the
                // quad does not cross itself.
                emitFace({P(a, s0), P(a, s1), P(bAxis, s1), P(bAxis, s0)}, n);
            }
    }
    // Corner triangles.
    for (float sx : {-1.f, 1.f})
        for (float sy : {-1.f, 1.f})
            for (float sz : {-1.f, 1.f}) {
                Vec3 s(sx, sy, sz);
                // Each of the eight corners leaves a gap between one point from each of three
                // faces, and the sign vector itself is its outward direction.
                emitFace({P(0, s), P(1, s), P(2, s)}, s);
            }
    return *this;
}

MeshBuilder& MeshBuilder::frustum(float r0, float r1, float height, int segments, bool smooth, bool caps) {
    segments = std::max(segments, 3);
    // The slope is how far the side normal leans upwards per unit outwards. Radii 2 and 1 over
    // height 1 give slope 1, a 45 degree lean; equal radii give 0. The minimum height avoids
    // dividing by zero.
    float slope = (r0 - r1) / std::max(height, 1e-6f);
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * kPi * float(i) / float(segments), a1 = 2 * kPi * float(i + 1) / float(segments);
        Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        Vec3 b0 = d0 * r0, b1 = d1 * r0, t0 = d0 * r1 + Vec3(0, height, 0), t1 = d1 * r1 + Vec3(0, height, 0);
        if (!smooth) {
            // One normal direction, halfway between the two edges, serves the whole flat side.
            // With a zero radius two of its corners coincide, which newell() copes with.
            Vec3 mid = glm::normalize(d0 + d1);
            emitFace({b0, b1, t1, t0}, mid + Vec3(0, slope, 0));
            continue;
        }
        Vec3 n0 = glm::normalize(d0 + Vec3(0, slope, 0)), n1 = glm::normalize(d1 + Vec3(0, slope, 0));
        // Each segment has its own vertices, but those on a shared edge get the same normal as the
        // neighbour's, so the shading shows no seam.
        uint32_t ib0 = vertex(tp(b0), tn(n0)), ib1 = vertex(tp(b1), tn(n1));
        uint32_t it0 = vertex(tp(t0), tn(n0)), it1 = vertex(tp(t1), tn(n1));
        auto tri = [&](uint32_t x, uint32_t y, uint32_t z) {
            const auto& V = mesh_.vertices;
            Vec3 g = glm::cross(V[y].position - V[x].position, V[z].position - V[x].position);
            // At a cone's tip one of the two triangles collapses and is left out.
            if (glm::length(g) < 1e-12f) return;
            // The smooth normals point outwards, so a triangle facing against their sum has two
            // corners swapped. This also covers mirroring transforms.
            if (glm::dot(g, V[x].normal + V[y].normal + V[z].normal) < 0) std::swap(y, z);
            mesh_.indices.insert(mesh_.indices.end(), {x, y, z});
        };
        tri(ib0, ib1, it1);
        tri(ib0, it1, it0);
    }
    if (caps) {
        // Caps get their own ring of vertices with flat normals, which keeps the rim sharp even
        // when the side is smooth.
        std::vector<Vec3> bottom, top;
        for (int i = 0; i < segments; ++i) {
            float a = 2 * kPi * float(i) / float(segments);
            Vec3 d(std::cos(a), 0, std::sin(a));
            bottom.push_back(d * r0);
            top.push_back(d * r1 + Vec3(0, height, 0));
        }
        if (r0 > 0) emitFace(bottom, Vec3(0, -1, 0));
        if (r1 > 0) emitFace(top, Vec3(0, 1, 0));
    }
    return *this;
}

MeshBuilder& MeshBuilder::cylinder(float radius, float height, int segments, bool smooth, bool caps) {
    return frustum(radius, radius, height, segments, smooth, caps);
}

MeshBuilder& MeshBuilder::cylinderBetween(Vec3 a, Vec3 b, float radius, int segments, bool smooth) {
    Vec3 d = b - a;
    float len = glm::length(d);
    // Nearly equal end points give no direction to build a frame from.
    if (len < 1e-6f) return *this;
    Vec3 y = d / len;
    // For a nearly vertical direction the cross product with up shrinks towards zero, so the X
    // axis stands in.
    Vec3 x = std::fabs(y.y) < 0.99f ? glm::normalize(glm::cross(Vec3(0, 1, 0), y)) : Vec3(1, 0, 0);
    Vec3 z = glm::cross(x, y);
    Mat4 m(Vec4(x, 0), Vec4(y, 0), Vec4(z, 0), Vec4(a, 1));
    // The frame sends local Y along the segment and the origin to a. Pushing it on top of the
    // current matrix and popping afterwards leaves the caller's transform as it was.
    push(m);
    cylinder(radius, len, segments, smooth, true);
    return pop();
}

MeshBuilder& MeshBuilder::sphere(Vec3 c, float radius, int segments, int rings, bool smooth) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    auto P = [&](int i, int j) {
        // Rows run from the bottom pole at -90 degrees to the top at +90; two rings put the middle
        // row on the equator. P returns a unit direction, which serves as both offset and normal.
        float th = kPi * float(j) / float(rings) - kPi / 2;
        float ph = 2 * kPi * float(i) / float(segments);
        return Vec3(std::cos(th) * std::cos(ph), std::sin(th), std::cos(th) * std::sin(ph));
    };
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            Vec3 d00 = P(i, j), d10 = P(i + 1, j), d11 = P(i + 1, j + 1), d01 = P(i, j + 1);
            if (!smooth) {
                std::vector<Vec3> pts;
                for (Vec3 d : {d00, d10, d11, d01}) {
                    Vec3 p = c + d * radius;
                    // In the rows touching a pole two corners meet, so near-duplicates are dropped
                    // and the patch becomes a triangle.
                    if (pts.empty() || glm::length(p - pts.back()) > 1e-6f) pts.push_back(p);
                }
                if (pts.size() >= 3 && glm::length(pts.front() - pts.back()) < 1e-6f) pts.pop_back();
                // The sum of the corner directions points away from the centre.
                if (pts.size() >= 3) emitFace(pts, d00 + d10 + d11 + d01);
                continue;
            }
            uint32_t v[4];
            Vec3 ds[4] = {d00, d10, d11, d01};
            for (int k = 0; k < 4; ++k) v[k] = vertex(tp(c + ds[k] * radius), tn(ds[k]));
            for (auto t :
                 {std::array<uint32_t, 3>{v[0], v[1], v[2]}, std::array<uint32_t, 3>{v[0], v[2], v[3]}}) {
                const auto& V = mesh_.vertices;
                Vec3 g = glm::cross(V[t[1]].position - V[t[0]].position, V[t[2]].position - V[t[0]].position);
                if (glm::length(g) < 1e-12f) continue;
                // Winding is checked against the transformed normals, so the triangle faces
                // outwards whichever way the patch was walked.
                if (glm::dot(g, V[t[0]].normal + V[t[1]].normal + V[t[2]].normal) < 0) std::swap(t[1], t[2]);
                mesh_.indices.insert(mesh_.indices.end(), t.begin(), t.end());
            }
        }
    return *this;
}

MeshBuilder& MeshBuilder::lathe(const std::vector<Vec2>& profile, int segments, bool smooth) {
    segments = std::max(segments, 3);
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        // Profile points are (radius, height) pairs turned around the Y axis. Repeated points are
        // skipped because they give no tangent.
        Vec2 p0 = profile[k], p1 = profile[k + 1];
        Vec2 t = p1 - p0;
        if (glm::length(t) < 1e-7f) continue;
        // Walking up the outside of the profile, the outward normal is the tangent turned clockwise.
        Vec2 n2 = glm::normalize(Vec2(t.y, -t.x));
        for (int i = 0; i < segments; ++i) {
            float a0 = 2 * kPi * float(i) / float(segments), a1 = 2 * kPi * float(i + 1) / float(segments);
            Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
            Vec3 q00 = d0 * p0.x + Vec3(0, p0.y, 0), q10 = d1 * p0.x + Vec3(0, p0.y, 0);
            Vec3 q01 = d0 * p1.x + Vec3(0, p1.y, 0), q11 = d1 * p1.x + Vec3(0, p1.y, 0);
            Vec3 n0 = d0 * n2.x + Vec3(0, n2.y, 0), n1 = d1 * n2.x + Vec3(0, n2.y, 0);
            if (!smooth) {
                std::vector<Vec3> pts;
                for (Vec3 q : {q00, q10, q11, q01})
                    if (pts.empty() || glm::length(q - pts.back()) > 1e-6f) pts.push_back(q);
                if (pts.size() >= 3 && glm::length(pts.front() - pts.back()) < 1e-6f) pts.pop_back();
                if (pts.size() >= 3) emitFace(pts, n0 + n1);
                continue;
            }
            // Normals belong to one profile step, so smoothing works around the axis only and the
            // bends between steps stay sharp.
            uint32_t v00 = vertex(tp(q00), tn(n0)), v10 = vertex(tp(q10), tn(n1));
            uint32_t v01 = vertex(tp(q01), tn(n0)), v11 = vertex(tp(q11), tn(n1));
            for (auto tr : {std::array<uint32_t, 3>{v00, v10, v11}, std::array<uint32_t, 3>{v00, v11, v01}}) {
                const auto& V = mesh_.vertices;
                Vec3 g =
                    glm::cross(V[tr[1]].position - V[tr[0]].position, V[tr[2]].position - V[tr[0]].position);
                if (glm::length(g) < 1e-12f) continue;
                if (glm::dot(g, V[tr[0]].normal + V[tr[1]].normal + V[tr[2]].normal) < 0)
                    std::swap(tr[1], tr[2]);
                mesh_.indices.insert(mesh_.indices.end(), tr.begin(), tr.end());
            }
        }
    }
    return *this;
}

// Ear clipping: repeatedly cuts off a convex corner whose triangle holds no other point. The
// result indexes into poly, three per triangle, counter-clockwise. A simple outline of n points
// normally yields n - 2 triangles, so a six-point L gives four.
std::vector<uint32_t> triangulatePolygon(const std::vector<Vec2>& poly) {
    std::vector<uint32_t> out;
    size_t n = poly.size();
    if (n < 3) return out;
    // Accumulates twice the signed area, positive for a counter-clockwise outline.
    float area = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2& a = poly[i];
        const Vec2& b = poly[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    std::vector<uint32_t> idx(n);
    for (size_t i = 0; i < n; ++i) idx[i] = uint32_t(area >= 0 ? i : n - 1 - i);  // counter-clockwise order
    auto cross2 = [](Vec2 a, Vec2 b, Vec2 c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    size_t guard = 0;
    while (idx.size() > 3 && guard++ < 10 * n) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            uint32_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            Vec2 a = poly[ia], b = poly[ib], c = poly[ic];
            // Corners on a straight line are passed over as well, since they would make an empty
            // triangle.
            if (cross2(a, b, c) <= 1e-9f) continue;  // reflex
            bool inside = false;
            for (uint32_t j : idx) {
                if (j == ia || j == ib || j == ic) continue;
                Vec2 p = poly[j];
                // Points on the triangle's border count as inside, so an ear that touches another
                // corner is refused.
                if (cross2(a, b, p) >= 0 && cross2(b, c, p) >= 0 && cross2(c, a, p) >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.insert(out.end(), {ia, ib, ic});
            // Removing the tip shifts the later entries, so the scan starts again from the
            // beginning.
            idx.erase(idx.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple: give up on the rest
    }
    // The final three corners are emitted without an ear test. If clipping stopped early, the
    // triangles found so far are still returned.
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    return out;
}

MeshBuilder& MeshBuilder::extrude(const std::vector<Vec2>& outline, float z0, float z1) {
    size_t n = outline.size();
    if (n < 3) return *this;
    // Ordering the depths makes z0 the end that faces -Z and z1 the end that faces +Z.
    if (z1 < z0) std::swap(z0, z1);
    // The outline may be concave, which emitFace's fan cannot fill, so the caps are cut into
    // triangles first.
    auto tris = triangulatePolygon(outline);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        Vec2 a = outline[tris[t]], b = outline[tris[t + 1]], c = outline[tris[t + 2]];
        emitFace({Vec3(a, z0), Vec3(b, z0), Vec3(c, z0)}, Vec3(0, 0, -1));
        emitFace({Vec3(a, z1), Vec3(b, z1), Vec3(c, z1)}, Vec3(0, 0, 1));
    }
    float area = 0;
    for (size_t i = 0; i < n; ++i)
        area += outline[i].x * outline[(i + 1) % n].y - outline[(i + 1) % n].x * outline[i].y;
    // The sign of the area tells the outline's winding, so walls face outwards for either order.
    float s = area >= 0 ? 1.f : -1.f;
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = outline[i], b = outline[(i + 1) % n];
        Vec2 e = b - a;
        // An outline that repeats its first point at the end would otherwise ask for a wall of no
        // width.
        if (glm::length(e) < 1e-7f) continue;
        // This is the edge turned clockwise. On a counter-clockwise square the bottom edge (1,0)
        // gives (0,-1), which is down and out.
        Vec3 want(s * e.y, -s * e.x, 0.f);
        emitFace({Vec3(a, z0), Vec3(b, z0), Vec3(b, z1), Vec3(a, z1)}, want);
    }
    return *this;
}

MeshBuilder& MeshBuilder::quadXZ(Vec3 c, Vec2 size, float yawDegrees) {
    float a = yawDegrees * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    Vec2 h = size * 0.5f;
    // Positive yaw turns +Z towards +X.
    auto P = [&](float x, float z) { return c + Vec3(x * cs + z * sn, 0, -x * sn + z * cs); };
    Vec3 p[4] = {P(-h.x, -h.y), P(h.x, -h.y), P(h.x, h.y), P(-h.x, h.y)};
    Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Vec3 n = tn(Vec3(0, 1, 0));
    uint32_t i[4];
    for (int k = 0; k < 4; ++k) {
        i[k] = vertex(tp(p[k]), n);
        // The quad's own 0 to 1 mapping applies only when no projected scale is set.
        if (uvScale_ <= 0) mesh_.vertices[i[k]].uv = uv[k];
    }
    // Seen from above (+Y) the order 0-1-2-3 runs so that cross(p1 - p0, p2 - p0) is -Y
    // for this layout; emit 0-2-1 and 0-3-2 to face up.
    Vec3 g = glm::cross(mesh_.vertices[i[1]].position - mesh_.vertices[i[0]].position,
                        mesh_.vertices[i[2]].position - mesh_.vertices[i[0]].position);
    // The test uses transformed corners, so the face still looks along n under a mirroring matrix.
    if (glm::dot(g, n) >= 0)
        mesh_.indices.insert(mesh_.indices.end(), {i[0], i[1], i[2], i[0], i[2], i[3]});
    else
        mesh_.indices.insert(mesh_.indices.end(), {i[0], i[2], i[1], i[0], i[3], i[2]});
    return *this;
}

MeshBuilder& MeshBuilder::stripXZ(const std::vector<Vec2>& pts, float width, float y, bool closed) {
    size_t n = pts.size();
    if (n < 2) return *this;
    float hw = width * 0.5f;
    auto segNormal = [&](size_t i) {
        Vec2 d = pts[(i + 1) % n] - pts[i];
        float l = glm::length(d);
        // Coinciding points have no direction, so +X is assumed.
        d = l > 1e-7f ? d / l : Vec2(1, 0);
        return Vec2(-d.y, d.x);
    };
    std::vector<Vec2> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
        bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
        // An end point of an open strip has one neighbouring segment and uses its normal twice,
        // which cuts the end off square.
        Vec2 nPrev = hasPrev ? segNormal((i + n - 1) % n) : segNormal(i);
        Vec2 nNext = hasNext ? segNormal(i) : nPrev;
        Vec2 m = nPrev + nNext;
        float ml = glm::length(m);
        // Where the path doubles back the two normals cancel, leaving no bisector to normalize.
        m = ml > 1e-6f ? m / ml : nNext;
        // Moving further out along the bisector keeps the strip's width through a bend. At a right
        // angle the dot product is 0.707, so a half width of 1 gives 1.414. The 0.25 floor limits
        // spikes at sharp turns to four half widths.
        float k = hw / std::max(0.25f, glm::dot(m, nNext));
        left[i] = pts[i] + m * k;
        right[i] = pts[i] - m * k;
    }
    // A closed strip has one more segment, joining the last point to the first.
    size_t segs = closed ? n : n - 1;
    Vec3 up = tn(Vec3(0, 1, 0));
    for (size_t i = 0; i < segs; ++i) {
        size_t j = (i + 1) % n;
        Vec3 a(left[i].x, y, left[i].y), b(left[j].x, y, left[j].y), c(right[j].x, y, right[j].y),
            d(right[i].x, y, right[i].y);
        uint32_t v[4] = {vertex(tp(a), up), vertex(tp(b), up), vertex(tp(c), up), vertex(tp(d), up)};
        Vec3 g = glm::cross(mesh_.vertices[v[1]].position - mesh_.vertices[v[0]].position,
                            mesh_.vertices[v[2]].position - mesh_.vertices[v[0]].position);
        if (glm::dot(g, up) >= 0)
            mesh_.indices.insert(mesh_.indices.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        else
            mesh_.indices.insert(mesh_.indices.end(), {v[0], v[2], v[1], v[0], v[3], v[2]});
    }
    return *this;
}

MeshBuilder& MeshBuilder::append(const Mesh& m) {
    // Incoming indices count from the other mesh's first vertex, so they are shifted by what is
    // already here. Colours and uvs are kept from the source, not taken from the builder's current
    // settings.
    uint32_t base = uint32_t(mesh_.vertices.size());
    for (const auto& v : m.vertices) {
        MeshVertex w = v;
        w.position = tp(v.position);
        w.normal = tn(v.normal);
        mesh_.vertices.push_back(w);
    }
    for (uint32_t i : m.indices) mesh_.indices.push_back(base + i);
    return *this;
}

Mesh MeshBuilder::toMesh(std::string name) const {
    // Works on a copy, so the builder can go on adding geometry afterwards. Bounds are computed
    // here because adding vertices does not maintain them.
    Mesh m = mesh_;
    m.name = std::move(name);
    m.recalculateBounds();
    return m;
}

MeshPtr MeshBuilder::build(std::string name) const {
    // Mesh declares its own copy operations and so has no implicit move: the shared mesh is copied
    // from the temporary and carries an id of its own.
    return std::make_shared<const Mesh>(toMesh(std::move(name)));
}

}  // namespace bp
