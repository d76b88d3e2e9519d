// Bodies, drag, the pose round trip, contacts, trigger volumes, active state and raycasts.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

namespace bp::test {
namespace {

// The crate drops 2.5 m, which takes about 0.7 s, so 150 steps of 0.02 s (3 s) leave ample time to
// settle. A 1 m cube then has its centre half an edge, 0.5 m, above the ground plane at y = 0.
TEST(PhysicsWorld, BoxFallsAndRestsOnTheGroundPlane) {
    PhysicsFixture f;
    f.ground();
    GameObject& b = f.dynamicBox("Crate", {0, 3, 0}, Vec3(1.f), {.mass = 50.f});
    f.steps(150);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
    EXPECT_LT(glm::length(b.getComponent<RigidBody>()->velocity()), 0.05f);
}

// The expected speed is 10 * (1 - drag * 0.02), held at zero from below. Drag 10 leaves 10 * 0.8 =
// 8, drag 49 leaves 0.2 and drag 50 stops the body. Without the floor, drag 5000 would give -990
// and throw the body backwards.
struct DragCase {
    float drag;
    float expectedAfterOneStep;  // of 10 m/s
};

class DragRule : public ::testing::TestWithParam<DragCase> {};

// Gravity is off and there is no ground, so drag is the only thing that can change the speed. A
// single step is run because the rule compounds with every further one.
TEST_P(DragRule, VelocityScalesByOneMinusDragTimesStep) {
    PhysicsFixture f;
    GameObject& b = f.dynamicBox("Puck", {0, 10, 0}, Vec3(1.f),
                                 {.mass = 1.f, .drag = GetParam().drag, .useGravity = false});
    auto* rb = b.getComponent<RigidBody>();
    rb->setVelocity({10.f, 0, 0});
    f.steps(1);
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedAfterOneStep, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, DragRule,
                         ::testing::Values(DragCase{0.f, 10.f}, DragCase{10.f, 8.f}, DragCase{49.f, 0.2f},
                                           DragCase{50.f, 0.f}, DragCase{5000.f, 0.f}));

// The velocity points along Z and the jump goes along X, so x must read exactly the teleport
// target after the step, while z may already have moved on by 0.04 m.
TEST(PhysicsWorld, ATeleportMovesTheBodyAndKeepsItsVelocity) {
    PhysicsFixture f;
    GameObject& b = f.dynamicBox("Puck", {0, 10, 0}, Vec3(1.f), {.useGravity = false});
    auto* rb = b.getComponent<RigidBody>();
    rb->setVelocity({0, 0, 2.f});
    f.steps(5);
    b.transform().setPosition({100.f, 10.f, 0.f});
    f.steps(1);
    EXPECT_NEAR(b.transform().position().x, 100.f, 1e-4f);
    EXPECT_NEAR(rb->velocity().z, 2.f, 1e-4f);
}

// The simulation may work about the centre of mass, but the transform must go on reporting the
// object's origin. Mixing up the two would show here as a shift of 1.5 m along X.
TEST(PhysicsWorld, CentreOfMassOffsetKeepsTheObjectOrigin) {
    PhysicsFixture f;
    GameObject& b = f.dynamicBox("Beam", {0, 5, 0}, {4, 1, 1},
                                 {.mass = 10.f, .centerOfMass = {1.5f, 0, 0}, .useGravity = false});
    // With no velocity and no gravity, any movement over these steps could only come from
    // converting the pose back and forth.
    f.steps(3);
    auto* rb = b.getComponent<RigidBody>();
    EXPECT_NEAR(b.transform().position().x, 0.f, 1e-5f);
    EXPECT_NEAR(rb->worldCenterOfMass().x, 1.5f, 1e-5f);
    // Spinning about the centre of mass swings the origin around it.
    rb->setAngularVelocity({0, 1.f, 0});
    // One second at 1 rad/s turns the beam by about one radian. The origin then lies 2 * 1.5 *
    // sin(0.5), roughly 1.44 m, from where it began, well over the 0.5 m asked for, while its
    // distance to the centre of mass stays 1.5 m.
    f.steps(50);
    EXPECT_NEAR(glm::length(b.transform().position() - rb->worldCenterOfMass()), 1.5f, 1e-3f);
    EXPECT_GT(glm::length(b.transform().position() - Vec3(0, 5, 0)), 0.5f);
}

// A box pushed against a wall keeps touching it for many steps: one message per side.
TEST(PhysicsContacts, OneMessagePerTouchOnBothObjects) {
    PhysicsFixture f;
    f.ground();
    // The wall's near face is at x = 2.5, so the crate touches it when its own centre reaches x =
    // 2.
    GameObject& wall = f.box("Wall", {3, 1, 0}, {1, 2, 4});
    wall.tag = "probe";
    GameObject& crate = f.dynamicBox("Crate", {0, 0.5f, 0}, Vec3(1.f), {.mass = 20.f});
    auto& heardByCrate = crate.addComponent<ContactRecorder>();
    auto& heardByWall = wall.addComponent<ContactRecorder>();
    auto* rb = crate.getComponent<RigidBody>();
    for (int i = 0; i < 100; ++i) {
        // The crate's weight over one step is 20 * 9.81 * 0.02 = 3.92 N s. One and a half times
        // that beats ground friction with any coefficient below 1.5, so the crate first slides to
        // the wall and then stays pressed against it.
        rb->addImpulse({20.f * 9.81f * 0.02f * 1.5f, 0, 0});  // keeps pressing into the wall
        f.steps(1);
    }
    // The crate also stands on the ground, so its list may hold other names and only the matching
    // ones are counted. The wall's list is compared whole, since the crate is all it may report.
    auto count = [](const std::vector<std::string>& v, const char* name) {
        return std::count(v.begin(), v.end(), name);
    };
    EXPECT_EQ(count(heardByCrate.contacts, "Wall"), 1);
    EXPECT_EQ(heardByWall.contacts, std::vector<std::string>{"Crate"});

    // Pulled away and pushed back: a second touch.
    crate.transform().setPosition({0, 0.5f, 0});
    // A teleport keeps the velocity, so it is cleared by hand. The steps that follow let the old
    // touch end, otherwise the next one would not count as new.
    rb->setVelocity({0, 0, 0});
    f.steps(5);
    rb->setVelocity({8.f, 0, 0});  // slides 4 m on the ground's friction: reaches the wall
    f.steps(60);
    EXPECT_EQ(count(heardByCrate.contacts, "Wall"), 2);
    EXPECT_TRUE(heardByCrate.triggers.empty());
}

// The zone spans x = 4 to 6 and the puck reaches 0.25 m to each side, so they overlap while the
// puck's centre is between 3.75 and 6.25. At 0.1 m per step that lasts about 25 steps, yet each
// side may hear of it only once.
TEST(PhysicsContacts, TriggerEntryOncePerEntryAndNoPush) {
    PhysicsFixture f;
    GameObject& zone = f.box("Zone", {5, 0, 0}, {2, 4, 4}, /*trigger=*/true);
    zone.tag = "finish";
    GameObject& puck = f.dynamicBox("Puck", {0, 0, 0}, Vec3(0.5f), {.mass = 1.f, .useGravity = false});
    auto& heardByPuck = puck.addComponent<ContactRecorder>();
    auto& heardByZone = zone.addComponent<ContactRecorder>();
    auto* rb = puck.getComponent<RigidBody>();
    rb->setVelocity({5.f, 0, 0});
    f.steps(100);  // in, through, out (10 m)
    EXPECT_EQ(heardByPuck.triggers, std::vector<std::string>{"Zone"});
    EXPECT_EQ(heardByZone.triggers, std::vector<std::string>{"Puck"});
    EXPECT_NEAR(rb->velocity().x, 5.f, 1e-4f) << "a trigger must not push";
    EXPECT_TRUE(heardByPuck.contacts.empty());

    // The puck starts back from about x = 10, clear of the zone, so this is a fresh entry and the
    // count goes to two.
    rb->setVelocity({-5.f, 0, 0});  // back through it
    f.steps(100);
    EXPECT_EQ(heardByPuck.triggers.size(), 2u);
}

TEST(PhysicsContacts, ADisabledObjectLeavesTheWorldAndComesBack) {
    PhysicsFixture f;
    GameObject& wall = f.box("Wall", {3, 0, 0}, {1, 4, 4});
    GameObject& puck = f.dynamicBox("Puck", {0, 0, 0}, Vec3(0.5f), {.mass = 1.f, .useGravity = false});
    auto& heard = puck.addComponent<ContactRecorder>();
    wall.setActive(false);
    puck.getComponent<RigidBody>()->setVelocity({5.f, 0, 0});
    // 60 steps at 0.1 m each carry the puck to about x = 6, past the wall's far face at 3.5.
    f.steps(60);
    EXPECT_GT(puck.transform().position().x, 5.5f) << "passed where the inactive wall stands";
    EXPECT_TRUE(heard.contacts.empty());

    wall.setActive(true);
    // Only the position is reset. The puck keeps its 5 m/s, which is what drives it into the wall
    // now that the wall is back; its centre should stop near x = 2.25.
    puck.transform().setPosition({0, 0, 0});
    f.steps(50);
    EXPECT_LT(puck.transform().position().x, 3.f);
    EXPECT_EQ(heard.contacts.size(), 1u);

    // A body switched off stops; switched on again it starts at rest where it was.
    puck.setActive(false);
    EXPECT_FALSE(puck.getComponent<RigidBody>()->simulated());
    Vec3 at = puck.transform().position();
    // The pose is compared exactly, without a tolerance, because nothing may write to the
    // transform while the object is inactive.
    f.steps(10);
    EXPECT_EQ(puck.transform().position(), at);
    puck.setActive(true);
    // A step is run before the body is expected to be simulated again. Gravity is off, so the
    // velocity must still be exactly zero after it.
    f.steps(1);
    EXPECT_TRUE(puck.getComponent<RigidBody>()->simulated());
    EXPECT_EQ(puck.getComponent<RigidBody>()->velocity(), Vec3(0.f));
}

// Destroys whatever its object touches from within the collision callback, while the messages for
// that same touch may still be under delivery.
class Breaker : public Component {
    BP_COMPONENT(Breaker)
  public:
    void OnCollisionEnter(GameObject& other) override { world().destroy(other); }
};

TEST(PhysicsContacts, DestroyingAnObjectInsideAHandlerIsSafe) {
    PhysicsFixture f;
    GameObject& wall = f.box("Wall", {2, 0, 0}, {1, 4, 4});
    GameObject& puck = f.dynamicBox("Puck", {0, 0, 0}, Vec3(0.5f), {.mass = 1.f, .useGravity = false});
    puck.addComponent<Breaker>();
    // Gives the wall a handler for the same touch, so the object being destroyed is itself a
    // receiver of the message.
    wall.addComponent<ContactRecorder>();
    puck.getComponent<RigidBody>()->setVelocity({5.f, 0, 0});
    f.steps(30);
    EXPECT_EQ(f.w->find("Wall"), nullptr);
    // The world goes on without the wall: the puck can be pushed through where it stood.
    puck.getComponent<RigidBody>()->setVelocity({5.f, 0, 0});
    // Even from the point of impact, near x = 1.25, 40 steps at 0.1 m reach about 5.25, so only a
    // leftover wall shape could hold the puck below 3.
    f.steps(40);
    EXPECT_GT(puck.transform().position().x, 3.f);
}

// Along +Z the zone begins at z = 4 and the wall at z = 9, so the nearest hit depends on whether
// triggers count. The 8 m ray ends inside the gap before the wall and must report nothing,
// although it crosses the zone. No step is run first: new colliders must be visible to queries at
// once.
TEST(PhysicsQueries, RaycastHitsSolidsAndSkipsTriggersUnlessAsked) {
    PhysicsFixture f;
    f.box("Zone", {0, 0, 5}, {4, 4, 2}, true);
    f.box("Wall", {0, 0, 10}, {4, 4, 2});
    RaycastHit hit;
    ASSERT_TRUE(f.physics.raycast({0, 0, 0}, {0, 0, 1}, 100.f, hit));
    EXPECT_EQ(hit.object->name, "Wall");
    EXPECT_NEAR(hit.distance, 9.f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-4f);
    ASSERT_TRUE(f.physics.raycast({0, 0, 0}, {0, 0, 1}, 100.f, hit, /*hitTriggers=*/true));
    EXPECT_EQ(hit.object->name, "Zone");
    EXPECT_FALSE(f.physics.raycast({0, 0, 0}, {0, 0, 1}, 8.f, hit));
    EXPECT_FALSE(f.physics.raycast({0, 0, 0}, {0, 0, -1}, 100.f, hit));
}

TEST(PhysicsQueries, ShapesHaveTheirSizes) {
    PhysicsFixture f;
    struct Case {
        ColliderDesc desc;
        // Height of the surface straight above the object's origin.
        float expectedTop;
    };
    ColliderDesc cyl;
    cyl.shape = ColliderShape::Cylinder;
    cyl.radius = 0.5f;
    cyl.height = 3.f;
    // The capsule's height includes its round caps. If they were added on top, its highest point
    // would be at 2 instead of 1.5.
    ColliderDesc cap = cyl;
    cap.shape = ColliderShape::Capsule;
    ColliderDesc hull;
    hull.shape = ColliderShape::ConvexHull;
    // The points are in the object's own space and must not be recentred, so the tip stays at y =
    // 2.
    hull.points = {{-1, 0, -1}, {1, 0, -1}, {0, 2.f, 0}, {0, 0, 1}};
    ColliderDesc box;
    box.size = {1, 2, 1};
    box.center = {0, 1, 0};
    Case cases[] = {{cyl, 1.5f}, {cap, 1.5f}, {hull, 2.f}, {box, 2.f}};
    float x = 0;
    for (auto& c : cases) {
        GameObject& o = f.w->createObject("Shape");
        // The position is set before the collider is added, because a collider without a body
        // stays where it was created until refreshPose() is called.
        o.transform().localPosition = {x, 0, 0};
        o.addComponent<Collider>(c.desc);
        RaycastHit hit;
        ASSERT_TRUE(f.physics.raycast({x, 10, 0}, {0, -1, 0}, 20.f, hit));
        // The ray starts at y = 10, so a hit after 8.5 m means a top at 1.5.
        EXPECT_NEAR(10.f - hit.distance, c.expectedTop, 0.05f) << "case at x=" << x;
        // The spacing keeps the shapes made earlier out of the next ray's way.
        x += 10;
    }
}

// A loose prop standing on the ground: asleep, so it cannot creep, until something moving
// reaches it; knocked, it moves, then lies still and falls asleep again.
TEST(PhysicsSleep, AStartAsleepBodyRestsUntilTouchedThenSleepsAgain) {
    PhysicsFixture f;
    f.ground();
    // Hovering a little, which a simulated body could not do for a moment.
    GameObject& prop = f.dynamicBox("Prop", {0, 0.6f, 0}, Vec3(1.f), {.mass = 5.f, .startAsleep = true});
    // Set down at its exact resting height and far from the others, so nothing touches it while
    // the prop is being knocked about.
    GameObject& far = f.dynamicBox("Far", {20, 0.5f, 0}, Vec3(1.f), {.mass = 5.f, .startAsleep = true});
    GameObject& awake = f.dynamicBox("Awake", {-20, 0.6f, 0}, Vec3(1.f), {.mass = 5.f});
    const Vec3 at = prop.transform().position();
    const Quat turned = prop.transform().rotation();
    f.steps(300);
    EXPECT_TRUE(prop.getComponent<RigidBody>()->asleep());
    // Exact equality is intended: a sleeping body's pose must not even pick up rounding errors.
    EXPECT_EQ(prop.transform().position(), at);
    EXPECT_EQ(prop.transform().rotation(), turned);
    EXPECT_LT(awake.transform().position().y, 0.55f) << "an ordinary body falls the same 10 cm";

    GameObject& ball = f.dynamicBox("Ball", {0, 3, 0}, Vec3(0.5f), {.mass = 5.f});
    ball.getComponent<RigidBody>()->setVelocity({0.f, -5.f, 0.f});
    // The ball has 1.65 m to go to the prop's top at y = 1.1 and needs about 0.26 s, or 13 steps.
    // The remaining steps let the woken prop start to fall from its 0.6 m.
    f.steps(20);
    EXPECT_FALSE(prop.getComponent<RigidBody>()->asleep()) << "woken by the touch";
    EXPECT_LT(prop.transform().position().y, 0.58f);
    f.steps(400);
    EXPECT_TRUE(prop.getComponent<RigidBody>()->asleep()) << "at rest again";
    EXPECT_EQ(far.transform().position(), Vec3(20, 0.5f, 0));
    EXPECT_TRUE(far.getComponent<RigidBody>()->asleep());

    // A new pose wakes it too, with its weight: lifted, it falls back to the ground.
    far.transform().localPosition.y = 2.f;
    f.steps(100);
    EXPECT_NEAR(far.transform().position().y, 0.5f, 0.02f);
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

// A collider without a body does not follow its transform by itself. Queries see the old pose
// until refreshPose() is called, so code that animates such an object has to call it after each
// change.
TEST(PhysicsStatics, AMovedColliderIsWhereItsObjectIsOnceRefreshed) {
    PhysicsFixture f;
    // A barrier arm along +X from its hinge, raised by turning about Z.
    GameObject& arm = f.w->createObject("Arm");
    ColliderDesc d;
    d.size = {4, 0.2f, 0.2f};
    d.center = {2, 0, 0};
    arm.addComponent<Collider>(d);
    RaycastHit hit;
    EXPECT_TRUE(f.physics.raycast({3, 5, 0}, {0, -1, 0}, 10.f, hit)) << "the lowered arm blocks";
    arm.transform().localRotation = AngleAxis(90.f, Vec3(0, 0, 1));
    EXPECT_TRUE(f.physics.raycast({3, 5, 0}, {0, -1, 0}, 10.f, hit)) << "not moved until refreshed";
    arm.getComponent<Collider>()->refreshPose();
    EXPECT_FALSE(f.physics.raycast({3, 5, 0}, {0, -1, 0}, 10.f, hit)) << "raised: the way is clear";
    EXPECT_TRUE(f.physics.raycast({-5, 3, 0}, {1, 0, 0}, 10.f, hit));
    // Upright, the arm is 0.2 m thick around x = 0, so a ray coming from -X meets it at -0.1.
    EXPECT_NEAR(hit.point.x, -0.1f, 1e-3f);
}

// The zone slides 0.95 m in total but is 6 m wide, so the puck at the origin never leaves it.
// Refreshing the pose must therefore keep the known overlap rather than start a new one.
TEST(PhysicsStatics, RefreshingATriggerAroundABodyIsNoNewEntry) {
    PhysicsFixture f;
    GameObject& zone = f.box("Zone", {0, 0, 0}, {6, 6, 6}, true);
    GameObject& puck = f.dynamicBox("Puck", {0, 0, 0}, Vec3(0.5f), {.useGravity = false});
    auto& heard = puck.addComponent<ContactRecorder>();
    f.steps(5);
    ASSERT_EQ(heard.triggers.size(), 1u);
    for (int i = 0; i < 20; ++i) {
        zone.transform().localPosition.x = 0.05f * float(i);
        zone.getComponent<Collider>()->refreshPose();
        f.steps(1);
    }
    EXPECT_EQ(heard.triggers.size(), 1u);
}

TEST(PhysicsStatics, AKinematicBodyFollowsItsObjectAndPushes) {
    PhysicsFixture f;
    f.ground();
    GameObject& pusher = f.box("Pusher", {-3, 1, 0}, {1, 2, 2});
    pusher.addComponent<RigidBody>(RigidBodyDesc{.isKinematic = true});
    GameObject& crate = f.dynamicBox("Crate", {0, 0.5f, 0}, Vec3(1.f), {.mass = 10.f});
    f.steps(10);
    for (int i = 0; i < 100; ++i) {  // 2 m/s for 2 s
        // The transform is written directly and no refreshPose() follows: unlike a bare collider,
        // a kinematic body picks up its object's pose in the step.
        pusher.transform().localPosition.x += 0.04f;
        f.steps(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 1.f, 1e-4f) << "the physics never moves a kinematic body";
    // The pusher ends at x = 1 with its front face at 1.5, so a crate pushed ahead of it has its
    // centre near 2.
    EXPECT_GT(crate.transform().position().x, 1.4f) << "pushed ahead of it";
}

}  // namespace
}  // namespace bp::test
