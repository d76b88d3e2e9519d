// What the physics makes of the bus: the turning circle its steer angle and wheelbase
// imply, stopping within what the tyres allow, standing still, one message per touch
// and per trigger entry, and a bit-identical replay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "BusFixture.h"
#include "app/host/DriveHarness.h"

namespace bp::test {
namespace {

// Steps a physics bus and compares its motion with values worked out from geometry, friction and
// drag. The tests set the controls or the rigid body directly, let the bus settle, then read its
// position, speed or wheels through BusFixture, whose frame is 0.02 s, so 50 steps make a second.
// CurrentSpeed counts tenths of a metre per second. TagLog sits on the bus and keeps the tags of
// what it touches or enters, so repeats show up. The replay test uses DriveHarness instead and
// compares hashes of raw transforms.
class TagLog : public Component {
    BP_COMPONENT(TagLog)
  public:
    std::vector<std::string> contacts, triggers;
    void OnCollisionEnter(GameObject& other) override { contacts.push_back(other.tag); }
    void OnTriggerEnter(GameObject& other) override { triggers.push_back(other.tag); }
};

// The rear axle is the point to track: with front-wheel steering its circle has radius wheelbase /
// tan(steer), while a point further forward runs on a wider one.
Vec3 rearAxle(GameObject& bus) {
    return bus.transform().transformPoint({0, 0, BusLayout::rearAxleZ});
}

// Least-squares circle through points in the ground plane; returns the radius.
float fitRadius(const std::vector<Vec2>& pts) {
    double sx = 0, sy = 0;
    for (auto& p : pts) sx += p.x, sy += p.y;
    // Measuring from the mean makes the plain sums of u and v zero, which leaves two linear
    // equations for the centre.
    const double mx = sx / pts.size(), my = sy / pts.size();
    double suu = 0, svv = 0, suv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
    for (auto& p : pts) {
        double u = p.x - mx, v = p.y - my;
        suu += u * u, svv += v * v, suv += u * v;
        suuu += u * u * u, svvv += v * v * v, suvv += u * v * v, svuu += v * u * u;
    }
    // Solves suu*uc + suv*vc = a and suv*uc + svv*vc = b by Cramer's rule. Points on a straight
    // line make det zero, so the path has to bend.
    const double a = 0.5 * (suuu + suvv), b = 0.5 * (svvv + svuu);
    const double det = suu * svv - suv * suv;
    const double uc = (a * svv - b * suv) / det, vc = (b * suu - a * suv) / det;
    // (uc, vc) is the centre relative to the mean. For (1,0), (-1,0), (0,1), (0,-1) it is 0, suu +
    // svv is 4, and 4 / 4 gives radius 1.
    return float(std::sqrt(uc * uc + vc * vc + (suu + svv) / pts.size()));
}

class TurningCircle : public ::testing::TestWithParam<float> {};

TEST_P(TurningCircle, LowSpeedRadiusIsWheelbaseOverTanSteer) {
    BusFixture f;
    f.steps(1);
    VehicelController& vc = *f.vc;
    vc.MaxSpeed = 10;  // about 1 m/s
    vc.controls.AssignedControl = 1;
    // Inverts a scale on which a wheel angle of 200 gives MaxSteerAngle, so that the road wheels
    // end up at the angle under test.
    vc.controls.wheelAngle = GetParam() / vc.MaxSteerAngle * 200.f;
    vc.controls.Accelerate = true;
    // Three seconds to reach a steady speed and angle, so that the entry to the turn, which is not
    // on the circle, stays out of the fit.
    f.steps(150);
    std::vector<Vec2> path;
    for (int i = 0; i < 400; ++i) {
        f.steps(1);
        Vec3 p = rearAxle(*f.bus);
        path.emplace_back(p.x, p.z);
    }
    const float expected = BusLayout::wheelbase / std::tan(GetParam() * kDeg2Rad);
    EXPECT_NEAR(fitRadius(path), expected, expected * 0.1f) << "steer " << GetParam() << " degrees";
}

INSTANTIATE_TEST_SUITE_P(SteerAngles, TurningCircle, ::testing::Values(15.f, 30.f));

TEST(BusPhysics, FullBrakesStopFromWalkingPaceWithinTwoMetres) {
    BusFixture f;
    f.steps(50);
    f.vc->controls.Accelerate = true;
    f.stepUntil([&] { return f.vc->CurrentSpeed >= 14.f; }, 1000);  // 1.4 m/s
    f.vc->controls.Accelerate = false;
    f.vc->controls.Brake = true;
    const Vec3 from = f.bus->transform().position();
    // stepUntil returns its limit when the condition never held, so n < 500 says that the bus
    // stopped within 10 s.
    const int n = f.stepUntil([&] { return f.vc->CurrentSpeed < 0.05f; }, 500);
    EXPECT_LT(n, 500);
    EXPECT_LT(glm::length(f.bus->transform().position() - from), 2.f);
}

// Locked rear wheels with no drag: the bus slides to a stop on tyre friction alone,
// so the distance is what the rear wheels' share of the weight allows.
TEST(BusPhysics, LockedRearWheelsStopWithinTheFrictionBound) {
    BusFixture f;
    f.steps(100);
    VehicelController& vc = *f.vc;
    const float rearShare = (vc.WheelColl_BR->load() + vc.WheelColl_BL->load()) / (BusLayout::mass * 9.81f);
    vc.setEnabled(false);  // the physics alone
    vc.r_body->setDrag(0.f);
    const float v0 = 5.f;
    vc.r_body->setVelocity(f.bus->transform().forward() * v0);
    vc.WheelColl_BR->brakeTorque = vc.WheelColl_BL->brakeTorque = 1e6f;
    // Taken before the ten steps of wheel checks, so that the distance slid during them counts in
    // d.
    const Vec3 from = f.bus->transform().position();
    f.steps(10);
    EXPECT_EQ(vc.WheelColl_BR->rpm(), 0.f) << "locked wheels slide";
    EXPECT_GT(vc.WheelColl_FR->rpm(), 60.f) << "the front wheels roll on";
    const int n = f.stepUntil([&] { return glm::length(vc.r_body->velocity()) < 0.01f; }, 1000);
    ASSERT_LT(n, 1000);
    const float mu = vc.WheelColl_BR->desc().forwardFriction;
    // Only the rear wheels brake, so the deceleration is mu * g * rearShare and the distance v0² /
    // (2a). With mu = 1 and a share of 0.6 that would be 25 / 11.77, about 2.1 m.
    const float bound = v0 * v0 / (2 * mu * 9.81f * rearShare);
    const float d = glm::length(f.bus->transform().position() - from);
    EXPECT_GE(d, bound * 0.97f) << "cannot stop shorter than the tyres allow";
    EXPECT_LE(d, bound * 1.2f) << "weight moving forward off the rear wheels costs a little";
}

struct StandCase {
    const char* name;
    float slopeDeg;  // ground tilted nose-down about X
    bool brake;
    bool finish;  // the finish hold: drag 5000, brakes 5000, motor torque left on
};

class Standing : public ::testing::TestWithParam<StandCase> {};

TEST_P(Standing, NoCreepNoJitterOverTenSeconds) {
    const StandCase& c = GetParam();
    BusFixture f(false);
    {
        World::BuildScope scope(f.w.world);
        GameObject& g = f.w->createObject("Ground");
        g.transform().localRotation = AngleAxis(c.slopeDeg, Vec3(1, 0, 0));
        ColliderDesc plane;
        plane.shape = ColliderShape::Plane;
        g.addComponent<Collider>(plane);
    }
    VehicelController& vc = *f.vc;
    vc.controls.Brake = c.brake;
    f.steps(1);
    // One step with the accelerator down lets the controller set a motor torque before isEnd, the
    // drag and the brakes go on. The assert makes sure that the hold really works against a driven
    // wheel.
    if (c.finish) {
        vc.controls.Accelerate = true;
        f.steps(1);
        vc.isEnd = true;
        vc.r_body->setDrag(5000.f);
        vc.WheelColl_BR->brakeTorque = vc.WheelColl_BL->brakeTorque = 5000.f;
        ASSERT_GT(vc.WheelColl_BR->motorTorque, 0.f);
    }
    f.steps(100);
    const Vec3 from = f.bus->transform().position();
    float worst = 0;
    for (int i = 0; i < 500; ++i) {
        f.steps(1);
        // The peak speed catches a bus that rocks to and fro, which the distance between start and
        // end would miss.
        worst = std::max(worst, vc.CurrentSpeed);
    }
    EXPECT_LT(glm::length(f.bus->transform().position() - from), 0.01f);
    EXPECT_LT(worst, 0.05f) << "speed units";
    EXPECT_EQ(vc.gearNumber, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Standing,
                         ::testing::Values(StandCase{"noInput", 0.f, false, false},
                                           StandCase{"brakesHeld", 0.f, true, false},
                                           StandCase{"finishHoldWithMotorOn", 0.f, false, true},
                                           StandCase{"brakesHeldOnA5PercentSlope", 2.86f, true, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(BusPhysics, ReleasedOnASlopeItRollsAndCoastingDragCapsTheSpeed) {
    BusFixture f(false);
    {
        World::BuildScope scope(f.w.world);
        GameObject& g = f.w->createObject("Ground");
        g.transform().localRotation = AngleAxis(2.86f, Vec3(1, 0, 0));
        ColliderDesc plane;
        plane.shape = ColliderShape::Plane;
        g.addComponent<Collider>(plane);
    }
    // Eight seconds are eight time constants of a 1/s drag, so the speed has settled: 9.81 * 0.035
    // / 1 = 0.343 m/s, or 3.4 in units of CurrentSpeed.
    f.steps(400);
    // Down the slope with g·(0.05 − 0.015) against a drag of 1/s: about 0.34 m/s.
    EXPECT_NEAR(f.vc->CurrentSpeed, 3.4f, 0.5f);
}

TEST(BusPhysics, OneProbeContactPerTouchAndOneFinishEntry) {
    BusFixture f;
    GameObject& probe = f.w->createObject("Cone");
    probe.tag = "probe";
    probe.transform().localPosition = {0, 1, 9};
    ColliderDesc cone;
    cone.size = {2, 2, 1};
    probe.addComponent<Collider>(cone);
    auto& log = f.bus->addComponent<TagLog>();
    f.steps(50);
    f.vc->MaxSpeed = 8;  // creeping in, so it presses on instead of rebounding off its springs
    f.vc->controls.Accelerate = true;
    f.steps(400);  // into the cone and pressing against it
    EXPECT_EQ(std::count(log.contacts.begin(), log.contacts.end(), "probe"), 1);

    // Inactive, the cone no longer bars the way, and the bus drives on to the trigger with the
    // accelerator still held.
    probe.setActive(false);
    GameObject& spot = f.w->createObject("Spot");
    spot.tag = "finish";
    spot.transform().localPosition = {0, 1, 30};
    ColliderDesc zone;
    zone.size = {6, 4, 3};
    zone.isTrigger = true;
    spot.addComponent<Collider>(zone);
    const float rideHeight = f.bus->transform().position().y;
    f.stepUntil([&] { return !log.triggers.empty(); }, 1000);
    f.steps(10);
    EXPECT_NEAR(f.bus->transform().position().y, rideHeight, 0.02f) << "wheels keep the ground in a trigger";
    f.steps(600);
    EXPECT_EQ(log.triggers, std::vector<std::string>{"finish"});
}

uint64_t replayHash(const DriveScript& script) {
    DriveHarness h;
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
    };
    h.play(script, [&](const DriveSample&) {
        GameObject& bus = h.busObject();
        // Raw bytes are hashed, not values with a tolerance: one differing bit in a bus or wheel
        // transform is meant to show.
        mix(&bus.transform().localPosition, sizeof(Vec3));
        mix(&bus.transform().localRotation, sizeof(Quat));
        for (const char* w : {"Wheel_FR", "Wheel_FL", "Wheel_BR", "Wheel_BL"}) {
            Transform& t = bus.findChild(w)->transform();
            mix(&t.localPosition, sizeof(Vec3));
            mix(&t.localRotation, sizeof(Quat));
        }
    });
    return hash;
}

TEST(BusPhysics, ReplayIsBitIdentical) {
    DriveScript script;
    std::string error;
    ASSERT_TRUE(parseDriveScript(R"({"steps": [{"seconds": 2, "accelerate": true},
        {"seconds": 2, "accelerate": true, "right": true}, {"seconds": 1, "brake": true},
        {"seconds": 2, "accelerate": true, "direction": -1, "left": true}, {"seconds": 1, "brake": true}]})",
                                 "replay", script, error))
        << error;
    const uint64_t a = replayHash(script);
    EXPECT_EQ(replayHash(script), a);
    script.steps[1].seconds += 0.02f;  // one step longer in the turn
    // Shows that the hash follows the drive; without this, one that ignored the motion would pass
    // the check above.
    EXPECT_NE(replayHash(script), a);
}

}  // namespace
}  // namespace bp::test
