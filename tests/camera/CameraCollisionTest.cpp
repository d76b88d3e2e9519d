// Keeping the camera's view of the bus clear: rays against drawn triangles (not boxes),
// the camera drawn in at once in front of a wall and eased back out once it is gone,
// and the things a camera may look across (markings, the bus itself) left alone.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "camera/CameraCollision.h"
#include "camera/MeshRaycast.h"
#include "render/MeshBuilder.h"
#include "render/MeshRenderer.h"

namespace bp::test {
namespace {

// Puts the camera where an orbit would, every frame, before the collision runs.
class Placer : public Component {
    BP_COMPONENT(Placer)
  public:
    Vec3 spot{0.f};
    void LateUpdate() override { transform().setPosition(spot); }
};

MeshRenderer& addBox(World& w, const char* name, Vec3 at, Vec3 size, GameObject* parent = nullptr) {
    MeshBuilder b;
    b.box({0, size.y * 0.5f, 0}, size);
    GameObject& o = w.createObject(name, parent);
    o.transform().localPosition = at;
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = b.build(name);
    return r;
}

struct View {
    TestWorld w;
    GameObject* bus = nullptr;
    GameObject* focus = nullptr;
    CameraCollision* collide = nullptr;
    Placer* placer = nullptr;

    View() {
        bus = &w->createObject("Bus");
        addBox(w.world, "BusBody", {0, 0.4f, 0}, {2.5f, 2.8f, 12.f}, bus);
        focus = &w->createObject("Focus", bus);
        focus->transform().localPosition = {0, 3.f, 0};
        GameObject& cam = w->createObject("Camera");
        placer = &cam.addComponent<Placer>();
        placer->spot = {0, 8.f, -17.f};
        collide = &cam.addComponent<CameraCollision>();
        collide->focus = focus;
        collide->subject = bus;
    }
    float distance() const {
        return glm::length(collide->transform().position() - focus->transform().position());
    }
};

TEST(MeshRaycast, HitsTrianglesNotTheirBoundingBox) {
    TestWorld w;
    // Two posts far apart in one mesh: its box spans the gap, its triangles do not.
    MeshBuilder b;
    b.box({-5, 1, 0}, {1, 2, 1}).box({5, 1, 0}, {1, 2, 1});
    auto& r = w->createObject("Posts").addComponent<MeshRenderer>();
    r.mesh = b.build("posts");
    MeshRayHit hit;
    EXPECT_FALSE(raycastMeshes(w.world, {0, 1, -5}, {0, 1, 5}, {}, hit)) << "through the gap";
    ASSERT_TRUE(raycastMeshes(w.world, {5, 1, -5}, {5, 1, 5}, {}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_EQ(hit.object, &r.gameObject());

    // Flat ground paint and see-through glass are not in the way.
    addBox(w.world, "Paint", {0, 0, 0}, {4, 0.02f, 4});
    r.material.blend = BlendMode::Alpha;
    EXPECT_FALSE(raycastMeshes(w.world, {5, 1, -5}, {5, 1, 5}, {}, hit));
    EXPECT_FALSE(raycastMeshes(w.world, {0, 0.5f, -5}, {0, -0.5f, 5}, {}, hit));
}

TEST(CameraCollision, AWallBehindTheBusDrawsTheCameraInAtOnceAndItEasesBackOut) {
    View v;
    v.w.frames(1);
    const float free = v.distance();
    EXPECT_FALSE(v.collide->pulledIn());

    auto& wall = addBox(v.w.world, "Wall", {0, 0, -11.f}, {10.f, 8.f, 0.4f});
    v.w.frames(1);
    EXPECT_TRUE(v.collide->pulledIn());
    // In front of the wall, and nothing drawn between the camera and the bus's roof.
    EXPECT_GT(v.collide->transform().position().z, -11.f + 0.2f);
    MeshRayHit hit;
    MeshRayFilter f;
    f.ignoreRoot = v.bus;
    EXPECT_FALSE(raycastMeshes(v.w.world, v.collide->transform().position(), {0, 3.2f, 0}, f, hit));

    wall.gameObject().setActive(false);
    v.w.frames(1);
    const float first = v.distance();
    EXPECT_LT(first, free - 0.5f) << "no jump back out";
    v.w.step(3.f);
    EXPECT_NEAR(v.distance(), free, 0.05f);
    EXPECT_FALSE(v.collide->pulledIn());
}

TEST(CameraCollision, SomethingBesideTheLineThatHidesTheBusCountsToo) {
    View v;
    // A container stack just off the line to the focus, across the view of the bus's rear.
    addBox(v.w.world, "Stack", {1.8f, 0, -9.f}, {2.4f, 9.f, 0.6f});
    v.w.frames(1);
    EXPECT_TRUE(v.collide->pulledIn());
    MeshRayHit hit;
    MeshRayFilter f;
    f.ignoreRoot = v.bus;
    const Vec3 eye = v.collide->transform().position();
    for (Vec3 corner : {Vec3(1.2f, 3.f, -5.8f), Vec3(-1.2f, 3.f, -5.8f)})
        EXPECT_FALSE(raycastMeshes(v.w.world, eye, corner, f, hit)) << corner.x;
}

TEST(CameraCollision, NeverCloserThanItsLeastDistance) {
    View v;
    v.collide->minDistance = 9.f;
    addBox(v.w.world, "Wall", {0, 0, -4.5f}, {10.f, 8.f, 0.4f});  // just behind the bus
    v.w.frames(1);
    EXPECT_NEAR(v.distance(), 9.f, 1e-3f);
}

}  // namespace
}  // namespace bp::test
