// What the UI painter puts on screen, checked on pixels of the software rasteriser.
#include <gtest/gtest.h>

#include "SoftRaster.h"
#include "UiFixture.h"
#include "render/Draw2D.h"
#include "render/Icons.h"
#include "render/NullRenderer.h"
#include "ui/UiKit.h"
#include "ui/UiRenderer.h"

namespace bp::test {
namespace {

const Color kBackground(0.f, 0.f, 0.f, 1.f);

// A 960 x 540 screen: the 1920 x 1080 canvas at half scale.
struct PaintScene : UiFixture {
    Bitmap picture;
    PaintScene() : UiFixture({960.f, 540.f}) {}
    void paint() {
        frame();
        Draw2D d;
        UiRenderer::paint(ui.drawList(), d);
        picture = Bitmap(960, 540, kBackground);
        rasterise(d, picture);
    }
    // Screen pixel, origin bottom-left.
    Color at(float x, float y) const { return picture.get(int(x), picture.height() - 1 - int(y)); }
};

bool near(Color a, Color b, float tol = 0.03f) {
    return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}
float saturation(Color c) {
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}
float brightness(Color c) {
    return (c.r + c.g + c.b) / 3.f;
}

TEST(UiPaint, PanelsFillTheirRectangleAndRoundTheirCorners) {
    PaintScene s;
    Image& square = *s.panel("Square", {400.f, 400.f}, {200.f, 200.f}).getComponent<Image>();
    square.color = Color(1.f, 0.f, 0.f, 1.f);
    Image& round = *s.panel("Round", {1000.f, 400.f}, {200.f, 200.f}).getComponent<Image>();
    round.color = Color(0.f, 0.f, 1.f, 1.f);
    round.cornerRadius = 60.f;
    s.paint();
    // Square: (150, 150)-(250, 250) on screen, corners included.
    EXPECT_TRUE(near(s.at(200, 200), {1, 0, 0, 1}));
    EXPECT_TRUE(near(s.at(151, 151), {1, 0, 0, 1}));
    EXPECT_TRUE(near(s.at(148, 200), kBackground));
    EXPECT_TRUE(near(s.at(252, 200), kBackground));
    // Round: (450, 150)-(550, 250); a 30-pixel corner leaves its very corner empty.
    EXPECT_TRUE(near(s.at(500, 200), {0, 0, 1, 1}));
    EXPECT_TRUE(near(s.at(452, 200), {0, 0, 1, 1}));
    EXPECT_TRUE(near(s.at(452, 152), kBackground));
    EXPECT_TRUE(near(s.at(548, 248), kBackground));
}

TEST(UiPaint, TurnedPanelPaintsTurned) {
    PaintScene s;
    GameObject& bar = s.panel("Bar", {960.f, 540.f}, {400.f, 40.f});
    bar.getComponent<Image>()->color = Color(0.f, 1.f, 0.f, 1.f);
    bar.transform().setLocalEulerAngles({0.f, 0.f, 90.f});
    s.paint();
    EXPECT_TRUE(near(s.at(480, 270 + 90), {0, 1, 0, 1}));  // along the turned length
    EXPECT_TRUE(near(s.at(480 + 90, 270), kBackground));   // where it would be unturned
}

TEST(UiPaint, PressedButtonSinksDarkerAndDisabledIsGreyed) {
    PaintScene s;
    Color green = UiColors::kGreen;
    auto make = [&](const char* name, float x) {
        Button& b = UiKit::button(*s.canvasObject, name,
                                  {.anchor = Vec2(0.f), .position = {x, 540.f}, .size = {400.f, 160.f}}, "");
        b.gameObject().getComponent<Image>()->shadow = false;
        return &b;
    };
    make("Normal", 300.f);
    Button* pressed = make("Pressed", 960.f);
    make("Disabled", 1620.f)->interactable = false;
    s.input.touchDown(0, {480.f, 270.f});  // held on "Pressed"
    s.frame();
    ASSERT_TRUE(pressed->isPressed());
    s.paint();

    // Faces sampled below the highlight, at the same place of each button (screen x 150, 480, 810).
    Color normal = s.at(150, 255), down = s.at(480, 255), off = s.at(810, 255);
    EXPECT_TRUE(near(normal, green, 0.05f));
    EXPECT_LT(brightness(down), brightness(normal) * 0.9f);
    EXPECT_LT(saturation(off), saturation(normal) * 0.6f);
    // Pushed in: just inside the normal button's left edge there is nothing when pressed.
    EXPECT_FALSE(near(s.at(150 - 96, 270), kBackground));
    EXPECT_TRUE(near(s.at(480 - 96, 270), kBackground));
    // The face sits on a darker lip along the bottom edge.
    EXPECT_LT(brightness(s.at(150, 233)), brightness(normal) * 0.85f);
    // And a highlight across its upper half.
    EXPECT_GT(brightness(s.at(150, 295)), brightness(normal) * 1.1f);
}

struct AlignCase {
    Alignment align;
    float inkLeft, inkRight;  // expected ink span, pixels from the box's left edge (box 400 wide)
};

// The ink's horizontal and vertical extent inside a box.
struct Ink {
    int left = 1 << 20, right = -1, bottom = 1 << 20, top = -1;
};
Ink inkIn(const PaintScene& s, int x0, int y0, int x1, int y1) {
    Ink k;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (brightness(s.at(float(x), float(y))) > 0.5f) {
                k.left = std::min(k.left, x), k.right = std::max(k.right, x);
                k.bottom = std::min(k.bottom, y), k.top = std::max(k.top, y);
            }
    return k;
}

TEST(UiPaint, TextSitsWhereItsAlignmentSays) {
    // Box: 400 x 200 pixels at (280, 170) on screen.
    const Alignment aligns[] = {Alignment::UpperLeft, Alignment::MiddleCenter, Alignment::LowerRight};
    Ink inks[3];
    for (int i = 0; i < 3; ++i) {
        PaintScene s;
        GameObject& o = s.panel("Label", {960.f, 540.f}, {800.f, 400.f}, nullptr, false);
        Text& t = o.addComponent<Text>();
        t.text = "Hello";
        t.fontSize = 80.f;
        t.alignment = aligns[i];
        s.paint();
        inks[i] = inkIn(s, 200, 100, 760, 440);
        ASSERT_GE(inks[i].right, 0) << "no ink for alignment " << i;
    }
    EXPECT_NEAR(inks[0].left, 280, 6);     // left edge of the box
    EXPECT_NEAR(inks[0].top, 370, 12);     // near its top (ascent above the caps)
    EXPECT_NEAR(inks[2].right, 680, 6);    // right edge
    EXPECT_NEAR(inks[2].bottom, 170, 14);  // descent room below the baseline
    EXPECT_NEAR((inks[1].left + inks[1].right) * 0.5f, 480, 4);
    EXPECT_NEAR((inks[1].bottom + inks[1].top) * 0.5f, 270, 8);
    // Same word, same width wherever it sits.
    EXPECT_NEAR(inks[0].right - inks[0].left, inks[2].right - inks[2].left, 2);
}

TEST(UiPaint, OutlineAndShadowDrawAroundAndBelowTheGlyphs) {
    PaintScene s;
    GameObject& o = s.panel("Label", {960.f, 540.f}, {800.f, 400.f}, nullptr, false);
    Text& t = o.addComponent<Text>();
    t.text = "I";
    t.bold = true;
    t.fontSize = 200.f;
    t.outline = true;
    t.outlineColor = Color(1.f, 0.f, 0.f, 1.f);
    t.outlineWidth = 8.f;  // 4 pixels on screen
    s.paint();
    Ink ink = inkIn(s, 200, 100, 760, 440);  // bright pixels: the white stem
    ASSERT_GE(ink.right, 0);
    int mid = (ink.bottom + ink.top) / 2;
    EXPECT_TRUE(near(s.at(float(ink.left + 4), float(mid)), Color(1.f), 0.05f));
    EXPECT_TRUE(near(s.at(float(ink.left - 2), float(mid)), {1, 0, 0, 1}, 0.1f));  // the outline
    EXPECT_TRUE(near(s.at(float(ink.left - 9), float(mid)), kBackground));
}

TEST(UiPaint, SliderShowsFillUpToTheHandleAndTrackBeyond) {
    PaintScene s;
    Slider& sl =
        UiKit::slider(*s.canvasObject, "Music",
                      {.anchor = Vec2(0.f), .position = {960.f, 540.f}, .size = {800.f, 60.f}}, 0.25f);
    (void)sl;
    s.paint();
    // The track runs from x 280 to 680 on screen; the handle sits at 380.
    Color fill = s.at(320, 264), track = s.at(560, 272), handle = s.at(380, 270);
    EXPECT_GT(fill.r, 0.8f);  // orange
    EXPECT_LT(fill.b, 0.3f);
    EXPECT_LT(brightness(track), 0.5f);    // the dark groove
    EXPECT_GT(brightness(handle), 0.75f);  // the white knob
}

TEST(UiPaint, IconsAreTintedByTheImageColourAndFitTheirBox) {
    PaintScene s;
    Image& icon = UiKit::icon(*s.canvasObject, "Pause",
                              {.anchor = Vec2(0.f), .position = {960.f, 540.f}, .size = {400.f, 200.f}},
                              "pause", Color(1.f, 1.f, 0.f, 1.f));
    (void)icon;
    s.paint();
    // Fitted into 100 x 100 pixels at the centre; the bars sit either side of a gap.
    EXPECT_TRUE(near(s.at(480 - 15, 270), {1, 1, 0, 1}, 0.05f));
    EXPECT_TRUE(near(s.at(480, 270), kBackground));
    EXPECT_TRUE(near(s.at(480 - 70, 270), kBackground));  // the box is wider than the icon
}

TEST(UiPaint, EveryControlIconExistsAndHasAShape) {
    const char* names[] = {"arrow_left",  "arrow_right",    "arrow_up", "arrow_down", "pedal_accelerator",
                           "pedal_brake", "pause",          "gear_f",   "gear_r",     "lock",
                           "star",        "steering_wheel", "home",     "restart",    "settings",
                           "ui_panel",    "ui_button",      "ui_round", "ui_track"};
    UiRenderer renderer;  // registers the toolkit's own sprites
    for (const char* n : names) {
        SCOPED_TRACE(n);
        const Sprite* sprite = Icons::find(n);
        ASSERT_NE(sprite, nullptr);
        ASSERT_TRUE(sprite->bitmap);
        const Bitmap& b = *sprite->bitmap;
        double cover = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) cover += b.get(x, y).a;
        cover /= double(b.width() * b.height());
        EXPECT_GT(cover, 0.1);   // something drawn ...
        EXPECT_LT(cover, 0.95);  // ... with an outline, not a filled square
    }
}

TEST(UiDrawList, PressedWidgetPullsItsLabelInWithItButNotItsHitArea) {
    UiFixture s;
    Button& b =
        UiKit::button(*s.canvasObject, "Play",
                      {.anchor = Vec2(0.f), .position = {960.f, 540.f}, .size = {400.f, 200.f}}, "PLAY");
    b.pressedScale = 0.9f;
    s.input.touchDown(0, {960.f, 540.f});
    s.frame();
    const UiDrawCommand* face = nullptr;
    const UiDrawCommand* caption = nullptr;
    for (const UiDrawCommand& c : s.ui.drawList().commands) {
        if (c.kind == UiDrawCommand::Kind::Panel) face = &c;
        if (c.kind == UiDrawCommand::Kind::Text) caption = &c;
    }
    ASSERT_TRUE(face && caption);
    EXPECT_EQ(face->state, UiDrawCommand::State::Pressed);
    EXPECT_NEAR(face->size.x, 360.f, 0.01f);
    EXPECT_NEAR(caption->size.x, 360.f, 0.01f);
    EXPECT_NEAR(caption->fontPx, b.gameObject().child(0)->getComponent<Text>()->fontSize * 0.9f, 0.01f);
    // The edge of the unpressed rectangle still belongs to the button.
    EXPECT_EQ(s.ui.events().pressTargetAt({770.f, 540.f}), &b.gameObject());
}

TEST(UiDrawList, OutlivesTheObjectsItWasBuiltFrom) {
    UiFixture s;
    Text& t = s.panel("Label", {960.f, 540.f}, {400.f, 100.f}, nullptr, false).addComponent<Text>();
    t.text = std::string("A label long enough to live on the heap, not inside the string");
    s.w->destroy(t.gameObject());
    s.frame();  // built at afterLateUpdate, then the object goes at the end of the frame
    ASSERT_EQ(s.ui.drawList().commands.size(), 1u);
    EXPECT_EQ(s.ui.drawList().commands[0].text,
              "A label long enough to live on the heap, not inside the string");
    s.frame();
    EXPECT_TRUE(s.ui.drawList().commands.empty());
}

TEST(UiRendererHook, PaintsAtPresentTimeFollowsTheDrawableAndLetsGo) {
    UiFixture s;  // laid out for 1920 x 1080 until the renderer says otherwise
    auto renderer = createNullRenderer({1280.f, 720.f});
    renderer->install(s.w.world);
    s.panel("Panel", {960.f, 540.f}, {400.f, 200.f});
    {
        UiRenderer painter;
        painter.attach(*renderer, s.ui);
        EXPECT_TRUE(painter.attached());
        s.frame();
        EXPECT_GT(renderer->stats().batches2D, 0);
        EXPECT_EQ(s.ui.screenSize(), Vec2(1280.f, 720.f));
        s.frame();
        // The second frame is laid out for the window: the panel centred on it.
        ASSERT_FALSE(s.ui.drawList().commands.empty());
        EXPECT_EQ(s.ui.drawList().commands[0].center, Vec2(640.f, 360.f));
    }  // the painter goes: nothing may call it any more
    s.frame();
    EXPECT_EQ(renderer->stats().batches2D, 0);
    renderer->uninstall(s.w.world);
}

}  // namespace
}  // namespace bp::test
