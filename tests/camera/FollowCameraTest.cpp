// The follow-camera rig: resting pose behind and above the target, turning towards its
// heading at the turn speed, following its position, pausing with the game.
#include <gtest/gtest.h>

#include <cmath>

#include "TestWorld.h"
#include "camera/FollowCamera.h"

namespace bp::test {
namespace {

struct Rig {
    TestWorld w;
    GameObject* bus = nullptr;
    FollowCamera* cam = nullptr;

    explicit Rig(float headingDeg = 0.f, Vec3 at = Vec3(0.f)) {
        bus = &w->createObject("Bus");
        place(at, headingDeg);
        cam = &w->createObject("Camera").addComponent<FollowCamera>();
        cam->target = bus;
        w.frames(1);  // the first LateUpdate snaps behind the target
    }
    void place(Vec3 at, float headingDeg) {
        bus->transform().setPosition(at);
        bus->transform().setRotation(AngleAxis(headingDeg, Vec3(0, 1, 0)));
    }
    Vec3 eye() const { return cam->transform().position(); }
    Vec3 look() const { return cam->transform().forward(); }
};

struct PoseCase {
    const char* name;
    float heading;
    Vec3 at;
    Vec3 eye;  // distance 12 behind, height 5 above
};

const PoseCase kPoses[] = {
    {"FacingPlusZ", 0.f, {0, 0, 0}, {0, 5, -12}},
    {"FacingPlusX", 90.f, {10, 0, 5}, {-2, 5, 5}},
    {"FacingMinusZ", 180.f, {0, 2, 0}, {0, 7, 12}},
    {"FacingMinusX", -90.f, {0, 0, 0}, {12, 5, 0}},
};

TEST(FollowCamera, RestsBehindAndAboveTheTargetLookingAtIt) {
    for (const PoseCase& c : kPoses) {
        SCOPED_TRACE(c.name);
        Rig r(c.heading, c.at);
        Vec3 e = r.eye();
        EXPECT_NEAR(e.x, c.eye.x, 1e-3f);
        EXPECT_NEAR(e.y, c.eye.y, 1e-3f);
        EXPECT_NEAR(e.z, c.eye.z, 1e-3f);
        EXPECT_NEAR(DeltaAngle(r.cam->yaw(), c.heading), 0.f, 1e-3f);
        // It looks at the point 1.5 m above the target.
        Vec3 toFocus = glm::normalize(c.at + Vec3(0, 1.5f, 0) - e);
        EXPECT_GT(glm::dot(r.look(), toFocus), 0.9999f);
    }
}

struct TurnCase {
    float turnSpeed;
    float remaining;  // of a 90 degree turn after one second: 90 * e^-speed
};

TEST(FollowCamera, TurnsTowardsTheHeadingAtItsTurnSpeed) {
    for (TurnCase c :
         {TurnCase{0.f, 90.f}, TurnCase{0.25f, 70.09f}, TurnCase{1.f, 33.11f}, TurnCase{4.f, 1.648f}}) {
        SCOPED_TRACE(c.turnSpeed);
        Rig r;
        r.cam->turnSpeed = c.turnSpeed;
        r.place(Vec3(0.f), 90.f);
        r.w.step(1.f);
        EXPECT_NEAR(90.f - r.cam->yaw(), c.remaining, 0.02f);
    }
}

TEST(FollowCamera, TurnIsTheSameAtAnyFrameRate) {
    float yaws[2];
    float deltas[2] = {1.f / 30.f, 1.f / 144.f};
    for (int i = 0; i < 2; ++i) {
        Rig r;
        r.w.frameDelta = deltas[i];
        r.cam->turnSpeed = 0.25f;
        r.place(Vec3(0.f), 120.f);
        r.w.step(3.f);
        yaws[i] = r.cam->yaw();
    }
    EXPECT_NEAR(yaws[0], yaws[1], 0.01f);
}

TEST(FollowCamera, TurnsTheShortWayAcrossTheBack) {
    Rig r(170.f);
    r.cam->turnSpeed = 1.f;
    r.place(Vec3(0.f), -170.f);  // 20 degrees away through 180, 340 the other way
    for (int i = 0; i < 240; ++i) {
        r.w.frames(1);
        ASSERT_GE(std::fabs(r.cam->yaw()), 169.9f) << "frame " << i;  // never swings through the front
    }
    EXPECT_NEAR(DeltaAngle(r.cam->yaw(), -170.f), 0.f, 20.f * std::exp(-4.f) + 0.01f);
}

TEST(FollowCamera, FollowsTheTargetsPositionAndKeepsItsDistance) {
    Rig r;
    r.place(Vec3(0, 0, 30), 0.f);
    r.w.step(0.25f);
    float partway = r.cam->pivot().z;
    EXPECT_NEAR(partway, 30.f * (1.f - std::exp(-8.f * 0.25f)), 0.05f);
    r.w.step(2.f);
    EXPECT_NEAR(r.eye().z, 30.f - 12.f, 0.01f);
    EXPECT_NEAR(r.eye().y, 5.f, 0.01f);
}

TEST(FollowCamera, HoldsStillWhileTheGameIsPaused) {
    Rig r;
    r.place(Vec3(5, 0, 5), 90.f);
    r.w->time().timeScale = 0.f;
    Vec3 before = r.eye();
    r.w.step(1.f);
    EXPECT_EQ(r.eye(), before);
    EXPECT_FLOAT_EQ(r.cam->yaw(), 0.f);
    r.w->time().timeScale = 1.f;
    r.w.frames(1);
    EXPECT_GT(r.cam->yaw(), 0.f);
}

TEST(FollowCamera, NewTargetIsTurnedToSmoothlyAndSnapJumps) {
    Rig r;
    GameObject& anchor = r.w->createObject("ReverseAnchor", r.bus);
    anchor.transform().localRotation = AngleAxis(180.f, Vec3(0, 1, 0));
    r.cam->target = &anchor;
    r.cam->turnSpeed = 1.f;
    r.w.frames(1);
    EXPECT_LT(std::fabs(r.cam->yaw()), 5.f);  // one frame in: barely turned
    r.cam->snap();
    EXPECT_NEAR(std::fabs(r.cam->yaw()), 180.f, 1e-3f);
    EXPECT_NEAR(r.eye().z, 12.f, 1e-3f);  // now in front of the bus, looking back along it
}

TEST(FollowCamera, WithoutATargetItStaysPut) {
    Rig r;
    r.cam->target = nullptr;
    r.cam->transform().setPosition(Vec3(1, 2, 3));
    r.w.step(0.5f);
    EXPECT_EQ(r.eye(), Vec3(1, 2, 3));
    r.cam->target = r.bus;
    r.w->destroy(*r.bus);  // goes at the end of this frame
    r.w.frames(1);
    r.cam->transform().setPosition(Vec3(1, 2, 3));
    r.w.step(0.5f);  // the target is gone: no crash and no move
    EXPECT_EQ(r.eye(), Vec3(1, 2, 3));
}

}  // namespace
}  // namespace bp::test
