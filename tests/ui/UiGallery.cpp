// The widget gallery scene.
#include "UiGallery.h"

#include "ui/Canvas.h"
#include "ui/UiKit.h"

namespace bp::test {

// Builds a static scene in the given world: one canvas holding a backdrop and a card, whose
// contents stand in three columns of buttons, texts with a slider, and icons. Parents are made
// before their children, since each builder call takes the object it hangs the new widget on. The
// returned struct only points at components living in the world, so it is of use no longer than
// they are. The button meant to look pressed is built like the normal one and changes only while a
// pointer holds it.
UiGallery buildUiGallery(World& world) {
    UiGallery g;
    GameObject& root = world.createObject("Canvas");
    root.addComponent<Canvas>();
    g.canvas = &root;

    // A sky-to-grass backdrop, as behind the menus.
    Image& sky = UiKit::node(root, "Sky", {.anchor = {0.f, 0.35f}, .size = Vec2(0.f), .stretch = true})
                     .addComponent<Image>();
    sky.color = uiHex(0x7EC8F2);
    // The upper anchor of 0.35 repeats the sky's lower anchor, so the two meet without a gap at
    // any window size; change both together. On a canvas 1080 units tall the seam lies at 378.
    Image& grass =
        UiKit::node(root, "Grass",
                    {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true, .anchorMax = {1.f, 0.35f}})
            .addComponent<Image>();
    grass.color = uiHex(0x6CC24A);

    Image& card = UiKit::panel(root, "Card", {.size = {1640.f, 900.f}});
    GameObject& c = card.gameObject();
    // Centred on the card's top edge, so 65 of its 130 units stand out above the card.
    Image& banner =
        UiKit::panel(c, "Banner", {.anchor = {0.5f, 1.f}, .position = {0.f, 0.f}, .size = {760.f, 130.f}},
                     UiColors::kOrange, 60.f);
    banner.gloss = true;
    // When stretched, size is added to the anchored span, so zero means exactly the banner's
    // rectangle.
    UiKit::label(banner.gameObject(), "Title", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true},
                 "UI TOOLKIT", 72.f)
        .outline = true;

    // Column 1: the three button looks.
    float x0 = -560.f;
    // Column centres are -560, 0 and 560 from the card's middle. This box of 420 covers -770 to
    // -350, inside the card's half width of 820.
    UiKit::label(c, "ButtonsLabel", {.position = {x0, 300.f}, .size = {420.f, 60.f}}, "Buttons", 44.f,
                 UiColors::kInk)
        .shadow = false;
    g.normal = &UiKit::button(c, "Normal", {.position = {x0, 180.f}, .size = {400.f, 130.f}}, "PLAY");
    g.pressed = &UiKit::button(c, "Pressed", {.position = {x0, 20.f}, .size = {400.f, 130.f}}, "PRESSED",
                               UiColors::kBlue);
    g.disabled = &UiKit::button(c, "Disabled", {.position = {x0, -140.f}, .size = {400.f, 130.f}}, "LOCKED",
                                UiColors::kRed);
    // The face keeps its red; the greyed look comes from this flag at paint time.
    g.disabled->interactable = false;
    // A child of the button, centred 10 units in from its top-right corner, so the 64-unit icon
    // overhangs by 22.
    UiKit::icon(g.disabled->gameObject(), "Lock",
                {.anchor = {1.f, 1.f}, .position = {-10.f, -10.f}, .size = Vec2(64.f)}, "lock",
                uiHex(0xFFD54F));

    // Column 2: texts and the slider.
    float x1 = 0.f;
    UiKit::label(c, "TextsLabel", {.position = {x1, 300.f}, .size = {520.f, 60.f}}, "Texts", 44.f,
                 UiColors::kInk)
        .shadow = false;
    UiKit::label(c, "Bold", {.position = {x1, 220.f}, .size = {520.f, 70.f}}, "LEVEL 01", 64.f,
                 UiColors::kOrange)
        .outline = true;
    Text& regular = UiKit::label(c, "Regular", {.position = {x1, 150.f}, .size = {520.f, 50.f}},
                                 "Park the bus in the marked bay", 30.f, UiColors::kInk);
    regular.bold = false;
    regular.shadow = false;
    // Left and right share a box of 520, so their inks start at -260 and end at 260.
    Text& left = UiKit::label(c, "Left", {.position = {x1, 95.f}, .size = {520.f, 44.f}}, "Left aligned",
                              30.f, UiColors::kBlue, Alignment::MiddleLeft);
    left.shadow = false;
    Text& right = UiKit::label(c, "Right", {.position = {x1, 50.f}, .size = {520.f, 44.f}}, "Right aligned",
                               30.f, UiColors::kRed, Alignment::MiddleRight);
    right.shadow = false;

    // Fixed text: nothing here ties it to the slider's 0.65, so change both together.
    UiKit::label(c, "SliderLabel", {.position = {x1, -40.f}, .size = {520.f, 60.f}}, "Music 65", 40.f,
                 UiColors::kInk)
        .shadow = false;
    g.slider = &UiKit::slider(c, "Slider", {.position = {x1, -120.f}, .size = {500.f, 40.f}}, 0.65f);

    // Nine-slice cards in the toolkit sprites.
    Image& nine = UiKit::node(c, "NineSlice", {.position = {x1 - 130.f, -290.f}, .size = {240.f, 150.f}})
                      .addComponent<Image>();
    nine.sprite = "ui_panel";
    nine.color = uiHex(0x9CCC65);
    nine.cornerRadius = 30.f;
    nine.shadow = true;
    UiKit::label(nine.gameObject(), "Text", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true},
                 "9-SLICE", 34.f);
    Image& nine2 =
        UiKit::node(c, "NineSliceButton", {.position = {x1 + 130.f, -290.f}, .size = {240.f, 150.f}})
            .addComponent<Image>();
    nine2.sprite = "ui_button";
    nine2.color = uiHex(0xAB47BC);
    nine2.cornerRadius = 40.f;
    nine2.shadow = true;
    // The offset moves the whole stretched box up 6 units without shrinking it.
    UiKit::label(nine2.gameObject(), "Text",
                 {.anchor = Vec2(0.f), .position = {0.f, 6.f}, .size = Vec2(0.f), .stretch = true}, "SPRITE",
                 34.f);

    // Column 3: the icon set, and round icon buttons.
    float x2 = 560.f;
    UiKit::label(c, "IconsLabel", {.position = {x2, 300.f}, .size = {420.f, 60.f}}, "Icons", 44.f,
                 UiColors::kInk)
        .shadow = false;
    const char* icons[] = {"arrow_left",  "arrow_right",    "arrow_up", "arrow_down", "pedal_accelerator",
                           "pedal_brake", "pause",          "gear_f",   "gear_r",     "lock",
                           "star",        "steering_wheel", "home",     "restart",    "settings"};
    // Five cells of 76 with gaps of 14 take 436 of 440, and three rows take 256 of 260. A
    // sixteenth icon would start a fourth row and overflow.
    GridLayoutGroup& grid = UiKit::grid(c, "IconGrid", {.position = {x2, 90.f}, .size = {440.f, 260.f}},
                                        Vec2(76.f), Vec2(14.f), 5);
    int i = 0;
    for (const char* name : icons) {
        // The empty placement is enough because the grid sets position and size during layout.
        Image& tile = UiKit::node(grid.gameObject(), name, {}).addComponent<Image>();
        // With an odd column count, alternating by index gives a checkerboard; an even count would
        // give stripes.
        tile.color = i % 2 ? UiColors::kBlue : uiHex(0x26A69A);
        tile.cornerRadius = 18.f;
        // Minus 16 leaves an 8-unit rim: a 60-unit icon in a 76-unit tile.
        UiKit::icon(tile.gameObject(), "Icon",
                    {.anchor = Vec2(0.f), .position = Vec2(0.f), .size = Vec2(-16.f), .stretch = true}, name);
        ++i;
    }
    const char* roundIcons[] = {"pause", "home", "restart", "settings"};
    Color roundColors[] = {UiColors::kOrange, UiColors::kGreen, UiColors::kBlue, uiHex(0x8D6E63)};
    // The count must match both arrays. Centres run 395, 505, 615, 725, symmetric about 560.
    for (int k = 0; k < 4; ++k)
        UiKit::iconButton(c, std::string("Round") + roundIcons[k],
                          {.position = {x2 - 165.f + 110.f * float(k), -130.f}, .size = Vec2(96.f)},
                          roundIcons[k], roundColors[k]);
    Button& pedal =
        UiKit::iconButton(c, "Accelerator", {.position = {x2 - 60.f, -290.f}, .size = {120.f, 150.f}},
                          "pedal_accelerator", UiColors::kGreen);
    // The face image sits on the button's own object, so its radius can be replaced after
    // building.
    pedal.gameObject().getComponent<Image>()->cornerRadius = 30.f;
    Button& brake = UiKit::iconButton(c, "Brake", {.position = {x2 + 80.f, -290.f}, .size = {120.f, 150.f}},
                                      "pedal_brake", UiColors::kRed);
    brake.gameObject().getComponent<Image>()->cornerRadius = 30.f;
    // Positive angles turn counter-clockwise, so -25 tilts the wheel clockwise about its pivot.
    UiKit::icon(c, "Wheel", {.position = {x2 + 215.f, -290.f}, .size = Vec2(130.f)}, "steering_wheel",
                uiHex(0x37474F))
        .transform()
        .setLocalEulerAngles({0.f, 0.f, -25.f});
    return g;
}

}  // namespace bp::test
