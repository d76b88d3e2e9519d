// The wheel model on a small four-wheeled cart: suspension load, drive through the
// radius, brakes that hold, poses, and wheels that ignore trigger volumes.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "physics/WheelCollider.h"

namespace bp::test {
namespace {

constexpr float kMass = 1000.f;
constexpr float kRadius = 0.4f;
// A targetPosition of 0.5 puts the relaxed spring at half of the 0.3 m travel, which is where the
// 0.15 m in the sag check comes from.
constexpr JointSpring kSpring{.spring = 40000.f, .damper = 5000.f, .targetPosition = 0.5f};

// The pointers do not own anything. They refer to objects in the fixture's world, so a Cart must
// not be used after its PhysicsFixture is gone.
struct Cart {
    GameObject* root;
    RigidBody* body;
    WheelCollider* wheels[4];  // FR FL BR BL
};

Cart makeCart(PhysicsFixture& f, Vec3 at = {0, 0, 0}) {
    World::BuildScope scope(f.w.world);
    GameObject& root = f.w->createObject("Cart");
    root.transform().localPosition = at;
    ColliderDesc shell;
    shell.size = {1.6f, 0.6f, 3.f};
    shell.center = {0, 0.9f, 0};
    root.addComponent<Collider>(shell);
    Cart c{
        &root, &root.addComponent<RigidBody>(RigidBodyDesc{.mass = kMass, .centerOfMass = {0, 0.6f, 0}}), {}};
    // The order must match the one noted at Cart::wheels, since the tests pick the rear pair as 2
    // and 3 and the front right wheel as 0.
    const Vec3 corners[4] = {
        {0.7f, 0.7f, 1.2f}, {-0.7f, 0.7f, 1.2f}, {0.7f, 0.7f, -1.2f}, {-0.7f, 0.7f, -1.2f}};
    for (int i = 0; i < 4; ++i) {
        GameObject& w = f.w->createObject("Wheel" + std::to_string(i), &root);
        w.transform().localPosition = corners[i];
        c.wheels[i] = &w.addComponent<WheelCollider>(
            WheelColliderDesc{.radius = kRadius, .suspensionDistance = 0.3f, .suspensionSpring = kSpring});
    }
    return c;
}

TEST(Wheels, SuspensionCarriesTheWeightAtTheSpringsSag) {
    PhysicsFixture f;
    f.ground();
    Cart c = makeCart(f);
    f.steps(150);
    float load = 0;
    for (auto* w : c.wheels) {
        EXPECT_TRUE(w->isGrounded());
        // Each wheel carries 2452.5 N, which presses a 40000 N/m spring by 0.061 m, so the
        // expected compression is about 0.211 m.
        load += w->load();
        // Spring relaxed at half travel, plus a quarter of the weight over the rate.
        EXPECT_NEAR(w->compression(), 0.15f + kMass * 9.81f / 4 / kSpring.spring, 0.01f);
    }
    EXPECT_NEAR(load, kMass * 9.81f, kMass * 9.81f * 0.02f);
    EXPECT_LT(glm::length(c.body->velocity()), 1e-3f);
}

TEST(Wheels, MotorTorquePushesThroughTheRadius) {
    PhysicsFixture f;
    f.ground();
    Cart c = makeCart(f);
    // Lets the suspension settle first, so that the drive starts from rest and the speed after 2 s
    // gives the mean acceleration.
    f.steps(100);
    for (int i : {2, 3}) c.wheels[i]->motorTorque = 200.f;  // 2 x 500 N
    const float z0 = c.root->transform().position().z;
    f.steps(100);  // 2 s
    const float expectedAccel = 2 * 200.f / kRadius / kMass;
    const float accel = c.body->velocity().z / 2.f;
    // The drive force is 1000 N, or 1 m/s² for this mass. Resistance of 0.015 times the weight
    // takes off 147 N, which leaves about 0.85 m/s².
    EXPECT_NEAR(accel, expectedAccel * (1 - 0.015f * kMass * 9.81f / (2 * 200.f / kRadius)),
                expectedAccel * 0.1f);
    // Distance from rest is half the acceleration times the time squared, where 4 is 2 s squared;
    // the factor 0.9 allows for some slack.
    EXPECT_GT(c.root->transform().position().z - z0, 0.5f * accel * 4 * 0.9f);
    EXPECT_GT(c.wheels[2]->rpm(), 0.f);
}

TEST(Wheels, BrakesHoldAgainstAPushThatRollsAnUnbrakedCart) {
    for (bool braked : {false, true}) {
        PhysicsFixture f;
        f.ground();
        Cart c = makeCart(f);
        f.steps(100);
        // 2000 N m at a radius of 0.4 m can resist 5000 N per wheel, far more than the 1000 N
        // push.
        for (auto* w : c.wheels) w->brakeTorque = braked ? 2000.f : 0.f;
        const Vec3 start = c.root->transform().position();
        for (int i = 0; i < 100; ++i) {
            c.body->addImpulse({0, 0, 1000.f * 0.02f});  // 1000 N forward for 2 s
            f.steps(1);
        }
        const float moved = glm::length(c.root->transform().position() - start);
        if (braked)
            EXPECT_LT(moved, 0.005f);
        else
            EXPECT_GT(moved, 0.5f);
    }
}

TEST(Wheels, PoseFollowsSteerAndSuspension) {
    PhysicsFixture f;
    f.ground();
    Cart c = makeCart(f);
    c.wheels[0]->steerAngle = 30.f;
    f.steps(100);
    Vec3 p;
    Quat q;
    c.wheels[0]->getWorldPose(p, q);
    EXPECT_NEAR(p.y, kRadius, 0.01f) << "the wheel centre sits one radius above the ground";
    EXPECT_NEAR(p.x, 0.7f, 0.01f);
    Vec3 heading = q * Vec3(0, 0, 1);
    // Heading is measured from +Z towards +X, hence x as the first argument to atan2.
    EXPECT_NEAR(std::atan2(heading.x, heading.z) * kRad2Deg, 30.f, 0.5f) << "+ steer turns right (+X)";
}

TEST(Wheels, ATriggerUnderTheWheelsDoesNotTakeTheGroundAway) {
    PhysicsFixture f;
    f.ground();
    // The zone reaches from y = -1 to 1, so the wheels sit inside it. Wheels that took its top for
    // ground would fail the height check below.
    f.box("Zone", {0, 0, 0}, {10, 2, 10}, /*trigger=*/true);
    Cart c = makeCart(f);
    f.steps(150);
    for (auto* w : c.wheels) EXPECT_TRUE(w->isGrounded());
    Vec3 p;
    Quat q;
    c.wheels[0]->getWorldPose(p, q);
    EXPECT_NEAR(p.y, kRadius, 0.01f);
}

}  // namespace
}  // namespace bp::test
