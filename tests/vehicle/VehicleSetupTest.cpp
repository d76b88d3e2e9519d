// The bus's set-up from the tuning table, before its first frame.
#include <gtest/gtest.h>

#include "BusFixture.h"
#include "audio/AudioListener.h"
#include "core/Log.h"

namespace bp::test {
namespace {

// Record i has a TurnForce of i, so the values show which record was used. Asking for index 3
// still returns record 0, whose 0 has become 0.8, while record 3 keeps its 3.
TEST(BusManualSetting, AlwaysTheFirstRecordBumpedInPlace) {
    TestWorld w;
    BusManualSetting table;
    for (int i = 0; i < 5; ++i) {
        Buse b;
        b.DefaultBrakeForce = 100 * i;
        b.TurnForce = float(i);
        table.Buses.push_back(b);
    }
    // Held by reference, so the address check proves that the caller gets the table's own record
    // and not a copy.
    Buse& r = table.GetCurrentSetting(3);
    EXPECT_EQ(&r, &table.Buses[0]);
    EXPECT_FLOAT_EQ(table.Buses[0].TurnForce, 0.8f);
    EXPECT_FLOAT_EQ(table.Buses[0].BackToNormalTurnForce, 0.8f);
    EXPECT_FLOAT_EQ(table.Buses[3].TurnForce, 3.f) << "other records untouched";
}

// Values the controller ends up with, from editor values and the record.
struct SetupCase {
    const char* name;
    int maxSpeed, upgrade;
    float backToNormal, recordBackToNormal;
    int brakeEditor, recordBrake;
    int expectedMaxSpeed;
    float expectedReturn;
};

class SetupValues : public ::testing::TestWithParam<SetupCase> {};

// The speed limit is a sum, 100 + 20 = 120. The return rate also takes the table's 0.8 bump, 5 + 1
// + 0.8 = 6.8. The brake force is replaced by the record's value, not added to it.
TEST_P(SetupValues, RecordIsAppliedOnTopOfTheEditorValues) {
    const SetupCase& c = GetParam();
    BusFixture f;
    BusManualSetting* table = f.w->findObjectOfType<BusManualSetting>();
    table->Buses[0].UpgradedMaxSpeed = c.upgrade;
    table->Buses[0].BackToNormalTurnForce = c.recordBackToNormal;
    table->Buses[0].DefaultBrakeForce = c.recordBrake;
    // The editor values and the record must be in place before the first step, because set-up
    // reads them then.
    f.vc->MaxSpeed = c.maxSpeed;
    f.vc->BackToNormalTurnForce = c.backToNormal;
    f.vc->BrakeForce = float(c.brakeEditor);
    f.vc->TurnForce = 7.f;
    f.steps(1);
    ASSERT_TRUE(f.vc->isSetUp());
    EXPECT_EQ(f.vc->MaxSpeed, c.expectedMaxSpeed);
    EXPECT_NEAR(f.vc->BackToNormalTurnForce, c.expectedReturn, 1e-5f);
    EXPECT_FLOAT_EQ(f.vc->BrakeForce, float(c.recordBrake));
    EXPECT_FLOAT_EQ(f.vc->MaxTurnForce, 7.f) << "the editor's step, kept before the record's is added";
    EXPECT_FLOAT_EQ(f.vc->TurnForce, 7.f) << "restored every step";
    EXPECT_EQ(VehicelController::Instance.get(), f.vc);
}

// zeroReturn shows that the 0.8 is added even to an empty record value: 5 + 0 + 0.8 = 5.8.
// noBrakeEditor shows that a record brake of 0 still replaces the editor's 123.
INSTANTIATE_TEST_SUITE_P(Cases, SetupValues,
                         ::testing::Values(SetupCase{"limit", 100, 20, 5.f, 1.f, 0, 4000, 120, 6.8f},
                                           SetupCase{"zeroReturn", 50, 0, 5.f, 0.f, 9999, 6000, 50, 5.8f},
                                           SetupCase{"noBrakeEditor", 10, 5, 0.f, 0.f, 123, 0, 15, 0.8f}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(VehicleSetup, WheelsListenerCentreOfMassAndSounds) {
    BusSpawn spawn;
    spawn.carStartClip = AudioClip::fromFloat("starter", 8000, 1, std::vector<float>(4000, 0.f));
    spawn.engineClip = AudioClip::fromFloat("engine", 8000, 1, std::vector<float>(8000, 0.f));
    BusFixture f(true, spawn);
    GameObject& musicObj = f.w->createObject("Music");
    auto& bgm = musicObj.addComponent<AudioSource>();
    // Assigned before the first step, since set-up is what lowers the music to 0.35.
    f.vc->bgmSource = &bgm;
    f.steps(1);

    EXPECT_NE(f.bus->getComponent<AudioListener>(), nullptr);
    EXPECT_EQ(f.vc->r_body.get(), f.bus->getComponent<RigidBody>());
    EXPECT_EQ(f.vc->r_body->centerOfMass(), f.bus->findChild("COM")->transform().localPosition);
    EXPECT_FLOAT_EQ(f.vc->AppliedDrag, 1.f);
    for (auto* w : {f.vc->WheelColl_FL.get(), f.vc->WheelColl_BL.get(), f.vc->WheelColl_FR.get(),
                    f.vc->WheelColl_BR.get()}) {
        EXPECT_FLOAT_EQ(w->substepSpeedThreshold(), 55.f);
        EXPECT_EQ(w->substepsBelow(), 20);
        EXPECT_EQ(w->substepsAbove(), 30);
    }
    EXPECT_FLOAT_EQ(bgm.volume(), 0.35f);
    // The starter is a one-shot on sfxSource, while the engine loop has its own source, so pitch
    // and volume changes to the engine leave the starter alone.
    ASSERT_EQ(f.vc->sfxSource->oneShotCount(), 1u);
    EXPECT_EQ(f.vc->sfxSource->oneShots()[0].clip, "starter");

    AudioSource& engine = *f.vc->specialSfxSource.get();
    // 1.1 s stops short of the 1.2 s delay, and the further 0.2 s goes past it, which brackets the
    // start of the loop.
    f.w.step(1.1f);
    EXPECT_FALSE(engine.isPlaying()) << "the engine loop waits 1.2 s";
    f.w.step(0.2f);
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_TRUE(engine.loop);
    EXPECT_EQ(engine.playingClip()->name(), "engine");
}

// The offset is the y component of the rest rotation's quaternion, not its angle: for 10 degrees
// that is sin(5°) = 0.0872. Used as degrees, it leaves the centred wheel at 0.0872 degrees rather
// than at 10.
TEST(VehicleSetup, SteeringWheelRestRotationBecomesAnOffset) {
    BusFixture f;
    GameObject* wheel = f.bus->findChild("Steering");
    wheel->transform().localRotation = AngleAxis(10.f, Vec3(0, 1, 0));
    f.steps(1);
    EXPECT_NEAR(f.vc->steeringRot, 0.0872f, 1e-3f);
    // Added in degrees to the model's yaw: centred steering leaves it at that many degrees.
    Vec3 fwd = wheel->transform().localRotation * Vec3(0, 0, 1);
    EXPECT_NEAR(std::atan2(fwd.x, fwd.z) * kRad2Deg, 0.0872f, 1e-3f);
}

// With no records, set-up must still finish and the steps after it must run, with gear 0 and no
// motor force.
TEST(VehicleSetup, BrokenTableDataIsReportedNotFatal) {
    BusFixture f;
    // Clears earlier messages, so a match below can only come from this bus.
    Log::get().clearRecent();
    BusManualSetting* table = f.w->findObjectOfType<BusManualSetting>();
    table->Buses.clear();
    // An out-of-range gear, so the 0 checked later proves a reset and not just an untouched
    // default.
    f.vc->gearNumber = 7;
    f.steps(3);
    EXPECT_TRUE(f.vc->isSetUp());
    EXPECT_EQ(f.vc->gearNumber, 0);
    EXPECT_FLOAT_EQ(f.vc->MotorForce, 0.f);
    bool named = false;
    for (auto& line : Log::get().peekRecent())
        if (line.find("Buses is empty") != std::string::npos) named = true;
    EXPECT_TRUE(named);
}

// Copying a template must point the controller's references at the copied parts. If they still led
// to the template, the copy would turn wheels that are not its own.
TEST(VehicleSetup, ACopiedBusDrivesItsOwnWheels) {
    TestWorld w;
    PhysicsWorld physics(w.world);
    GameObject* tpl = nullptr;
    {
        // The scope covers only the building of the template and closes before the copy is made.
        World::BuildScope scope(w.world);
        tpl = &w->createTemplate("BusTemplate");
        spawnBus(w.world, BusSpawn{.parent = tpl});
    }
    GameObject& copy = w->instantiate(*tpl);
    auto* vc = copy.child(0)->getComponent<VehicelController>();
    ASSERT_NE(vc, nullptr);
    EXPECT_TRUE(vc->WheelColl_FR->gameObject().isChildOf(copy));
    EXPECT_TRUE(vc->Wheel_BL->isChildOf(copy));
    EXPECT_TRUE(vc->Steering->isChildOf(copy));
    // The animator is on the bus object itself, the first child of the copied root, so it is
    // compared directly and not by parentage.
    EXPECT_EQ(&vc->playeranim->gameObject(), copy.child(0));
    EXPECT_TRUE(vc->specialSfxSource->gameObject().isChildOf(copy));
}

}  // namespace
}  // namespace bp::test
