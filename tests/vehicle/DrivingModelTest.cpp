// The per-step driving model, operation by operation, on a set-up bus: gears, speed
// limit, pedals, the brake animation, the three steering modes and the finish freeze.
#include <gtest/gtest.h>

#include <cmath>

#include "BusFixture.h"

namespace bp::test {
namespace {

// Runs one full step before each test so that the bus is set up. Most tests then set fields and
// call single operations directly, which keeps the other per-step work from changing the values
// under test.
struct Model : ::testing::Test {
    BusFixture f;
    VehicelController& vc = *f.vc;
    void SetUp() override { f.steps(1); }
    // The controller's speed is ten times the body's velocity, so setSpeed(45) gives the body 4.5
    // along z.
    void setSpeed(float units) { vc.r_body->setVelocity({0, 0, units / 10.f}); }
    std::vector<Gear> gears(std::initializer_list<int> speeds) {
        std::vector<Gear> g;
        int torque = 1000;
        for (int s : speeds) g.push_back(Gear{int(g.size()) + 1, s, torque += 100});
        return g;
    }
};

struct GearCase {
    const char* name;
    std::vector<int> speeds;
    int startGear;
    float speed;
    std::vector<int> expectedGears;  // after each step
};

class GearSelection : public Model, public ::testing::WithParamInterface<GearCase> {};

// A step compares the speed with the current gear's own shift speed: above it goes up one gear,
// below it goes down one, and equal holds. The first and last gears are the ends. At 45 with shift
// speeds 30 and 60, gear 0 shifts up, gear 1 shifts down again, and so on without settling.
TEST_P(GearSelection, OneShiftPerStepByTheCurrentGearsSpeed) {
    const GearCase& c = GetParam();
    vc.CurrentBusControleSetting.Gears.clear();
    for (size_t i = 0; i < c.speeds.size(); ++i)
        vc.CurrentBusControleSetting.Gears.push_back(Gear{int(i) + 1, c.speeds[i], 1000 + 100 * int(i)});
    vc.gearNumber = c.startGear;
    // High enough that the limit never cuts the force, even in the case at 130.
    vc.MaxSpeed = 1000;
    setSpeed(c.speed);
    for (size_t i = 0; i < c.expectedGears.size(); ++i) {
        vc.CalculateSpeed();
        EXPECT_EQ(vc.gearNumber, c.expectedGears[i]) << "step " << i;
        // Each gear has its own torque, so the force shows which gear was used: 1200 means gear 2.
        // It must match the gear after the shift, not the one before it.
        EXPECT_FLOAT_EQ(vc.MotorForce, 1000.f + 100.f * float(c.expectedGears[i]));
    }
}

// Gears count from 0 here. In dropsToFirstFromThird, 20 is below 90, so gear 2 becomes 1; it is
// below 60, so 1 becomes 0; it is also below 30, but there is no lower gear. In
// climbsToTopAndStays, 100 passes 30 and 60 to reach gear 2 and then stays, though it is above 90
// too.
INSTANTIATE_TEST_SUITE_P(
    Cases, GearSelection,
    ::testing::Values(GearCase{"alternatesBetweenShiftSpeeds", {30, 60, 90}, 0, 45.f, {1, 0, 1, 0, 1}},
                      GearCase{"staysInFirstBelowIt", {30, 60, 90}, 0, 20.f, {0, 0, 0}},
                      GearCase{"dropsToFirstFromThird", {30, 60, 90}, 2, 20.f, {1, 0, 0}},
                      GearCase{"climbsToTopAndStays", {30, 60, 90}, 0, 100.f, {1, 2, 2, 2}},
                      GearCase{"exactShiftSpeedHolds", {30, 60, 90}, 1, 60.f, {1, 1, 1}},
                      GearCase{"climbFrom130WithFourGears", {30, 60, 90, 120}, 0, 130.f, {1, 2, 3, 3, 3}}),
    [](const auto& i) { return std::string(i.param.name); });

// The limit itself is still allowed: at 60 the motor pulls, at 61 its force is 0. Drag stays 0 in
// both cases, so over the limit the bus is not slowed by drag.
TEST_F(Model, AboveTheLimitTheMotorGivesNothingAndNothingDrags) {
    vc.MaxSpeed = 60;
    vc.controls.Accelerate = true;
    for (float speed : {60.f, 61.f}) {
        setSpeed(speed);
        // The order matters: CalculateSpeed sets MotorForce from the speed, and GetInput then
        // passes it on to the wheels.
        vc.CalculateSpeed();
        vc.GetInput();
        const bool over = speed > 60.f;
        EXPECT_EQ(vc.MotorForce == 0.f, over) << speed;
        EXPECT_EQ(vc.WheelColl_BR->motorTorque == 0.f, over) << speed;
        EXPECT_FLOAT_EQ(vc.r_body->drag(), 0.f);
    }
}

// Speed is measured without sign, so gears and limit work the same in both directions. Only the
// drive input turns negative, and multiplied by MotorForce it gives the rear wheels their backward
// torque.
TEST_F(Model, ReverseDrivesBackwardsWithTheSameGearsAndLimit) {
    vc.controls.Accelerate = true;
    vc.controls.Direction = -1;
    vc.r_body->setVelocity({0, 0, -2.f});  // 20 units backwards
    vc.CalculateSpeed();
    vc.GetInput();
    EXPECT_FLOAT_EQ(vc.CurrentSpeed, 20.f);
    EXPECT_EQ(vc.gearNumber, 1) << "speed magnitude picks the gear";
    EXPECT_FLOAT_EQ(vc.m_verticalInput, -1.f);
    EXPECT_FLOAT_EQ(vc.WheelColl_BR->motorTorque, -vc.MotorForce);
    EXPECT_FLOAT_EQ(vc.WheelColl_BL->motorTorque, -vc.MotorForce);
    EXPECT_FLOAT_EQ(vc.WheelColl_FR->motorTorque, 0.f);
}

struct PedalCase {
    const char* name;
    bool accelerate, brake;
    float speed;
    bool expectAnimation;
};

class Pedals : public Model, public ::testing::WithParamInterface<PedalCase> {};

// Checks the three pedal outcomes: braking, coasting and, through the case with both pedals down,
// the brake taking precedence over the accelerator.
TEST_P(Pedals, BranchSetsBrakesDragAndDriveInput) {
    const PedalCase& c = GetParam();
    // A step of accelerating first, so the drive input has something to keep.
    vc.controls.Accelerate = true;
    vc.CalculateSpeed();
    vc.GetInput();
    const float pitchBefore = vc.pitch;
    // Clears the pedals but not m_verticalInput, which is still 1 from the accelerating step.
    // Braking must keep that 1 and coasting must set it to 0.
    vc.controls = ControlState{};
    vc.controls.Accelerate = c.accelerate;
    vc.controls.Brake = c.brake;
    setSpeed(c.speed);
    vc.CalculateSpeed();
    vc.GetInput();
    Animator& anim = *vc.playeranim.get();
    // Read after CalculateSpeed, because that call may shift gear and change the force.
    const float motor = vc.MotorForce;
    if (c.brake) {
        EXPECT_FLOAT_EQ(vc.WheelColl_BR->brakeTorque, vc.BrakeForce);
        EXPECT_FLOAT_EQ(vc.WheelColl_BL->brakeTorque, vc.BrakeForce);
        EXPECT_FLOAT_EQ(vc.r_body->drag(), vc.Drag);
        EXPECT_FLOAT_EQ(vc.m_verticalInput, 1.f) << "the last drive input stays while braking";
        // Since the input stays at 1, the rear wheels keep their full motor torque while the brake
        // torque works against it.
        EXPECT_FLOAT_EQ(vc.WheelColl_BR->motorTorque, motor);
    } else if (!c.accelerate) {
        EXPECT_FLOAT_EQ(vc.WheelColl_BR->brakeTorque, 0.f);
        EXPECT_FLOAT_EQ(vc.r_body->drag(), 1.f);
        EXPECT_FLOAT_EQ(vc.m_verticalInput, 0.f);
        EXPECT_FLOAT_EQ(vc.WheelColl_BR->motorTorque, 0.f);
        EXPECT_FLOAT_EQ(vc.pitch, pitchBefore);
    }
    EXPECT_FLOAT_EQ(vc.WheelColl_FR->brakeTorque, 0.f);
    // The two flags are expected to be opposites, and a pending ResetAnimtion call goes with
    // isBreak, since that call is what ends the animation later.
    EXPECT_EQ(anim.GetBool("isBreak"), c.expectAnimation);
    EXPECT_EQ(anim.GetBool("isNotBreak"), !c.expectAnimation);
    EXPECT_EQ(vc.IsInvoking("ResetAnimtion"), c.expectAnimation);
}

// The animation needs a speed of at least 4: 3.9 brakes the wheels without it, 4.0 starts it.
INSTANTIATE_TEST_SUITE_P(Cases, Pedals,
                         ::testing::Values(PedalCase{"brakeJustBelowFour", false, true, 3.9f, false},
                                           PedalCase{"brakeAtFour", false, true, 4.0f, true},
                                           PedalCase{"brakeWinsOverAccelerator", true, true, 30.f, true},
                                           PedalCase{"coasting", false, false, 30.f, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// The animation is ended by a delayed call, not by releasing the pedal. It must still be on after
// 1.0 s and be off by 1.3 s.
TEST_F(Model, BrakeAnimationEndsAfterTheLastBrakingStepAtSpeed) {
    vc.controls.Brake = true;
    setSpeed(30.f);
    vc.CalculateSpeed();
    vc.GetInput();
    Animator& anim = *vc.playeranim.get();
    ASSERT_TRUE(anim.GetBool("isBreak"));
    // Released before time moves on, so the direct GetInput call above is the last braking step
    // and the delay counts from there.
    vc.controls.Brake = false;
    f.w.step(1.0f);
    EXPECT_TRUE(anim.GetBool("isBreak"));
    f.w.step(0.3f);
    EXPECT_FALSE(anim.GetBool("isBreak"));
    EXPECT_TRUE(anim.GetBool("isNotBreak"));
}

// Each call closes a fifth of the gap to the target. In gear 0 the pitch goes from 1 to 1.15, as
// 0.2 of the 0.75 gap. After 61 calls the gap has shrunk by 0.8 to the power 61, far below the
// tolerance.
TEST_F(Model, AcceleratorPitchRisesTowardsTheGearsTarget) {
    vc.controls.Accelerate = true;
    // Each gear aims the engine's pitch 0.15 higher: 1.75 in first, 2.2 in fourth.
    for (int gear = 0; gear < 4; ++gear) {
        vc.pitch = 1.f;
        // The gear can be set by hand because only GetInput runs in this loop; CalculateSpeed
        // would shift it again.
        vc.gearNumber = gear;
        vc.GetInput();
        const float target = 0.15f * float(gear) + 1.75f;
        EXPECT_NEAR(vc.pitch, 1.f + (target - 1.f) * 0.2f, 1e-5f) << "gear " << gear;  // a fifth per 0.02 s
        EXPECT_NEAR(vc.specialSfxSource->pitch(), vc.pitch, 1e-5f) << "gear " << gear;
        for (int i = 0; i < 60; ++i) vc.GetInput();
        EXPECT_NEAR(vc.pitch, target, 1e-3f) << "gear " << gear << " settles on its target";
    }
    setSpeed(200.f);
    vc.CalculateSpeed();
    EXPECT_NEAR(vc.specialSfxSource->volume(), 0.5f, 1e-5f) << "engine volume is speed / 400";
}

// Both rates are divided by 100 to give the change per step. A TurnForce of 10 moves the input by
// 0.1, so ten steps reach full lock. A return rate of 5.8 moves it by 0.058.
TEST_F(Model, ButtonsStepToFullLockAndReturnAtTheirRates) {
    vc.controls.AssignedControl = 0;
    vc.TurnForce = 10.f;
    vc.m_horizontalInput = 0.f;
    vc.controls.Left = true;
    for (int i = 0; i < 10; ++i) vc.Steer_By_PaddleControl();
    EXPECT_NEAR(vc.m_horizontalInput, -1.f, 1e-6f);
    EXPECT_LE(vc.m_horizontalInput, -1.f) << "a hair beyond full lock in single precision";
    // The absolute value of the dot product is compared because a quaternion and its negative
    // describe the same rotation.
    const Quat lockYaw = FromEuler(0.f, vc.m_horizontalInput * 180.f + vc.steeringRot, 0.f);
    EXPECT_NEAR(std::abs(glm::dot(vc.Steering->transform().localRotation, lockYaw)), 1.f, 1e-5f)
        << "the cab's wheel turns half a turn at full lock";
    // Kept as the exact value reached, since adding 0.1 ten times need not give exactly 1. Holding
    // the button must leave it unchanged, not pull it back to 1.
    const float atLock = vc.m_horizontalInput;
    for (int i = 0; i < 5; ++i) vc.Steer_By_PaddleControl();
    EXPECT_EQ(vc.m_horizontalInput, atLock) << "no further while held";

    vc.controls.Left = false;
    vc.BackToNormalTurnForce = 5.8f;
    vc.m_horizontalInput = 1.f;
    // Seventeen steps take off 0.986 and leave 0.014. That is less than one step of 0.058, so the
    // next call must go to exactly 0 instead of crossing to the other side.
    for (int i = 1; i <= 17; ++i) {
        const float before = vc.m_horizontalInput;
        vc.Steer_By_PaddleControl();
        EXPECT_NEAR(before - vc.m_horizontalInput, 0.058f, 1e-5f) << "step " << i;
    }
    EXPECT_GT(vc.m_horizontalInput, 0.f);
    vc.Steer_By_PaddleControl();
    EXPECT_EQ(vc.m_horizontalInput, 0.f) << "the 18th step snaps to centre";
}

TEST_F(Model, LeftWinsOverRightAndArrowKeysSteerOnlyButtonsMode) {
    vc.TurnForce = 10.f;
    vc.controls.Left = vc.controls.Right = true;
    vc.Steer_By_PaddleControl();
    EXPECT_NEAR(vc.m_horizontalInput, -0.1f, 1e-6f);

    // The keys reach the bus through the controls, as the buttons do.
    CarsController& cars = f.addControls();
    // Clears the -0.1 from above, so the value checked below is a single step from centre.
    vc.m_horizontalInput = 0.f;
    f.keys.pressKey(Key::Right);
    f.steps(2);  // the controls see the key in one frame, the bus steers in the next
    EXPECT_TRUE(cars.Right);
    // A full step restores TurnForce from MaxTurnForce, so the 10 set by hand above no longer
    // counts here.
    EXPECT_NEAR(vc.m_horizontalInput, vc.MaxTurnForce / 100.f, 1e-6f);
    cars.AssignedControl = 1;  // the wheel mode ignores arrows
    // This angle is static and outlives a single bus, so the test sets it itself. The right arrow
    // is still held, which is what gives the zero below its meaning.
    SteeringControl::wheelAngle = 0.f;
    f.steps(1);
    EXPECT_EQ(vc.m_horizontalInput, 0.f);
}

// Two steps follow each key change, since the controls read the key in one frame and the bus acts
// on it in the next.
TEST_F(Model, ArrowKeysWorkThePedals) {
    CarsController& cars = f.addControls();
    f.keys.pressKey(Key::Up);
    f.steps(2);
    EXPECT_TRUE(cars.Accelerate);
    EXPECT_FLOAT_EQ(vc.m_verticalInput, 1.f);
    EXPECT_FLOAT_EQ(vc.WheelColl_BL->motorTorque, vc.MotorForce);
    EXPECT_FLOAT_EQ(vc.r_body->drag(), 0.f);
    f.keys.pressKey(Key::Down);  // both held: the brake wins
    f.steps(2);
    EXPECT_FLOAT_EQ(vc.WheelColl_BL->brakeTorque, vc.BrakeForce);
    EXPECT_FLOAT_EQ(vc.r_body->drag(), vc.Drag);
    f.keys.releaseAllKeys();
    f.steps(2);
    EXPECT_FLOAT_EQ(vc.WheelColl_BL->brakeTorque, 0.f);
    EXPECT_FLOAT_EQ(vc.m_verticalInput, 0.f);
}

// Outside the dead zone the input is 1.5 times the tilt, limited to 1 either way: 0.2 gives 0.3,
// while 0.9 would give 1.35 and is cut to 1. Without the dead zone, 0.005 would steer by 0.0075.
TEST_F(Model, TiltMapsWithADeadZoneAndClamp) {
    struct Case {
        float tilt, expected;
    } cases[] = {{0.005f, 0.f}, {-0.005f, 0.f}, {0.2f, 0.3f}, {-0.2f, -0.3f}, {0.9f, 1.f}, {-2.f, -1.f}};
    for (auto c : cases) {
        // The step reads the tilt into the control state, as it does every control.
        vc.controls.tilt = c.tilt;
        vc.Steer_By_Tilt();
        EXPECT_NEAR(vc.m_horizontalInput, c.expected, 1e-6f) << "tilt " << c.tilt;
        const Quat yaw = FromEuler(0.f, c.expected * 180.f + vc.steeringRot, 0.f);
        EXPECT_NEAR(std::abs(glm::dot(vc.Steering->transform().localRotation, yaw)), 1.f, 1e-5f)
            << "the cab's wheel follows the tilt: " << c.tilt;
    }
    f.keys.setTilt({0.2f, -1.f, 0.f});
    // Input must be updated first, or FixedUpdate would not yet see the new tilt.
    f.w.world.service<Input>()->update();
    vc.FixedUpdate();
    EXPECT_FLOAT_EQ(vc.controls.tilt, 0.2f) << "the device's tilt reaches the step's controls";
}

// Wheel input is the angle divided by 200 and is not limited to 1, so 300 degrees gives 1.5 and
// the road wheels pass MaxSteerAngle by half.
TEST_F(Model, SteeringWheelAt300DegreesGoesBeyondFullLock) {
    vc.controls.wheelAngle = 300.f;
    vc.Steer_By_SteeringWheel();
    vc.Steer();
    EXPECT_FLOAT_EQ(vc.m_horizontalInput, 1.5f);
    EXPECT_FLOAT_EQ(vc.m_steeringAngle, 1.5f * vc.MaxSteerAngle);
    EXPECT_FLOAT_EQ(vc.WheelColl_FL->steerAngle, 1.5f * vc.MaxSteerAngle);
    // 795 degrees is two full turns plus 75, so the comparison can only see the 75; a rotation
    // does not record whole turns.
    const Quat expected = FromEuler(0.f, 795.f + vc.steeringRot, 0.f);
    EXPECT_NEAR(std::abs(glm::dot(vc.Steering->transform().localRotation, expected)), 1.f, 1e-5f);
}

// With isEnd set, the pedals and steering input no longer reach the bus, but the measuring of
// speed and the turning of the road wheels go on.
TEST_F(Model, AfterTheFinishTheControlsChangeNothing) {
    vc.controls.Accelerate = true;
    vc.controls.Right = true;
    f.steps(10);
    vc.isEnd = true;
    // Set by hand in place of the finish. If GetInput still ran, it would overwrite both values
    // with its own brake and drag.
    vc.WheelColl_BR->brakeTorque = 5000.f;
    vc.r_body->setDrag(5000.f);
    const float motor = vc.WheelColl_BR->motorTorque, h = vc.m_horizontalInput;
    ASSERT_GT(motor, 0.f);
    // These controls are the opposite of those used before the finish, so any one that still
    // worked would change a value checked below.
    vc.controls = ControlState{};
    vc.controls.Brake = true;
    vc.controls.Left = true;
    f.keys.pressKey(Key::Up);
    f.steps(20);
    EXPECT_FLOAT_EQ(vc.WheelColl_BR->motorTorque, motor) << "the last motor torque stays";
    EXPECT_FLOAT_EQ(vc.WheelColl_BR->brakeTorque, 5000.f);
    EXPECT_FLOAT_EQ(vc.r_body->drag(), 5000.f);
    EXPECT_FLOAT_EQ(vc.m_horizontalInput, h);
    EXPECT_FLOAT_EQ(vc.WheelColl_FR->steerAngle, vc.MaxSteerAngle * h) << "steer still runs";
    EXPECT_LT(vc.CurrentSpeed, 0.1f) << "speed still measured: the finish brakes hold the bus";
}

}  // namespace
}  // namespace bp::test
