// Mouse, fingers and the wheel pinch as touches: ids, phases, pixel positions, deltas.
#include <gtest/gtest.h>

#include "SdlEvents.h"

namespace bp::test {
namespace {

// Keeps the order of touches(), so comparisons check the order of the list as well as its content.
std::vector<std::pair<int, TouchPhase>> phases(const Input& in) {
    std::vector<std::pair<int, TouchPhase>> out;
    for (const Touch& t : in.touches()) out.emplace_back(t.id, t.phase);
    return out;
}

using P = TouchPhase;

// Follows one click through its whole life: Began, Moved, Stationary, Ended, then gone.
TEST(MouseTouch, LeftButtonIsTouchZeroInPixelsFromTheBottomLeft) {
    SdlWorld s;
    // Points on a 2x screen, y down: (100, 50) is pixel (200, 1080 - 100).
    s.send({mouseButton(true, 100, 50)});
    s.frame();
    ASSERT_EQ(s.in().touchCount(), 1);
    EXPECT_EQ(s.in().touch(0).id, 0);
    EXPECT_EQ(s.in().touch(0).phase, P::Began);
    EXPECT_EQ(s.in().touch(0).position, Vec2(200.f, 980.f));
    EXPECT_TRUE(s.in().primaryPointerDown());

    // (110, 40) is pixel (220, 1000). Ten points right and ten up make a delta of (20, 20), as
    // each point is two pixels and y is turned over.
    s.send({mouseMotion(110, 40)});
    s.frame();
    EXPECT_EQ(s.in().touch(0).phase, P::Moved);
    EXPECT_EQ(s.in().touch(0).delta, Vec2(20.f, 20.f));
    EXPECT_EQ(s.in().touch(0).startPosition, Vec2(200.f, 980.f));
    EXPECT_FALSE(s.in().primaryPointerDown());

    // With no events the touch stays in the list and only its phase changes.
    s.frame();
    EXPECT_EQ(s.in().touch(0).phase, P::Stationary);

    s.send({mouseButton(false, 110, 40)});
    s.frame();
    EXPECT_EQ(phases(s.in()), (std::vector<std::pair<int, P>>{{0, P::Ended}}));
    // Ended is shown for exactly one frame. The mouse position outlives the touch.
    s.frame();
    EXPECT_EQ(s.in().touchCount(), 0);
    EXPECT_EQ(s.in().mousePosition(), Vec2(220.f, 1000.f));
}

TEST(MouseTouch, ClickWithinOneFrameIsStillSeenAsPressThenLift) {
    SdlWorld s;
    // Both edges arrive before one frame, but a touch has one phase per frame, so the lift is held
    // back. Dropping either would lose the click.
    s.send({mouseButton(true, 10, 10), mouseButton(false, 12, 10)});
    s.frame();
    EXPECT_EQ(phases(s.in()), (std::vector<std::pair<int, P>>{{0, P::Began}}));
    s.frame();
    EXPECT_EQ(phases(s.in()), (std::vector<std::pair<int, P>>{{0, P::Ended}}));
}

TEST(MouseTouch, MouseEventsMadeUpFromFingersAreNotASecondTouch) {
    SdlWorld s;
    // Finger and mouse are at the same spot, since half of 960x540 is (480, 270). The mouse id is
    // what tells the copy from a real click.
    s.send({fingerEvent(SDL_FINGERDOWN, 5, 0.5f, 0.5f), mouseButton(true, 480, 270, SDL_TOUCH_MOUSEID)});
    s.frame();
    EXPECT_EQ(s.in().touchCount(), 1);
}

TEST(FingerTouch, FingersGetTheSmallestFreeIdsAndWindowFractionsBecomePixels) {
    SdlWorld s;
    s.send({fingerEvent(SDL_FINGERDOWN, 501, 0.25f, 0.5f), fingerEvent(SDL_FINGERDOWN, 502, 0.75f, 0.25f)});
    s.frame();
    ASSERT_EQ(s.in().touchCount(), 2);
    EXPECT_EQ(s.in().touch(0).id, 0);
    // 0.25 * 1920 = 480 and (1 - 0.5) * 1080 = 540. The second finger, at a quarter from the top,
    // lands at (1 - 0.25) * 1080 = 810.
    EXPECT_EQ(s.in().touch(0).position, Vec2(480.f, 540.f));
    EXPECT_EQ(s.in().touch(1).id, 1);
    EXPECT_EQ(s.in().touch(1).position, Vec2(1440.f, 810.f));

    // The first finger lifts; a new one takes id 0 again while the second keeps 1.
    s.send({fingerEvent(SDL_FINGERUP, 501, 0.25f, 0.5f)});
    // Two frames are needed: the first reports Ended and the second drops the touch, which frees
    // id 0.
    s.frame();
    s.frame();
    s.send({fingerEvent(SDL_FINGERDOWN, 503, 0.5f, 0.5f), fingerEvent(SDL_FINGERMOTION, 502, 0.75f, 0.5f)});
    s.frame();
    // The older touch comes first although its id is larger. An index into the list is therefore
    // not an id, and findTouch() is used below.
    EXPECT_EQ(phases(s.in()), (std::vector<std::pair<int, P>>{{1, P::Moved}, {0, P::Began}}));
    // From 0.25 to 0.5 down the window is 270 pixels, negative because pixel y grows upwards.
    EXPECT_EQ(s.in().findTouch(1)->delta, Vec2(0.f, -270.f));
}

TEST(FingerTouch, TwoFingersSpreadingGiveThePinchDelta) {
    SdlWorld s;
    s.send({fingerEvent(SDL_FINGERDOWN, 1, 0.4f, 0.5f), fingerEvent(SDL_FINGERDOWN, 2, 0.6f, 0.5f)});
    s.frame();
    // The gap grows from 0.2 to 0.3 of the width, that is from 384 to 576 pixels. Both fingers
    // move in the same frame, so the delta covers both.
    s.send({fingerEvent(SDL_FINGERMOTION, 1, 0.35f, 0.5f), fingerEvent(SDL_FINGERMOTION, 2, 0.65f, 0.5f)});
    s.frame();
    EXPECT_NEAR(s.in().pinchDelta(), 192.f, 1e-3f);  // 0.1 of 1920 pixels wider
}

TEST(FingerTouch, FocusLossCancelsEveryContact) {
    SdlWorld s;
    s.send({fingerEvent(SDL_FINGERDOWN, 1, 0.4f, 0.5f), mouseButton(true, 100, 100)});
    s.frame();
    s.send({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    s.frame();
    // Canceled and not Ended, so that game code can tell an interrupted contact from a tap.
    EXPECT_EQ(phases(s.in()), (std::vector<std::pair<int, P>>{{0, P::Canceled}, {1, P::Canceled}}));
    // A later release of the mouse button starts nothing new.
    s.send({mouseButton(false, 100, 100)});
    // The cancelled touches leave the list in this frame, and the late release finds no contact to
    // end.
    s.frame();
    EXPECT_EQ(s.in().touchCount(), 0);
}

TEST(WheelPinch, NotchesBecomeTwoSyntheticFingersSpreadingAroundTheMouse) {
    SdlWorld s;
    // The mouse is moved first because the two fingers are centred on it: 480 points is pixel 960.
    s.send({mouseMotion(480, 270), wheelEvent(2.f)});
    s.frame();
    EXPECT_FLOAT_EQ(s.in().wheel(), 2.f);
    EXPECT_FLOAT_EQ(s.in().pinchDelta(), 48.f);  // 24 pixels of spread per notch
    ASSERT_EQ(s.in().touchCount(), 2);
    const Touch &a = s.in().touch(0), &b = s.in().touch(1);
    // The flag and the reserved ids let game code tell these from real fingers.
    EXPECT_TRUE(a.synthetic && b.synthetic);
    EXPECT_EQ(a.id, kPinchTouchIdA);
    EXPECT_EQ(b.id, kPinchTouchIdB);
    EXPECT_FLOAT_EQ((a.position.x + b.position.x) * 0.5f, 960.f);
    // Measured as the game measures a pinch: now apart minus apart a frame ago.
    EXPECT_FLOAT_EQ(
        glm::length(a.position - b.position) - glm::length((a.position - a.delta) - (b.position - b.delta)),
        48.f);

    // Turning the wheel back brings the fingers together, so the delta is negative: -1 * 24.
    s.send({wheelEvent(-1.f)});
    s.frame();
    EXPECT_FLOAT_EQ(s.in().pinchDelta(), -24.f);
    s.frame();
    EXPECT_EQ(s.in().touchCount(), 0);  // no wheel this frame: no fingers
}

TEST(ScriptedTouch, ScriptAndMouseTouchesAreBothLive) {
    SdlWorld s;
    s.send({mouseButton(true, 100, 100)});
    s.scripted.touchDown(5, {1500.f, 300.f});
    s.frame();
    // The script's id 5 is kept as given and not renumbered to the smallest free one.
    EXPECT_EQ(phases(s.in()), (std::vector<std::pair<int, P>>{{0, P::Began}, {5, P::Began}}));
}

}  // namespace
}  // namespace bp::test
