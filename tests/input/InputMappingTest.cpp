// Keys, gamepad and tilt from raw SDL events (and scripts) to what game code reads.
#include <gtest/gtest.h>

#include <vector>

#include "SdlEvents.h"

namespace bp::test {
namespace {

// ---- keys

struct KeyCase {
    // Becomes the tail of the gtest name through the lambda at the instantiation, so it must be
    // unique in the table and hold only letters, digits and underscores.
    const char* name;
    // One inner list per frame. An empty list still runs a frame, which is how a row says "one
    // frame later, with nothing new".
    std::vector<std::vector<SDL_Event>> frames;  // events before each frame
    Key key;
    // Held is a level; pressed and released are edges of the last frame alone. A tap inside one
    // frame therefore reads held false with both edges true.
    bool held, pressed, released;  // after the last frame
    // gtest finds this by argument-dependent lookup and prints the row name in failures instead of
    // the raw bytes of the struct.
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

// Each row checks one key, even when it sends several: the letters, digits and function keys row
// presses W, 0 and F11 but asks about Num0. The two release rows are a pair. They send the same
// events, and the extra empty frame in one of them turns released from true to false.
const std::vector<KeyCase> kKeyCases = {
    {"DownIsHeldAndPressed", {{keyEvent(SDL_SCANCODE_UP, true)}}, Key::Up, true, true, false},
    {"StillHeldNextFrameIsNoNewPress", {{keyEvent(SDL_SCANCODE_UP, true)}, {}}, Key::Up, true, false, false},
    {"AutoRepeatIsNoNewPress",
     {{keyEvent(SDL_SCANCODE_LEFT, true)}, {keyEvent(SDL_SCANCODE_LEFT, true, true)}},
     Key::Left,
     true,
     false,
     false},
    {"TapWithinOneFrameReportsBothEdges",
     {{keyEvent(SDL_SCANCODE_SPACE, true), keyEvent(SDL_SCANCODE_SPACE, false)}},
     Key::Space,
     false,
     true,
     true},
    {"ReleaseIsSeenOnce",
     {{keyEvent(SDL_SCANCODE_RIGHT, true)}, {keyEvent(SDL_SCANCODE_RIGHT, false)}, {}},
     Key::Right,
     false,
     false,
     false},
    {"ReleaseFrame",
     {{keyEvent(SDL_SCANCODE_RIGHT, true)}, {keyEvent(SDL_SCANCODE_RIGHT, false)}},
     Key::Right,
     false,
     false,
     true},
    {"LettersDigitsAndFunctionKeys",
     {{keyEvent(SDL_SCANCODE_W, true), keyEvent(SDL_SCANCODE_0, true), keyEvent(SDL_SCANCODE_F11, true)}},
     Key::Num0,
     true,
     true,
     false},
    {"KeypadEnterIsEnter", {{keyEvent(SDL_SCANCODE_KP_ENTER, true)}}, Key::Enter, true, true, false},
    {"FocusLossLetsGoOfEverything",
     {{keyEvent(SDL_SCANCODE_DOWN, true)}, {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}},
     Key::Down,
     false,
     false,
     true},
};

// Used by TEST_P only. The plain TEST cases below share the suite name but derive from
// ::testing::Test, so they have no GetParam().
class KeyMapping : public ::testing::TestWithParam<KeyCase> {};

// Replays the row frame by frame and looks only at the state after the last one. An edge wrongly
// raised in an earlier frame goes unnoticed unless a shorter row ends there.
TEST_P(KeyMapping, ReportsHeldAndEdges) {
    const KeyCase& c = GetParam();
    SdlWorld s;
    for (const auto& events : c.frames) {
        // Events go in before the step, because the step is what turns them into the state and
        // edges read below.
        for (const SDL_Event& e : events) s.sdl.handleEvent(e);
        s.frame();
    }
    EXPECT_EQ(s.in().key(c.key), c.held);
    EXPECT_EQ(s.in().keyDown(c.key), c.pressed);
    EXPECT_EQ(s.in().keyUp(c.key), c.released);
}

// Gives names such as Table/KeyMapping.ReportsHeldAndEdges/ReleaseFrame, which can be used in a
// test filter.
INSTANTIATE_TEST_SUITE_P(Table, KeyMapping, ::testing::ValuesIn(kKeyCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(KeyMapping, ScancodesLandOnTheirKeysAndUnknownOnesAreDropped) {
    SdlWorld s;
    // Six keys go down but five are expected back: volume up has no Key of its own and must
    // neither appear nor disturb another key.
    s.send({keyEvent(SDL_SCANCODE_A, true), keyEvent(SDL_SCANCODE_Z, true), keyEvent(SDL_SCANCODE_9, true),
            keyEvent(SDL_SCANCODE_F1, true), keyEvent(SDL_SCANCODE_ESCAPE, true),
            keyEvent(SDL_SCANCODE_VOLUMEUP, true)});
    s.frame();
    std::vector<Key> held;
    // Walks the enum from 0 to kKeyCount - 1, so the result comes out in enum order and not in the
    // order sent. Escape is sent fifth and expected first. Reordering Key means reordering the
    // expected list.
    for (size_t i = 0; i < kKeyCount; ++i)
        if (s.in().key(static_cast<Key>(i))) held.push_back(static_cast<Key>(i));
    EXPECT_EQ(held, (std::vector<Key>{Key::Escape, Key::A, Key::Z, Key::Num9, Key::F1}));
}

// A key counts as held while at least one backend holds it, so the keyboard and the script can
// each hold their own keys or share one.
TEST(KeyMapping, KeysFromEveryBackendAddUp) {
    SdlWorld s;
    s.send({keyEvent(SDL_SCANCODE_UP, true)});
    s.scripted.pressKey(Key::Left);
    s.frame();
    EXPECT_TRUE(s.in().key(Key::Up));
    EXPECT_TRUE(s.in().key(Key::Left));
    // The script letting go of a key the keyboard holds does not release it.
    s.scripted.pressKey(Key::Up);
    // The script's press needs a frame of its own. Pressed and released before the same step, it
    // would not test letting go of a key already seen as held by both.
    s.frame();
    s.scripted.releaseKey(Key::Up);
    s.frame();
    // No key-up event was ever sent for Up, so the keyboard's hold outlives the script's release.
    EXPECT_TRUE(s.in().key(Key::Up));
}

// ---- gamepad

struct PadCase {
    const char* name;
    // All delivered before a single frame, so button presses show up as fresh edges.
    std::vector<SDL_Event> events;
    // On/off readings of the two triggers, true only past a threshold. A trigger at 0.2 of its
    // travel already moves the throttle but does not yet set accelerate.
    bool accelerate, brake;
    // Throttle runs from 0 to 1 and steer from -1 (left) to 1 (right), both after the dead zone is
    // cut out and the rest stretched back to the full range.
    float throttle, steer;
    // The steer flags follow the stick or D-pad past a threshold. Direction and pause are compared
    // with press edges, not with held buttons.
    bool steerLeft, steerRight, direction, pause;
    friend void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }
};

// Top of SDL's signed 16-bit axis range. The bottom is -32768, one step further out, so the
// full-left row spells that value out.
constexpr int kFull = 32767;

const std::vector<PadCase> kPadCases = {
    {"Resting",
     {axisEvent(SDL_CONTROLLER_AXIS_LEFTX, 0)},
     false,
     false,
     0.f,
     0.f,
     false,
     false,
     false,
     false},
    {"RightTriggerIsTheAccelerator",
     {axisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull)},
     true,
     false,
     1.f,
     0.f,
     false,
     false,
     false,
     false},
    // (0.2 - 0.05) / 0.95 of travel: measured, but short of the pedal threshold.
    {"LightTriggerIsNotYetAPress",
     {axisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, int(0.2f * kFull))},
     false,
     false,
     0.1579f,
     0.f,
     false,
     false,
     false,
     false},
    {"LeftTriggerIsTheBrake",
     {axisEvent(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kFull)},
     false,
     true,
     0.f,
     0.f,
     false,
     false,
     false,
     false},
    {"StickInsideTheDeadZoneIsCentred",
     {axisEvent(SDL_CONTROLLER_AXIS_LEFTX, int(0.1f * kFull))},
     false,
     false,
     0.f,
     0.f,
     false,
     false,
     false,
     false},
    {"StickFullLeftIsFullLeft",
     {axisEvent(SDL_CONTROLLER_AXIS_LEFTX, -32768)},
     false,
     false,
     0.f,
     -1.f,
     true,
     false,
     false,
     false},
    {"StickHalfRightIsRescaledPastTheDeadZone",
     {axisEvent(SDL_CONTROLLER_AXIS_LEFTX, 16384)},
     false,
     false,
     0.f,
     0.4118f,
     false,
     true,
     false,
     false},
    {"StickJustShortOfTheSteerThreshold",
     {axisEvent(SDL_CONTROLLER_AXIS_LEFTX, int(-0.4f * kFull))},
     false,
     false,
     0.f,
     -0.2941f,
     false,
     false,
     false,
     false},
    {"DpadWinsOverTheStick",
     {axisEvent(SDL_CONTROLLER_AXIS_LEFTX, kFull), padButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true)},
     false,
     false,
     0.f,
     -1.f,
     true,
     false,
     false,
     false},
    {"YFlipsTheDirection",
     {padButton(SDL_CONTROLLER_BUTTON_Y, true)},
     false,
     false,
     0.f,
     0.f,
     false,
     false,
     true,
     false},
    {"XFlipsTheDirectionToo",
     {padButton(SDL_CONTROLLER_BUTTON_X, true)},
     false,
     false,
     0.f,
     0.f,
     false,
     false,
     true,
     false},
    {"StartPauses",
     {padButton(SDL_CONTROLLER_BUTTON_START, true)},
     false,
     false,
     0.f,
     0.f,
     false,
     false,
     false,
     true},
    {"BothPedalsAtOnce",
     {axisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull), axisEvent(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kFull)},
     true,
     true,
     1.f,
     0.f,
     false,
     false,
     false,
     false},
};

class PadMapping : public ::testing::TestWithParam<PadCase> {};

// Runs one frame on the row's events and compares the driving controls that driverPad() derives
// from the raw gamepad state.
TEST_P(PadMapping, DrivesLikeThePedalsAndWheel) {
    const PadCase& c = GetParam();
    SdlWorld s;
    for (const SDL_Event& e : c.events) s.sdl.handleEvent(e);
    s.frame();
    // No controller is opened and no device-added event is sent, so the axis or button event alone
    // has to mark the pad as connected. Without a pad the remaining checks would mean nothing,
    // hence the ASSERT.
    ASSERT_TRUE(s.in().gamepad().connected);
    DriverPad d = s.in().driverPad();
    EXPECT_EQ(d.accelerate, c.accelerate);
    EXPECT_EQ(d.brake, c.brake);
    // The table is rounded to four places and int() cuts the axis value (0.2 of full is sent as
    // 6553), so an exact comparison would fail.
    EXPECT_NEAR(d.throttle, c.throttle, 1e-3f);
    EXPECT_NEAR(d.steer, c.steer, 1e-3f);
    EXPECT_EQ(d.steerLeft, c.steerLeft);
    EXPECT_EQ(d.steerRight, c.steerRight);
    EXPECT_EQ(d.directionPressed, c.direction);
    EXPECT_EQ(d.pausePressed, c.pause);
}

INSTANTIATE_TEST_SUITE_P(Table, PadMapping, ::testing::ValuesIn(kPadCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(PadMapping, ButtonEdgesLastOneFrameAndStickYGrowsUpwards) {
    SdlWorld s;
    // SDL reports a stick pushed up as negative y, while the game reads up as positive.
    s.send({padButton(SDL_CONTROLLER_BUTTON_START, true), axisEvent(SDL_CONTROLLER_AXIS_LEFTY, -32768)});
    s.frame();
    EXPECT_TRUE(s.in().driverPad().pausePressed);
    // -32768 / 32767 is slightly more than 1, so this also requires the value to stop at 1.
    EXPECT_FLOAT_EQ(s.in().gamepad().leftStick.y, 1.f);
    // A frame without events keeps the button held but ends its press edge.
    s.frame();
    EXPECT_TRUE(s.in().gamepad().button(GamepadButton::Start));
    EXPECT_FALSE(s.in().driverPad().pausePressed);  // held, but no new press
    s.send({padButton(SDL_CONTROLLER_BUTTON_START, false)});
    s.frame();
    EXPECT_TRUE(s.in().gamepad().buttonUp(GamepadButton::Start));
}

TEST(PadMapping, FocusLossLetsGoOfTheTriggers) {
    SdlWorld s;
    s.send({axisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull)});
    s.frame();
    // Proves that the trigger was down first; otherwise the check after the focus loss would pass
    // on a pad that never registered.
    ASSERT_TRUE(s.in().driverPad().accelerate);
    // No axis event returns the trigger to zero here. The focus event has to do it, or the bus
    // would keep accelerating.
    s.send({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    s.frame();
    EXPECT_FALSE(s.in().driverPad().accelerate);
}

TEST(PadMapping, NoPadMeansNothingHeldAndNoTilt) {
    SdlWorld s;
    s.frame();
    EXPECT_FALSE(s.in().gamepad().connected);
    EXPECT_FALSE(s.in().driverPad().accelerate);
    EXPECT_EQ(s.in().tiltSource(), TiltSource::None);
    // Without a source the vector is zero, not the level (0, -1, 0) that a centred stick gives.
    // Code that takes a direction from it must check tiltSource() first.
    EXPECT_EQ(s.in().acceleration(), Vec3(0.f));
}

// ---- tilt

struct TiltCase {
    const char* name;
    std::vector<SDL_Event> events;
    // Applied through setTilt() after the events and before the frame, so it competes with them in
    // that same frame.
    bool scripted;  // a script sets (0.5, -0.8, 0.1)
    TiltSource source;
    // In units of g, not m/s²: a sensor reading is divided by SDL_STANDARD_GRAVITY and its sign
    // turned round.
    Vec3 acceleration;
    friend void PrintTo(const TiltCase& c, std::ostream* os) { *os << c.name; }
};

// The turned sensor is a 30 degree roll: sin 30 = 0.5 and cos 30 = 0.866. A stick is turned into a
// vector of length one, so full deflection has y = -sqrt(1 - (2/3)²) = -0.745356. The scripted
// vector is about 0.949 long and is expected back as it was set, without normalising. In the row
// with both stick and sensor the stick event comes first, but it is rank that decides.
const std::vector<TiltCase> kTiltCases = {
    // The sensor feels the table pushing up; the game reads where gravity points.
    {"UprightSensorReadsGravityDown",
     {sensorEvent(0.f, SDL_STANDARD_GRAVITY, 0.f)},
     false,
     TiltSource::Sensor,
     {0.f, -1.f, 0.f}},
    {"SensorTurnedLikeAWheel",
     {sensorEvent(-0.5f * SDL_STANDARD_GRAVITY, 0.866f * SDL_STANDARD_GRAVITY, 0.f)},
     false,
     TiltSource::Sensor,
     {0.5f, -0.866f, 0.f}},
    {"ScriptOutranksTheSensor",
     {sensorEvent(0.f, SDL_STANDARD_GRAVITY, 0.f)},
     true,
     TiltSource::Scripted,
     {0.5f, -0.8f, 0.1f}},
    // Full stick is two thirds of a g sideways: exactly full tilt steering.
    {"StickStandsInWithoutASensor",
     {axisEvent(SDL_CONTROLLER_AXIS_LEFTX, kFull)},
     false,
     TiltSource::GamepadStick,
     {2.f / 3.f, -0.745356f, 0.f}},
    {"SensorOutranksTheStick",
     {axisEvent(SDL_CONTROLLER_AXIS_LEFTX, kFull), sensorEvent(0.f, SDL_STANDARD_GRAVITY, 0.f)},
     false,
     TiltSource::Sensor,
     {0.f, -1.f, 0.f}},
    {"CentredStickIsLevel",
     {axisEvent(SDL_CONTROLLER_AXIS_LEFTX, 0)},
     false,
     TiltSource::GamepadStick,
     {0.f, -1.f, 0.f}},
};

class TiltMapping : public ::testing::TestWithParam<TiltCase> {};

// Checks which source won as well as its value, because a level stick and an upright sensor give
// the same vector.
TEST_P(TiltMapping, PicksTheBestSourceAndItsSign) {
    const TiltCase& c = GetParam();
    SdlWorld s;
    for (const SDL_Event& e : c.events) s.sdl.handleEvent(e);
    if (c.scripted) s.scripted.setTilt({0.5f, -0.8f, 0.1f});
    s.frame();
    EXPECT_EQ(s.in().tiltSource(), c.source);
    Vec3 a = s.in().acceleration();
    EXPECT_NEAR(a.x, c.acceleration.x, 1e-4f);
    EXPECT_NEAR(a.y, c.acceleration.y, 1e-4f);
    EXPECT_NEAR(a.z, c.acceleration.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Table, TiltMapping, ::testing::ValuesIn(kTiltCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(TiltMapping, ClearedScriptHandsBackToTheSensorsLastReading) {
    SdlWorld s;
    s.send({sensorEvent(-0.5f * SDL_STANDARD_GRAVITY, 0.866f * SDL_STANDARD_GRAVITY, 0.f)});
    s.scripted.setTilt({0.f, -1.f, 0.f});
    // In this frame the script is in charge, yet the sensor reading sent before it must be kept
    // for later.
    s.frame();
    s.scripted.clearTilt();
    s.frame();  // no new sensor event: the last reading still holds
    EXPECT_EQ(s.in().tiltSource(), TiltSource::Sensor);
    // The script's x was 0 and the sensor's is 0.5, so this cannot pass on a leftover scripted
    // value.
    EXPECT_NEAR(s.in().acceleration().x, 0.5f, 1e-4f);
}

// ---- scripted gamepad and vibration

TEST(ScriptedPad, FirstConnectedPadWinsAndEdgesComeFromHeldButtons) {
    SdlWorld s;
    GamepadState pad;
    pad.rightTrigger = 1.f;
    // Only the held bit is set. The press edge that driverPad() reports must come from comparing
    // it with the frame before.
    pad.held.set(size_t(GamepadButton::Y));
    s.scripted.setGamepad(pad);
    // Uses the brake, where the scripted pad uses the accelerator, so the result shows which pad
    // was read. Sending the event is also what makes the real pad connected.
    s.send({axisEvent(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kFull)});  // the real pad, added first
    s.frame();
    EXPECT_TRUE(s.in().driverPad().brake);
    // Pads are not added together as keys are: the second pad's full trigger is ignored.
    EXPECT_FALSE(s.in().driverPad().accelerate);

    // A fresh world in which no SDL pad event arrives, so the scripted pad is the first connected
    // one.
    SdlWorld solo;
    solo.scripted.setGamepad(pad);
    solo.frame();
    EXPECT_TRUE(solo.in().driverPad().accelerate);
    EXPECT_TRUE(solo.in().driverPad().directionPressed);
    // Y is still held in the scripted state, so the second frame must show no new press.
    solo.frame();
    EXPECT_FALSE(solo.in().driverPad().directionPressed);
}

TEST(Vibration, ReachesEveryBackendAndIsCounted) {
    SdlWorld s;
    // Goes through system.input() because in() hands out a const Input. The calls take effect at
    // once, without a frame.
    s.system.input().vibrate();
    s.system.input().vibrate();
    EXPECT_EQ(s.in().vibrateCount(), 2);
    EXPECT_EQ(s.scripted.vibrations(), 2);
    s.sdl.vibrate();  // no pad open: nothing to rumble, and no harm
}

}  // namespace
}  // namespace bp::test
