// Slider values from pointer positions, drags, limits and the value-changed binding.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/EventTrigger.h"

namespace bp::test {
namespace {

// A 400 x 40 slider centred on the screen: its track runs from x 760 to 1160.
struct SliderScene : UiFixture {
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    // The layout is given in 1920 x 1080 units whatever the window size. On a 1280 x 720 screen
    // everything shrinks by two thirds, so x 760 becomes pixel 506.7.
    explicit SliderScene(Vec2 screen = {1920.f, 1080.f}) : UiFixture(screen) {
        GameObject& o = panel("Music", {960.f, 540.f}, {400.f, 40.f});
        GameObject& f = w->createObject("Fill", &o);
        fill = &f.addComponent<RectTransform>();
        // No size of its own, so the fill's corners show exactly the stretch the slider gives it.
        fill->sizeDelta = Vec2(0.f);
        GameObject& h = w->createObject("Handle", &o);
        handle = &h.addComponent<RectTransform>();
        handle->sizeDelta = {30.f, 10.f};
        slider = &o.addComponent<Slider>();
        slider->fillRect = fill;
        slider->handleRect = handle;
        // No argument is given, so the operation receives the slider's new value, which the
        // recorder logs with three decimals, as in "value:0.250".
        slider->onValueChanged.push_back({recorder, "Value"});
    }
    // Presses at the first x and moves through the others, one frame each, so every position is
    // seen separately. The touch stays down until lift() is called.
    void drag(std::initializer_list<float> xs, float y = 540.f) {
        bool first = true;
        for (float x : xs) {
            if (first)
                input.touchDown(0, {x, y});
            else
                input.touchMove(0, {x, y});
            first = false;
            frame();
        }
    }
    // Releases at the corner of the screen, far from the slider, not where the drag ended.
    void lift() {
        input.touchUp(0, {0.f, 0.f});
        frame();
    }
};

struct PointCase {
    float x;
    float min, max;
    bool whole;
    float value;
};

// The value is the share of the 400 px track, scaled to the range: x 860 gives 100 / 400 = 0.25,
// or 12.5 in 10..20. Whole numbers round to the nearest: x 870 gives 2.75 and so 3, x 850 gives
// 2.25 and so 2. Points off the track clamp to its ends, and a minimum above the maximum is
// accepted.
TEST(SliderMaths, ValueFromThePointersPlaceAlongTheTrack) {
    const PointCase cases[] = {
        {760.f, 0.f, 1.f, false, 0.f}, {860.f, 0.f, 1.f, false, 0.25f}, {1160.f, 0.f, 1.f, false, 1.f},
        {500.f, 0.f, 1.f, false, 0.f}, {1500.f, 0.f, 1.f, false, 1.f},  {860.f, 10.f, 20.f, false, 12.5f},
        {870.f, 0.f, 10.f, true, 3.f}, {850.f, 0.f, 10.f, true, 2.f},   {960.f, 1.f, 0.f, false, 0.5f},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " in " << c.min << ".." << c.max);
        SliderScene s;
        s.slider->minValue = c.min;
        s.slider->maxValue = c.max;
        s.slider->wholeNumbers = c.whole;
        EXPECT_NEAR(s.slider->valueAtScreenPoint({c.x, 540.f}), c.value, 1e-4f);
    }
}

// Half the track is 400 / 3 = 133.3 pixels here. The point lies half of that left of the centre, a
// quarter of the way along.
TEST(SliderMaths, SameAnswerOnAnyWindowSize) {
    SliderScene s({1280.f, 720.f});  // the track spans 506.7 to 773.3 pixels
    EXPECT_NEAR(s.slider->valueAtScreenPoint({640.f - 400.f / 3.f * 0.5f, 360.f}), 0.25f, 1e-4f);
}

// Turned, the track runs from y 340 to 740, so y 440 reads 100 / 400 = 0.25. The second point is
// 540 px off to the side, which does not count; only the distance along the track does.
TEST(SliderMaths, TurnedSliderReadsAlongItsOwnAxis) {
    SliderScene s;
    s.slider->gameObject().transform().setLocalEulerAngles({0.f, 0.f, 90.f});  // min at the bottom
    EXPECT_NEAR(s.slider->valueAtScreenPoint({960.f, 540.f - 100.f}), 0.25f, 1e-4f);
    EXPECT_NEAR(s.slider->valueAtScreenPoint({1500.f, 540.f + 200.f}), 1.f, 1e-4f);
}

// Six positions give five log entries. The 4 px move from 860 to 864 already counts, unlike a drag
// on an ordinary handler, and x 1400 adds nothing because the value is already clamped to 1 at x
// 1300.
TEST(SliderDrag, PressJumpsMovesBelowTheDragThresholdCountAndEdgesClamp) {
    SliderScene s;
    s.drag({860.f, 864.f, 1060.f, 1300.f, 1400.f, 760.f});
    EXPECT_EQ(s.takeLog(),
              (std::vector<std::string>{"value:0.250", "value:0.260", "value:0.750", "value:1.000",
                                        "value:0.000"}));  // nothing new while past the end
    EXPECT_EQ(s.ui.events().selected(), &s.slider->gameObject());
    s.lift();
    // Lifted: moving the pointer around no longer changes anything.
    s.input.touchDown(1, {500.f, 900.f});
    s.frame();
    // This touch began off the slider, so passing over the track must not take hold of it; if it
    // did, the value would become 0.35.
    s.input.touchMove(1, {900.f, 540.f});
    s.frame();
    EXPECT_TRUE(s.takeLog().empty());
    EXPECT_FLOAT_EQ(s.slider->value(), 0.f);
}

// Corner 0 is the lower left and corner 2 the upper right. A value of 0.25 ends the fill at x 860
// and centres the handle there.
TEST(SliderDrag, FillAndHandleFollowTheValue) {
    SliderScene s;
    s.drag({860.f});
    Quad fill = s.fill->worldCorners(), handle = s.handle->worldCorners();
    EXPECT_NEAR(fill.c[0].x, 760.f, 0.01f);
    EXPECT_NEAR(fill.c[2].x, 860.f, 0.01f);
    EXPECT_NEAR(fill.c[2].y, 560.f, 0.01f);
    EXPECT_NEAR(handle.center().x, 860.f, 0.01f);
    EXPECT_NEAR(handle.c[2].y - handle.c[0].y, 50.f, 0.01f);  // track height plus its own 10
}

// The pad lies 340 px below the slider and shares only its x axis. The 4 px move must still count,
// so the slider's exemption from the drag threshold has to hold for forwarded pointers too.
TEST(SliderDrag, ForwardedThroughAnEventTriggerItStillMovesBelowTheDragThreshold) {
    SliderScene s;
    // A big touch area elsewhere that drives the slider.
    GameObject& pad = s.panel("Pad", {960.f, 200.f}, {1000.f, 200.f});
    pad.addComponent<EventTrigger>().target = s.slider;
    s.input.touchDown(0, {860.f, 200.f});
    s.frame();
    s.input.touchMove(0, {864.f, 200.f});
    s.frame();
    EXPECT_EQ(s.takeLog(), (std::vector<std::string>{"value:0.250", "value:0.260"}));
}

TEST(SliderDrag, NotInteractableTakesThePointerButKeepsItsValue) {
    SliderScene s;
    // Set without notifying, so the log is still empty when the drag begins.
    s.slider->setValueWithoutNotify(0.5f);
    s.slider->interactable = false;
    s.drag({800.f, 1100.f});
    s.lift();
    EXPECT_TRUE(s.takeLog().empty());
    EXPECT_FLOAT_EQ(s.slider->value(), 0.5f);
    EXPECT_EQ(s.ui.events().selected(), nullptr);
}

// The slider reads 0.2 once the minimum is raised, so setting 0.2 is no change. Setting 3 clamps
// to 1 and notifies once; setting 1 after that is no change either. At the end 0.4 in 0.2..1 is
// 0.2 / 0.8 = 0.25 of the way.
TEST(SliderValue, SetRunsBindingsOnlyOnChangeAndStaysInRange) {
    SliderScene s;
    s.slider->minValue = 0.2f;
    EXPECT_FLOAT_EQ(s.slider->value(), 0.2f);  // never reads below its minimum
    s.slider->setValue(0.2f);
    EXPECT_TRUE(s.takeLog().empty());
    s.slider->setValue(3.f);
    s.slider->setValue(1.f);
    s.slider->setValueWithoutNotify(0.4f);
    EXPECT_EQ(s.takeLog(), (std::vector<std::string>{"value:1.000"}));
    EXPECT_FLOAT_EQ(s.slider->value(), 0.4f);
    EXPECT_FLOAT_EQ(s.slider->normalizedValue(), 0.25f);
}

TEST(SliderValue, BindingNamesTheOperationItCallsWithTheNewValue) {
    SliderScene s;
    std::vector<std::string> calls;
    // The hook is told the path of the widget and the binding with its argument filled in, which
    // is why the text shows 0.25 although the binding was made without one.
    s.ui.events().onBinding = [&](const std::string& source, const UiBinding& b) {
        calls.push_back(source + " " + b.describe());
    };
    s.slider->setValue(0.25f);
    EXPECT_EQ(calls, (std::vector<std::string>{"Canvas/Music UiRecorder.Value(0.25)"}));
    auto widgets = s.ui.widgets();
    ASSERT_EQ(widgets.size(), 1u);
    EXPECT_EQ(widgets[0].slider, s.slider);
    EXPECT_FLOAT_EQ(widgets[0].value, 0.25f);
    ASSERT_EQ(widgets[0].bindings.size(), 1u);
    EXPECT_EQ(widgets[0].bindings[0].event, "valueChanged");
    EXPECT_EQ(widgets[0].bindings[0].call, "UiRecorder.Value");
}

}  // namespace
}  // namespace bp::test
