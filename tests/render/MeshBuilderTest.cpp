// What can go wrong in built geometry: faces wound inwards (they vanish under back-face
// culling), normals that disagree with the winding (wrong lighting), open or doubled
// shells (the signed volume is off) and bounds that do not hold the vertices.
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "game/art/BusArt.h"
#include "game/art/GroundArt.h"
#include "game/art/LevelArt.h"
#include "game/art/PropArt.h"
#include "game/levels/LevelData.h"
#include "render/MeshBuilder.h"

namespace bp {
namespace {

// Signed volume by the divergence theorem: positive and equal to the solid's volume
// exactly when the shell is closed and every face winds outwards.
double signedVolume(const Mesh& m) {
    // Each triangle and the origin span a tetrahedron, and their signed volumes are summed. Over a
    // closed shell the parts outside the solid cancel, so the result doesn't depend on where the
    // solid stands; with a hole it would. The sum is kept in double so that many small terms of
    // both signs don't lose precision.
    double v = 0;
    // Testing i + 2 against the size, rather than subtracting from it, keeps the unsigned
    // arithmetic from wrapping on an empty mesh, which yields 0.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3& a = m.vertices[m.indices[i]].position;
        const Vec3& b = m.vertices[m.indices[i + 1]].position;
        const Vec3& c = m.vertices[m.indices[i + 2]].position;
        v += double(glm::dot(a, glm::cross(b, c))) / 6.0;
    }
    return v;
}

// Triangles whose winding disagrees with the normals stored at their corners.
int windingMismatches(const Mesh& m) {
    // An empty mesh also gives 0 here, so callers check for triangles separately.
    int bad = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        Vec3 g = glm::cross(b.position - a.position, c.position - a.position);
        // The cross product's length is twice the triangle's area. A triangle collapsed to a line
        // or point faces no direction, so it can't disagree with its normals.
        if (glm::length(g) < 1e-9f) continue;
        // Summing the three normals compares the face with their average direction, which lets
        // smooth shading tilt each corner away from the flat face. A perpendicular or zero sum
        // counts as a mismatch.
        if (glm::dot(g, a.normal + b.normal + c.normal) <= 0) ++bad;
    }
    return bad;
}

// One solid and its volume before any transform is applied; the test scales that volume for each
// matrix.
struct SolidCase {
    const char* name;
    std::function<void(MeshBuilder&)> build;
    double volume;  // analytic; faceted shapes are a little smaller than the round ones
    // A fraction of the expected volume, not an absolute amount: 0.05 on the cylinder's 6.28
    // allows about 0.31.
    double tolerance;
};

// Every solid is built under every transform. The winding check alone would accept a shell whose
// faces and normals both point inwards; the signed volume catches that because it turns negative.
TEST(MeshBuilder, ClosedSolidsWindOutwardUnderAnyTransform) {
    const float pi = kPi;
    std::vector<Vec2> ell = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}};  // concave L, area 4
    // The same outline walked backwards. Its case also swaps the two extrusion ends, yet must give
    // the same solid: area 4 times depth 2 is 8.
    std::vector<Vec2> ellCw(ell.rbegin(), ell.rend());
    std::vector<SolidCase> cases = {
        {"box",
         [](MeshBuilder& b) {
             b.box({1, 2, 3}, {2, 3, 4});
         },
         24.0, 1e-4},
        {"bevelled box",
         [](MeshBuilder& b) {
             b.box({0, 0, 0}, {2, 2, 2}, 0.2f);
         },
         8.0 - 0.45, 0.1},
        {"faceted cylinder", [](MeshBuilder& b) { b.cylinder(1.f, 2.f, 32, false); }, pi * 2.0, 0.05},
        {"smooth cylinder", [](MeshBuilder& b) { b.cylinder(1.f, 2.f, 32, true); }, pi * 2.0, 0.05},
        {"cone", [](MeshBuilder& b) { b.frustum(1.f, 0.f, 3.f, 32); }, pi, 0.05},
        {"sphere",
         [](MeshBuilder& b) {
             b.sphere({0, 0, 0}, 1.f, 24, 16, true);
         },
         4.0 / 3.0 * pi, 0.05},
        {"faceted sphere",
         [](MeshBuilder& b) {
             b.sphere({0, 0, 0}, 1.f, 24, 16, false);
         },
         4.0 / 3.0 * pi, 0.05},
        {"lathe",
         [](MeshBuilder& b) {
             b.lathe({{0, 0}, {1, 0}, {1, 2}, {0, 2}}, 32);
         },
         pi * 2.0, 0.05},
        {"concave extrusion", [&](MeshBuilder& b) { b.extrude(ell, 0.f, 2.f); }, 8.0, 1e-4},
        {"clockwise extrusion", [&](MeshBuilder& b) { b.extrude(ellCw, 2.f, 0.f); }, 8.0, 1e-4},
        {"cylinder between",
         [](MeshBuilder& b) {
             b.cylinderBetween({0, 0, 0}, {1, 2, 2}, 0.5f, 32);
         },
         pi * 0.25 * 3, 0.03},
    };
    struct Xf {
        const char* name;
        Mat4 m;
    };
    // The mirror has determinant -1, which turns every triangle inside out unless the builder
    // reverses the index order. The stretch has determinant 2 * 1 * 0.5 = 1, so it changes the
    // shape but not the volume.
    std::vector<Xf> xfs = {
        {"identity", Mat4(1.f)},
        {"turned and moved",
         glm::rotate(glm::translate(Mat4(1.f), {5, -2, 7}), 0.7f, glm::normalize(Vec3(1, 2, 3)))},
        {"mirrored", glm::scale(Mat4(1.f), {-1, 1, 1})},
        {"stretched", glm::scale(Mat4(1.f), {2, 1, 0.5f})},
    };
    for (const auto& c : cases)
        for (const auto& x : xfs) {
            SCOPED_TRACE(std::string(c.name) + " / " + x.name);
            MeshBuilder b;
            // The matrix has to be on the stack before the shape is built, since it applies to
            // geometry added after it.
            b.push(x.m);
            c.build(b);
            Mesh m = b.toMesh(c.name);
            ASSERT_GT(m.triangleCount(), 0u);
            EXPECT_EQ(windingMismatches(m), 0);
            // A linear map scales volume by the absolute value of its determinant. Taking that
            // value keeps the expectation positive for the mirror too, so a shell left inside out
            // fails.
            double expected = c.volume * std::fabs(double(glm::determinant(glm::mat3(x.m))));
            EXPECT_NEAR(signedVolume(m), expected, expected * c.tolerance + 1e-4);
        }
}

TEST(MeshBuilder, GroundShapesFaceUp) {
    struct Case {
        const char* name;
        std::function<void(MeshBuilder&)> build;
    };
    std::vector<Case> cases = {
        {"quad",
         [](MeshBuilder& b) {
             b.quadXZ({1, 0, 2}, {3, 4});
         }},
        {"turned quad",
         [](MeshBuilder& b) {
             b.quadXZ({1, 0, 2}, {3, 4}, 37.f);
         }},
        {"strip",
         [](MeshBuilder& b) {
             b.stripXZ({{0, 0}, {4, 0}, {4, 3}}, 0.3f, 0.01f);
         }},
        {"closed strip",
         [](MeshBuilder& b) {
             b.stripXZ({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 0.3f, 0.01f, true);
         }},
        {"reversed strip",
         [](MeshBuilder& b) {
             b.stripXZ({{4, 3}, {4, 0}, {0, 0}}, 0.3f, 0.01f);
         }},
        {"letter P",
         [](MeshBuilder& b) {
             art::buildLetterP(b, {0, 0.02f, 0}, 4.f, 0.4f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshBuilder b;
        c.build(b);
        Mesh m = b.toMesh(c.name);
        ASSERT_GT(m.triangleCount(), 0u);
        // The y of the cross product is positive when the corners run counter-clockwise seen from
        // above. Unlike in windingMismatches, a triangle without area fails here.
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const Vec3& p0 = m.vertices[m.indices[i]].position;
            Vec3 g = glm::cross(m.vertices[m.indices[i + 1]].position - p0,
                                m.vertices[m.indices[i + 2]].position - p0);
            EXPECT_GT(g.y, 0.f) << "triangle " << i / 3;
        }
        for (const auto& v : m.vertices) EXPECT_GT(v.normal.y, 0.99f);
    }
}

TEST(MeshBuilder, BoundsHoldEveryVertexAndFollowTheTransform) {
    MeshBuilder b;
    // Centre minus and plus half the size: this box spans (0, 0, 0) to (2, 4, 6).
    b.box({1, 2, 3}, {2, 4, 6});
    // The sphere reaches x = 10 + 1 = 11 but stays inside the box's range in y and z, so the upper
    // bound takes x from one shape and y and z from the other.
    b.pushTranslate({10, 2, 3}).sphere({0, 0, 0}, 1.f).pop();
    Mesh m = b.toMesh("bounds");
    EXPECT_EQ(m.boundsMin, Vec3(0, 0, 0));
    EXPECT_NEAR(m.boundsMax.x, 11.f, 1e-5f);
    EXPECT_NEAR(m.boundsMax.y, 4.f, 1e-5f);
    EXPECT_NEAR(m.boundsMax.z, 6.f, 1e-5f);
    for (const auto& v : m.vertices) {
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(v.position, m.boundsMin)));
        EXPECT_TRUE(glm::all(glm::lessThanEqual(v.position, m.boundsMax)));
        EXPECT_LE(glm::length(v.position - m.boundsCenter()), m.boundsRadius() + 1e-4f);
    }
    // With no vertices the bounds must come out as zero, not as the extreme start values of a
    // minimum search.
    EXPECT_EQ(MeshBuilder().toMesh("empty").boundsMin, Vec3(0.f));
}

TEST(MeshBuilder, ConcavePolygonsTriangulateToTheirArea) {
    struct Case {
        const char* name;
        std::vector<Vec2> poly;
        float area;
    };
    // The comb is a 5 by 3 rectangle less two notches of 1 by 2: 15 - 4 = 11.
    std::vector<Case> cases = {
        {"L", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}}, 4.f},
        {"clockwise L", {{0, 2}, {1, 2}, {1, 1}, {3, 1}, {3, 0}, {0, 0}}, 4.f},
        {"comb",
         {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},
         11.f},
        {"triangle", {{0, 0}, {2, 0}, {0, 2}}, 2.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tris = triangulatePolygon(c.poly);
        // A simple polygon of n corners splits into n - 2 triangles, so the six-cornered L gives 4
        // triangles and 12 indices. The loop below relies on this count being a multiple of three.
        ASSERT_EQ(tris.size(), (c.poly.size() - 2) * 3);
        float area = 0;
        for (size_t i = 0; i < tris.size(); i += 3) {
            Vec2 a = c.poly[tris[i]], b = c.poly[tris[i + 1]], d = c.poly[tris[i + 2]];
            // Twice the signed area. The indices refer to the polygon as passed in, so a clockwise
            // outline must still give counter-clockwise triangles.
            float cross = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
            EXPECT_GT(cross, 0.f);  // counter-clockwise, none folded over
            area += cross * 0.5f;
        }
        // A triangle laid across a notch can be wound correctly and still add area outside the
        // outline, which this total reveals.
        EXPECT_NEAR(area, c.area, 1e-4f);
    }
}

// The art has to match the physics it dresses: a bus of the style's size with wheels
// of the style's radius, props of sensible size standing on the ground.
TEST(Art, MeshesMatchTheirDimensionsAndWindOutward) {
    art::BusStyle s;
    art::BusModel bus = art::buildBus(s);
    float length = bus.body->boundsMax.z - bus.body->boundsMin.z;  // bumpers and mirrors add a little
    EXPECT_GE(length, s.length);
    EXPECT_LE(length, s.length + 0.6f);
    EXPECT_NEAR(bus.body->boundsMax.z, s.length * 0.5f, 0.35f);
    EXPECT_LT(bus.body->boundsMax.y, s.height + 0.5f);
    EXPECT_GT(bus.body->boundsMax.x, s.width * 0.5f + 0.2f);  // the mirrors stick out
    // The top and the +Z edge both lie one radius from the origin, so the wheel mesh is centred on
    // its hub with its axle along X.
    EXPECT_NEAR(bus.wheel->boundsMax.y, s.wheelRadius, 0.02f);
    EXPECT_NEAR(bus.wheel->boundsMax.z, s.wheelRadius, 0.02f);
    EXPECT_NEAR(bus.wheel->boundsMax.x - bus.wheel->boundsMin.x, s.wheelWidth + 0.08f, 0.05f);
    // Right is +X and front is +Z, and the track is measured between wheel centres, so each side
    // gets half of it.
    EXPECT_NEAR(bus.wheelCenters[size_t(art::BusWheel::FrontRight)].x, s.track * 0.5f, 1e-5f);
    EXPECT_GT(bus.wheelCenters[size_t(art::BusWheel::FrontRight)].z, 0.f);
    for (const MeshPtr& m : {bus.body, bus.glass, bus.lights, bus.wheel, bus.steeringWheel}) {
        SCOPED_TRACE(m->name);
        EXPECT_EQ(windingMismatches(*m), 0);
    }
    // Every obstacle shape of the one prop registry (the level art's) stands on the
    // ground, is a believable size and is wound outwards.
    art::LevelArt level(art::Theme::CityDay);
    for (std::string_view name : levels::kShapeNames) {
        SCOPED_TRACE(std::string(name));
        const art::ArtModel& m = level.model(name);
        ASSERT_TRUE(m.known);
        // Stops the test before parts[0] is read from an empty list.
        ASSERT_FALSE(m.parts.empty());
        const Mesh& mesh = *m.parts[0].mesh;
        EXPECT_NEAR(mesh.boundsMin.y, 0.f, 0.05f);
        EXPECT_GT(mesh.boundsMax.y, 0.1f);
        EXPECT_LT(mesh.boundsMax.y, 8.f);
        EXPECT_EQ(windingMismatches(mesh), 0);
        // No exact volume is known for props, so only the sign is tested.
        EXPECT_GT(signedVolume(mesh), 0.0);
    }
    // An unknown name still returns a model, marked by its flag, so callers have to look at known.
    EXPECT_FALSE(level.model("no such shape").known);
}

}  // namespace
}  // namespace bp
