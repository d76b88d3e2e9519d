// The driver's controls and the level cameras on their own: the steering wheel under a
// finger, the controls' flags from buttons, keys and a gamepad (and the tutorial hooks
// they reach), the orbit camera's swipe and pinch, and the showcase spin.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/PinchZoom.h"
#include "game/vehicle/RotateAround.h"
#include "game/vehicle/SteeringControl.h"
#include "game/vehicle/TutorialSteps.h"
#include "game/vehicle/garageOrbit.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "prefs/MemoryPrefStore.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/UiKit.h"
#include "ui/UiSystem.h"

namespace bp::test {
namespace {

// Runs the steering wheel, the controls, the orbit camera and the spinner without a bus or
// physics: pointer events, scripted input or flags go in, and angles, flags, tutorial calls and
// stored preferences are read back. The fixtures derive from ControlsWorld, which supplies the
// world, an in-memory preference store, scripted input and the UI. Preferences that matter at the
// start are written before the first frame; the tests run that frame and then act.
// SteeringControl::wheelAngle and wheelBeingHeld are static and outlive a fixture, so each new
// ControlsWorld resets them; TutorialSteps::live is shared in the same way and is set by
// CarsFixture.
struct ControlsWorld {
    MemoryPrefStore prefs;
    TestWorld w;
    InputSystem input{w.world};
    ScriptedInput script;
    UiSystem ui{w.world};

    ControlsWorld() {
        w->provide<PrefStore>(&prefs);
        input.addBackend(&script);
        ui.setScreenSize({1920, 1080});
        SteeringControl::wheelAngle = 0.f;
        SteeringControl::wheelBeingHeld = false;
    }
    // script is declared after input and so destroyed first; it is unregistered here, before
    // either of them goes.
    ~ControlsWorld() { input.removeBackend(&script); }
};

// A wheel of 300 px centred at (400, 400) on a 1920x1080 screen.
struct WheelFixture : ControlsWorld {
    SteeringControl* wheel = nullptr;
    explicit WheelFixture(int secondAction = 1) {
        // Stored before the component exists, so that it finds the tutorial state whenever it
        // reads it: 1 for the steering step done, 0 for open.
        prefs.setInt("SecondAction", secondAction);
        World::BuildScope scope(w.world);
        GameObject& canvas = w->createObject("Canvas");
        canvas.addComponent<Canvas>();
        Image& img = UiKit::icon(
            canvas, "Wheel", {.anchor = {0.f, 0.f}, .position = {400.f, 400.f}, .size = {300.f, 300.f}}, "");
        wheel = &img.gameObject().addComponent<SteeringControl>();
        wheel->steeringWheelGraphic = &img;
    }
    PointerEventData at(float x, float y) const {
        PointerEventData e;
        e.position = {x, y};
        return e;
    }
    // A point `r` px from the centre at `deg` clockwise from 12 o'clock.
    PointerEventData clock(float deg, float r = 100.f) const {
        // Sine goes to x and cosine to y because the angle starts at the top, not at the x axis:
        // 90 degrees at 100 px gives (500, 400), 0 degrees gives (400, 500).
        const float a = deg * kDeg2Rad;
        return at(400.f + r * std::sin(a), 400.f + r * std::cos(a));
    }
};

TEST(SteeringWheel, CentreAndLimitsFromTheTutorialStep) {
    WheelFixture done(1), open(0);
    done.w.frames(1);
    open.w.frames(1);
    EXPECT_NEAR(done.wheel->centerPoint().x, 400.f, 0.5f);
    EXPECT_NEAR(done.wheel->centerPoint().y, 400.f, 0.5f);
    EXPECT_EQ(done.wheel->maximumSteeringAngle, 300.f);
    EXPECT_EQ(done.wheel->returnToCenterSpeed, 400.f);
    EXPECT_EQ(open.wheel->maximumSteeringAngle, 150.f);
    EXPECT_EQ(open.wheel->returnToCenterSpeed, 0.f);
}

TEST(SteeringWheel, TurnsWithTheFingerAroundItsCentre) {
    WheelFixture f;
    f.w.frames(1);
    SteeringControl& s = *f.wheel;
    // Just right of 12 o'clock (straight up counts as the left half).
    s.PressEvent(f.clock(1.f));
    EXPECT_TRUE(SteeringControl::wheelBeingHeld);
    // Each drag adds the change since the last event: nine moves of 10 degrees from 1 to 91 make
    // 90. The press itself only sets the reference.
    for (float deg = 11.f; deg <= 91.f; deg += 10.f) s.DragEvent(f.clock(deg));
    EXPECT_NEAR(SteeringControl::wheelAngle, 90.f, 1e-3f) << "12 to 3 o'clock is a quarter turn";
    for (float deg = 81.f; deg >= 1.f; deg -= 10.f) s.DragEvent(f.clock(deg));
    EXPECT_NEAR(SteeringControl::wheelAngle, 0.f, 1e-3f) << "and back";

    // Within 20 px of the centre nothing turns, but the reference angle follows, so
    // leaving the dead zone continues without a jump.
    s.DragEvent(f.clock(90.f, 15.f));
    EXPECT_NEAR(SteeringControl::wheelAngle, 0.f, 1e-3f);
    // The reference moved to 90 inside the dead zone, so this adds 10. Had it stayed at 1, the
    // wheel would jump by 99.
    s.DragEvent(f.clock(100.f));
    EXPECT_NEAR(SteeringControl::wheelAngle, 10.f, 1e-3f);
}

TEST(SteeringWheel, StopsAtItsLimitAndComesBackAtOnce) {
    WheelFixture f;
    f.w.frames(1);
    SteeringControl& s = *f.wheel;
    s.PressEvent(f.clock(0.f));
    SteeringControl::wheelAngle = 290.f;
    // 290 + 30 would be 320 and is clamped to 300. The excess is dropped, so moving back from 30
    // to 20 degrees at once gives 290.
    s.DragEvent(f.clock(30.f));
    EXPECT_FLOAT_EQ(SteeringControl::wheelAngle, 300.f);
    s.DragEvent(f.clock(20.f));
    EXPECT_NEAR(SteeringControl::wheelAngle, 290.f, 1e-3f) << "no lost motion at the stop";
    // The finger's angle is taken from straight up without a sign, so 20 and 340 degrees are both
    // 20 and the first drag adds nothing. At 330 it is 30, and the left half turns the extra 10
    // leftwards: -295 - 10 = -305, clamped to -300.
    SteeringControl::wheelAngle = -295.f;
    s.DragEvent(f.clock(340.f));  // the same angle from straight up: no turn
    s.DragEvent(f.clock(330.f));  // left of the centre, further from up: the wheel turns left
    EXPECT_FLOAT_EQ(SteeringControl::wheelAngle, -300.f);
}

TEST(SteeringWheel, ReturnsToCentreWhenLetGo) {
    // At 400 degrees a second, 300 degrees take 0.75 s: after 0.70 s, 300 - 280 = 20 are left. In
    // the 1 s case the last 0.25 s must not carry the wheel past 0. With secondAction 0 the return
    // speed is 0.
    struct Case {
        int secondAction;
        float releasedAt, after, expected;
    } cases[] = {
        {1, 300.f, 0.70f, 20.f},  // 400 degrees a second
        {1, 300.f, 0.75f, 0.f},
        {1, -300.f, 1.0f, 0.f},   // and it stops exactly at 0
        {0, 120.f, 2.0f, 120.f},  // steering step not done: it stays where released
    };
    for (const Case& c : cases) {
        WheelFixture f(c.secondAction);
        f.w.frameDelta = 0.01f;
        f.w.frames(1);
        f.wheel->PressEvent(f.clock(0.f));
        SteeringControl::wheelAngle = c.releasedAt;
        f.wheel->ReleaseEvent(f.clock(0.f));
        EXPECT_FALSE(SteeringControl::wheelBeingHeld);
        // Rounded because 0.70f / 0.01f may come out just below 70, and a plain cast would then
        // lose a frame.
        f.w.frames(int(std::lround(c.after / 0.01f)));
        EXPECT_NEAR(SteeringControl::wheelAngle, c.expected, 0.5f) << c.releasedAt << " after " << c.after;
        if (c.expected == 0.f) {
            EXPECT_EQ(SteeringControl::wheelAngle, 0.f);
        }
        // DeltaAngle compares modulo a full turn, so a z angle read as 240 matches a wheel angle
        // of 120.
        EXPECT_NEAR(
            std::fabs(DeltaAngle(f.wheel->transform().localEulerAngles().z, -SteeringControl::wheelAngle)),
            0.f, 0.5f)
            << "the graphic turns clockwise for a positive angle";
    }
}

// Counts what the controls report to the tutorial.
class TutorialRecorder : public Component, public TutorialSteps {
    BP_COMPONENT(TutorialRecorder)
  public:
    std::vector<std::string> calls;
    void SpeedActionCall() override { calls.push_back("SpeedActionCall"); }
    void AfterSpeedActionCall() override { calls.push_back("AfterSpeedActionCall"); }
    void PressBreak() override { calls.push_back("PressBreak"); }
    void PressGearBox() override { calls.push_back("PressGearBox"); }
    void PressSteering() override { calls.push_back("PressSteering"); }
    void ShowSteering() override { calls.push_back("ShowSteering"); }
    void ShowBreak() override { calls.push_back("ShowBreak"); }
    GameObject* mainControl() const override { return nullptr; }
};

struct CarsFixture : ControlsWorld {
    CarsController* cars = nullptr;
    TutorialRecorder* tutorial = nullptr;
    explicit CarsFixture(int controlType = 0) {
        prefs.setInt("ControlChange", controlType);
        World::BuildScope scope(w.world);
        GameObject& o = w->createObject("Controls");
        cars = &o.addComponent<CarsController>();
        // The position in Controls is the value stored under ControlChange: 0 buttons, 1 wheel, 2
        // tilt.
        for (const char* name : {"Buttons", "Wheel", "Tilt"})
            cars->Controls.push_back(&w->createObject(name));
        tutorial = &w->createObject("Tutorial").addComponent<TutorialRecorder>();
        // Shared by all tests, so each fixture has to point it at its own recorder; the previous
        // one goes with its world.
        TutorialSteps::live = tutorial;
    }
};

TEST(Controls, TheStoredControlTypePicksTheOnePanel) {
    struct Case {
        int stored, shown;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 0}, {-1, 0}};  // no panel for 7 or -1: the buttons
    for (const Case& c : cases) {
        CarsFixture f(c.stored);
        f.w.frames(1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(f.cars->Controls[size_t(i)]->activeSelf(), i == c.shown) << "stored " << c.stored;
        EXPECT_EQ(f.cars->AssignedControl, c.shown) << "stored " << c.stored;
        // The new value is stored first because ControlChange() takes no argument and goes by the
        // preference; the panels and AssignedControl are right without another frame.
        f.prefs.setInt("ControlChange", 1);  // the settings store another type
        f.cars->ControlChange();
        EXPECT_TRUE(f.cars->Controls[1]->activeSelf());
        EXPECT_FALSE(f.cars->Controls[0]->activeSelf());
        EXPECT_EQ(f.cars->AssignedControl, 1);
    }
}

// A key is a tap: it sets the same flag and reaches the same tutorial hook; each source
// holds the flag on its own, so letting go of a key keeps a pedal a finger still holds.
TEST(Controls, KeysGamepadAndButtonsHoldTheSameFlags) {
    CarsFixture f;
    f.prefs.setInt("SpeedActionDone", 0);
    f.w.frames(1);
    f.script.pressKey(Key::Up);
    f.w.frames(1);
    EXPECT_TRUE(f.cars->Accelerate);
    EXPECT_THAT(f.tutorial->calls, ::testing::ElementsAre("AfterSpeedActionCall"));
    f.cars->ToogleAccelerate(true);
    f.script.releaseKey(Key::Up);
    f.w.frames(1);
    EXPECT_TRUE(f.cars->Accelerate) << "the finger still holds the pedal";
    f.cars->ToogleAccelerate(false);
    EXPECT_FALSE(f.cars->Accelerate);

    GamepadState pad;
    pad.connected = true;
    pad.leftTrigger = 1.f;
    pad.leftStick = {-1.f, 0.f};
    f.script.setGamepad(pad);
    f.w.frames(1);
    EXPECT_TRUE(f.cars->Brake);
    EXPECT_TRUE(f.cars->Left);
    f.script.clearGamepad();
    f.script.pressKey(Key::Space);
    f.w.frames(1);
    EXPECT_TRUE(f.cars->Brake) << "space brakes too";
    EXPECT_FALSE(f.cars->Left);

    const int before = f.cars->directionChanges();
    // Two frames let the tap go down and up; the count must rise by one and not again on the
    // second frame.
    f.script.tapKey(Key::R);
    f.w.frames(2);
    EXPECT_EQ(f.cars->Direction, -1);
    EXPECT_EQ(f.cars->directionChanges(), before + 1);
}

TEST(Controls, TutorialHooksFireOnlyWhereTheirStepIsOpen) {
    // PressBreak is reported at level 3 with its flag at 0, but not at level 2 or with the flag at
    // 1. PressGearBox is reported at level 1 and not at 4. For the accelerator, a step already
    // done or a release reports nothing.
    struct Case {
        int level;
        const char* flag;
        int flagValue;
        void (*act)(CarsController&);
        std::vector<std::string> calls;
    } cases[] = {
        {3, "PressBreak", 0, [](CarsController& c) { c.ToogleBrake(true); }, {"PressBreak"}},
        {2, "PressBreak", 0, [](CarsController& c) { c.ToogleBrake(true); }, {}},
        {3, "PressBreak", 1, [](CarsController& c) { c.ToogleBrake(true); }, {}},
        {1, "PressGearBox", 0, [](CarsController& c) { c.ChangeDirection(); }, {"PressGearBox"}},
        {4, "PressGearBox", 0, [](CarsController& c) { c.ChangeDirection(); }, {}},
        {0, "SpeedActionDone", 1, [](CarsController& c) { c.ToogleAccelerate(true); }, {}},
        {0, "SpeedActionDone", 0, [](CarsController& c) { c.ToogleAccelerate(false); }, {}},
    };
    for (const Case& c : cases) {
        CarsFixture f;
        f.prefs.setInt("currentLevel", c.level);
        f.prefs.setInt(c.flag, c.flagValue);
        f.w.frames(1);
        c.act(*f.cars);
        EXPECT_EQ(f.tutorial->calls, c.calls) << "level " << c.level << " " << c.flag << " " << c.flagValue;
    }
}

// The orbit camera on a pivot, with the controls and a pinch source, at 60 frames a second.
struct OrbitFixture : ControlsWorld {
    garageOrbit* orbit = nullptr;
    PinchZoom* pinch = nullptr;
    CarsController* cars = nullptr;
    OrbitFixture() {
        World::BuildScope scope(w.world);
        GameObject& pivot = w->createObject("Pivot");
        GameObject& cam = w->createObject("Camera", &pivot);
        pinch = &cam.addComponent<PinchZoom>();
        orbit = &cam.addComponent<garageOrbit>();
        orbit->target = &pivot;
        orbit->touchZoom = pinch;
        cars = &w->createObject("Controls").addComponent<CarsController>();
    }
    // One frame sees the finger down and the next sees it moved, which gives a single frame of
    // swipe. The release is left for the caller's next frame, so yaw read right after this shows
    // one frame of turning.
    void swipe(Vec2 delta) {
        script.touchDown(0, {900, 500});
        w.frames(1);
        script.touchMove(0, Vec2(900, 500) + delta);
        w.frames(1);
        script.touchUp(0, Vec2(900, 500) + delta);
    }
};

TEST(OrbitCamera, ASwipeSpinsTheViewWithMomentum) {
    OrbitFixture f;
    f.w.frames(1);
    EXPECT_FLOAT_EQ(f.orbit->pitch(), 20.f);
    EXPECT_FLOAT_EQ(f.orbit->targetDistance(), 10.f);
    f.swipe({40.f, 0.f});
    EXPECT_NEAR(f.orbit->yaw(), 1.f, 0.05f) << "40 px adds 1 degree a frame";
    // The turns form a geometric series: 1 / (2 / 60) = 30 degrees. After 6 s, 360 frames, what is
    // left of the speed is negligible.
    f.w.step(6.f);
    EXPECT_NEAR(f.orbit->yaw(), 30.f, 1.f) << "decaying by 1 - 2/60 a frame, about 30 degrees in all";
    // The camera sits `distance` behind its pivot, looking at it.
    const Vec3 p = f.orbit->transform().localPosition;
    EXPECT_NEAR(glm::length(p), f.orbit->distance, 1e-3f);
}

TEST(OrbitCamera, PitchStaysWithinItsLimits) {
    struct Case {
        float dy;
        float pitch;
    } cases[] = {{-4000.f, 80.f}, {4000.f, -20.f}};  // swiping up lowers the pitch
    for (const Case& c : cases) {
        OrbitFixture f;
        f.w.frames(1);
        f.swipe({0.f, c.dy});
        f.w.step(3.f);
        EXPECT_FLOAT_EQ(f.orbit->pitch(), c.pitch) << c.dy;
    }
    // A whole turn is taken off first and the limits come second: -400 becomes -40, which -20 cuts
    // off but -90 lets through, and 400 becomes 40.
    EXPECT_FLOAT_EQ(garageOrbit::ClampAngle(-400.f, -20.f, 80.f), -20.f);
    EXPECT_FLOAT_EQ(garageOrbit::ClampAngle(-400.f, -90.f, 80.f), -40.f);
    EXPECT_FLOAT_EQ(garageOrbit::ClampAngle(400.f, -90.f, 80.f), 40.f);
}

TEST(OrbitCamera, WhatBlocksTheSwipeAndThePinch) {
    struct Case {
        const char* name;
        bool accelerate, brake, right, wheelHeld;
        bool turns;
    } cases[] = {
        {"free", false, false, false, false, true},
        {"brake held", false, true, false, false, true},
        {"accelerator held", true, false, false, false, false},
        {"steering held", false, false, true, false, false},
        {"wheel held", false, false, false, true, false},
    };
    for (const Case& c : cases) {
        OrbitFixture f;
        f.w.frames(1);
        f.cars->Accelerate = c.accelerate;
        f.cars->Brake = c.brake;
        f.cars->Right = c.right;
        SteeringControl::wheelBeingHeld = c.wheelHeld;
        f.swipe({40.f, 0.f});
        EXPECT_EQ(f.orbit->yaw() > 0.5f, c.turns) << c.name;
    }
    SteeringControl::wheelBeingHeld = false;

    // Two fingers never swipe; spreading them 10 px brings the camera 0.5 nearer, unless
    // the accelerator is held.
    for (bool accelerate : {false, true}) {
        OrbitFixture f;
        f.w.frames(1);
        f.cars->Accelerate = accelerate;
        f.script.touchDown(0, {800, 500});
        // Both fingers land in the same frame, so no frame sees a lone finger that could start a
        // swipe.
        f.script.touchDown(1, {1000, 500});
        f.w.frames(1);
        f.script.touchMove(0, {795, 500});
        f.script.touchMove(1, {1005, 500});
        f.w.frames(1);
        // The gap goes from 200 to 210 px; at 0.05 per px that is 0.5, so 10 becomes 9.5.
        EXPECT_NEAR(f.orbit->targetDistance(), accelerate ? 10.f : 9.5f, 1e-4f);
        EXPECT_EQ(f.orbit->yaw(), 0.f);
    }
}

TEST(OrbitCamera, SwitchedOffItStoresItsPoseAndKeepsIt) {
    OrbitFixture f;
    f.w.frames(1);
    f.swipe({40.f, 0.f});
    // Ten frames leave about 0.7 of the spin, (1 - 2/60)^10, so there is still momentum to carry
    // on with after the pause.
    f.w.frames(10);
    const float yaw = f.orbit->yaw();
    f.orbit->setEnabled(false);
    // Checked without a frame in between, so switching off has to store the pose itself. The
    // default of -1 is none of the expected values and would show a key that was not written.
    EXPECT_FLOAT_EQ(f.prefs.getFloat("rotationYAxis", -1.f), yaw);
    EXPECT_FLOAT_EQ(f.prefs.getFloat("rotationXAxis", -1.f), 20.f);
    EXPECT_FLOAT_EQ(f.prefs.getFloat("distance", -1.f), 10.f);
    f.w.frames(30);
    EXPECT_FLOAT_EQ(f.orbit->yaw(), yaw) << "off, it does not move";
    f.orbit->setEnabled(true);
    f.w.frames(1);
    EXPECT_GT(f.orbit->yaw(), yaw) << "on again, the swing carries on";
}

TEST(RotateAroundTest, TurnsForItsTimeThenStops) {
    // 30 degrees a second for 5 s gives 150 and then it stops; looping, it runs the full 8 s and
    // reaches 240.
    struct Case {
        bool loop;
        float after, degrees;
    } cases[] = {{false, 8.f, 150.f}, {true, 8.f, 240.f}};
    for (const Case& c : cases) {
        ControlsWorld f;
        RotateAround* spin = nullptr;
        GameObject* o = nullptr;
        {
            World::BuildScope scope(f.w.world);
            GameObject& centre = f.w->createObject("Centre");
            o = &f.w->createObject("Spinner");
            o->transform().localPosition = {10.f, 0.f, 0.f};
            spin = &o->addComponent<RotateAround>();
            spin->target = &centre;
            spin->timer = 5.f;
            spin->speed = 30;
            spin->isloop = c.loop;
        }
        f.w.step(c.after);
        const Vec3 p = o->transform().position();
        // The spinner starts on +x, which reads 0. A quarter turn puts it at -z and reads 90; 240
        // comes out of atan2 as -120, and the next line adds 360.
        float turned = std::atan2(-p.z, p.x) * kRad2Deg;  // clockwise seen from above
        if (turned < 0.f) turned += 360.f;
        EXPECT_NEAR(turned, c.degrees, 2.f) << (c.loop ? "looping" : "5 s");
        EXPECT_NEAR(glm::length(p), 10.f, 1e-3f) << "it turns about the centre";
        EXPECT_EQ(spin->stopped(), !c.loop);
    }
}

}  // namespace
}  // namespace bp::test
