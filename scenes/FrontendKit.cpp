/*
 * Assembles hidden settings dialogs and the small dressing pieces other scenes reuse.
 * buildSettingsPanel puts three controller components on the panel's root object, then adds the
 * veil, the card and its rows, using private helpers that create one choice, slider row or switch
 * each and hand the created parts back through reference parameters. Those parts are stored in the
 * controllers' fields, while taps and slider moves reach the controllers as a target object plus a
 * method name in text. Sound sources and the report button depend on singletons looked up once
 * during the build, so these must exist beforehand.
 */
#include "scenes/FrontendKit.h"

#include "core/World.h"
#include "game/art/FrontendArt.h"
#include "game/frontend/ServicesToggles.h"
#include "game/frontend/SettingPanel.h"
#include "game/frontend/SettingsController.h"
#include "game/frontend/SoundManager.h"
#include "pkg/report/UserReport.h"

namespace scenes {

using namespace bp;

// Call this before adding the dialog's own parts: siblings created later are drawn over the veil,
// and so is the card in buildSettingsPanel. The image keeps its default raycastTarget, unlike the
// decorative images below that switch it off, because it has to catch taps.
Image& dimBackdrop(GameObject& parent, float alpha) {
    Image& veil = UiKit::node(parent, "Veil", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true})
                      .addComponent<Image>();
    veil.color = Color(0.05f, 0.07f, 0.12f, alpha);
    return veil;
}

// The anchor is the middle of the card's top edge and no position is given, so half of the
// 130-unit height stands above the card. Callers must leave room for those 65 units, and keep the
// card's own content clear of the 65 below the edge.
Image& titleBanner(GameObject& card, const std::string& caption, Color color, float width) {
    Image& banner =
        UiKit::panel(card, "Banner", {.anchor = {0.5f, 1.f}, .size = {width, 130.f}}, color, 60.f);
    banner.gloss = true;
    Text& t = UiKit::label(banner.gameObject(), "Title",
                           {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true}, caption, 70.f);
    t.outline = true;
    t.outlineColor = Color(0.f, 0.f, 0.f, 0.3f);
    return banner;
}

// The sprite is stored by name, so a picture registered under another name will not be found
// through it.
Image& fullScreenPicture(GameObject& parent, const std::string& name, const std::string& sprite) {
    Image& img = UiKit::node(parent, name, {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true})
                     .addComponent<Image>();
    img.sprite = sprite;
    return img;
}

namespace {

// One control-set choice: a card with an icon and a caption, a check mark when chosen.
Button& controlChoice(GameObject& parent, SettingPanel& panel, int index, float x, const char* icon,
                      const char* caption, GameObject*& mark) {
    // The index is the control type handed to ClickChangeControl: 0 for buttons, 1 for the wheel,
    // 2 for tilt, the same order in which buildDrivingControls fills CarsController::Controls.
    // Changing one order means changing the other.
    Button& b = UiKit::button(parent, std::string("Control") + std::to_string(index),
                              {.position = {x, 0.f}, .size = {230.f, 190.f}}, "", UiColors::kBlue);
    b.onClick.push_back({&panel, "ClickChangeControl", OpArg::ofInt(index)});
    UiKit::icon(b.gameObject(), "Icon", {.position = {0.f, 28.f}, .size = Vec2(92.f)}, icon);
    // The button is made with an empty caption and its own "Text" child is then restyled. The
    // lookup has no null check, so it relies on UiKit::button naming that child "Text".
    Text& t = *b.gameObject().findChild("Text")->getComponent<Text>();
    t.text = caption;
    t.fontSize = 34.f;
    // Moved below the centre to leave the upper part to the icon, which spans -18 to 74 in a face
    // reaching from -95 to 95.
    b.gameObject().findChild("Text")->getComponent<RectTransform>()->anchoredPosition = {0.f, -58.f};
    Image& check = UiKit::node(b.gameObject(), "Chosen",
                               {.anchor = {1.f, 1.f}, .position = {-14.f, -14.f}, .size = Vec2(64.f)})
                       .addComponent<Image>();
    check.sprite = "ui_round";
    check.color = UiColors::kGreen;
    check.cornerRadius = 32.f;
    check.borderWidth = 3.f;
    // The badge overlaps the button's corner; as a raycast target it would take taps meant for the
    // choice beneath it.
    check.raycastTarget = false;
    UiKit::icon(check.gameObject(), "Tick", {.size = Vec2(40.f)}, "check");
    // Hands back the whole badge, so hiding this one object hides the tick inside it too.
    mark = &check.gameObject();
    return b;
}

// A labelled slider row: icon, caption, slider and its readout on the right.
Slider& sliderRow(GameObject& card, const char* name, const char* icon, const char* caption, float y,
                  Text*& readout) {
    // The parts are laid out for a width of 1000: the caption covers 90 to 310, the slider 350 to
    // 870 and the readout 880 to 1000. A wider slider would run into the number after 10 units.
    GameObject& row = UiKit::node(card, name, {.position = {0.f, y}, .size = {1000.f, 90.f}});
    UiKit::icon(row, "Icon", {.anchor = {0.f, 0.5f}, .position = {40.f, 0.f}, .size = Vec2(64.f)}, icon,
                UiColors::kInk);
    Text& cap =
        UiKit::label(row, "Caption", {.anchor = {0.f, 0.5f}, .position = {200.f, 0.f}, .size = {220.f, 60.f}},
                     caption, 38.f, UiColors::kInk, Alignment::MiddleLeft);
    cap.shadow = false;
    Slider& s = UiKit::slider(row, "Slider",
                              {.anchor = {0.f, 0.5f}, .position = {610.f, 0.f}, .size = {520.f, 44.f}}, 1.f);
    Text& r =
        UiKit::label(row, "Value", {.anchor = {1.f, 0.5f}, .position = {-60.f, 0.f}, .size = {120.f, 60.f}},
                     "100", 40.f, UiColors::kOrange, Alignment::MiddleRight);
    r.shadow = false;
    readout = &r;
    return s;
}

// One face of a service switch: the pill track, its ON or OFF word and the round knob
// with a tick or a cross, the knob at the right end when on, at the left when off.
GameObject& switchFace(GameObject& sw, bool on) {
    // Both faces are placed at the same spot, 22 units in from the row's right edge, and both
    // start active. Picking the one to show is left to the component that receives them.
    Image& track = UiKit::node(sw, on ? "On" : "Off",
                               {.anchor = {1.f, 0.5f}, .position = {-112.f, 0.f}, .size = {180.f, 84.f}})
                       .addComponent<Image>();
    track.color = on ? UiColors::kGreen : UiColors::kTrack;
    track.cornerRadius = 42.f;
    track.gloss = true;
    track.borderWidth = 3.f;
    track.borderColor = Color(1.f, 1.f, 1.f, 0.85f);
    track.raycastTarget = false;
    GameObject& face = track.gameObject();
    // The sign mirrors the face. When on, the knob is centred at 50 and covers 14 to 86 of a
    // half-width of 90, while the word at -36 covers -86 to 14, so the two meet without
    // overlapping. When off, both swap sides.
    const float side = on ? 1.f : -1.f;
    Text& word = UiKit::label(face, "State", {.position = {-side * 36.f, 2.f}, .size = {100.f, 64.f}},
                              on ? "ON" : "OFF", 32.f);
    word.outline = true;
    word.outlineColor = Color(0.f, 0.f, 0.f, 0.3f);
    Image& knob =
        UiKit::node(face, "Knob", {.position = {side * 50.f, 0.f}, .size = Vec2(72.f)}).addComponent<Image>();
    knob.sprite = "ui_round";
    knob.color = Color(1.f);
    knob.cornerRadius = 36.f;
    knob.shadow = true;
    knob.shadowOffset = Vec2(0.f, -4.f);
    knob.shadowBlur = 8.f;
    knob.raycastTarget = false;
    UiKit::icon(knob.gameObject(), "Mark", {.size = Vec2(40.f)}, on ? "check" : "close",
                on ? UiColors::kGreen : UiColors::kRed);
    return face;
}

// A service switch: the whole row is the touch target (icon, caption and the switch).
// Upright the pair narrows to the card's 1000-unit rows and a long caption takes two lines.
Button& serviceSwitch(GameObject& card, const char* name, float side, const char* icon, const char* caption,
                      ServicesToggles& toggles, const char* op, Ref<GameObject>& onFace,
                      Ref<GameObject>& offFace) {
    constexpr float kY = -252.f;
    // A side of -1 gives the left switch and 1 the right. Sideways they cover 10 to 590 units
    // either side of the centre; upright, 4 to 500, which fits the narrower card.
    GameObject& row =
        UiKit::node(card, name, {.position = {side * 300.f, kY}, .size = {580.f, UiKit::kTouch}});
    UiKit::portrait(row, {.position = {side * 252.f, kY}, .size = {496.f, UiKit::kTouch}});
    Image& back = row.addComponent<Image>();
    back.color = uiHex(0xF2E2C4);
    back.cornerRadius = 48.f;
    back.borderWidth = 3.f;
    back.borderColor = Color(1.f, 1.f, 1.f, 0.9f);
    Button& b = row.addComponent<Button>();
    b.onClick.push_back({&toggles, op});
    UiKit::icon(row, "Icon", {.anchor = {0.f, 0.5f}, .position = {50.f, 0.f}, .size = Vec2(60.f)}, icon,
                UiColors::kInk);
    const UiPlace wide{
        .anchor = {0.f, 0.5f}, .position = {90.f, 0.f}, .size = {290.f, 60.f}, .pivot = {0.f, 0.5f}};
    // The pivot on the left edge keeps the caption starting at 90 when its width changes. Upright
    // it ends at 286, just short of the switch at 294, hence the wrapping and the taller box.
    Text& cap = UiKit::label(row, "Caption", wide, caption, 29.f, UiColors::kInk, Alignment::MiddleLeft);
    cap.wrap = true;
    UiKit::portrait(
        cap.gameObject(),
        {.anchor = wide.anchor, .position = wide.position, .size = {196.f, 120.f}, .pivot = wide.pivot});
    cap.shadow = false;
    // These parameters are references to the toggles' own fields, so the assignment is what
    // connects the faces to the component.
    onFace = &switchFace(row, true);
    offFace = &switchFace(row, false);
    return b;
}

}  // namespace

GameObject& buildSettingsPanel(World& world, GameObject& canvas) {
    World::BuildScope scope(world);
    frontend::registerSettingsArt();  // the choices' icons, when a level was opened first
    GameObject& panelObj =
        UiKit::node(canvas, "SettingsPanel", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true});
    // The three components share the panel's root, so they are deactivated and activated together
    // with it.
    auto& panel = panelObj.addComponent<SettingPanel>();
    auto& readouts = panelObj.addComponent<SettingsController>();
    auto& services = panelObj.addComponent<ServicesToggles>();
    dimBackdrop(panelObj);
    Image& card = UiKit::panel(panelObj, "Card", {.position = {0.f, -45.f}, .size = {1240.f, 990.f}});
    GameObject& c = card.gameObject();
    // Sideways, the card and the banner over its top edge (65 units above it) fill the
    // 1080 units of the screen's height.
    // Upright, the card narrows to the screen; its rows are 1000 units wide either way.
    UiKit::portrait(c, {.position = {0.f, -20.f}, .size = {1040.f, 1010.f}});
    titleBanner(c, "SETTINGS");
    Button& close = UiKit::iconButton(
        c, "Close", {.anchor = {1.f, 1.f}, .position = {-86.f, -86.f}, .size = Vec2(UiKit::kTouch)}, "close",
        UiColors::kRed);
    close.onClick.push_back({&panel, "BackBtnClick"});

    Text& controls = UiKit::label(c, "ControlsCaption", {.position = {0.f, 374.f}, .size = {800.f, 60.f}},
                                  "CONTROLS", 40.f, UiColors::kInk);
    controls.shadow = false;
    GameObject& choices = UiKit::node(c, "Choices", {.position = {0.f, 228.f}, .size = {1000.f, 220.f}});
    // The left/right glow sits behind the first choice, the steering glow behind the
    // other two (the wheel and tilt both steer).
    Image& lrGlow = UiKit::node(choices, "LeftRightGlow", {.position = {-280.f, 0.f}, .size = {276.f, 236.f}})
                        .addComponent<Image>();
    Image& steerGlow = UiKit::node(choices, "SteerGlow", {.position = {130.f, 0.f}, .size = {556.f, 236.f}})
                           .addComponent<Image>();
    for (Image* g : {&lrGlow, &steerGlow}) {
        g->color = uiHex(0xFFD54F, 0.9f);
        g->cornerRadius = 56.f;
        g->shadow = true;
        g->shadowColor = uiHex(0xFF9F1C, 0.6f);
        // With no offset the blurred shadow spreads evenly and reads as a halo instead of a drop
        // shadow.
        g->shadowOffset = Vec2(0.f);
        g->shadowBlur = 26.f;
    }
    GameObject* marks[3] = {};
    controlChoice(choices, panel, 0, -280.f, "arrow_right", "BUTTONS", marks[0]);
    controlChoice(choices, panel, 1, 0.f, "steering_wheel", "WHEEL", marks[1]);
    controlChoice(choices, panel, 2, 260.f, "tilt_phone", "TILT", marks[2]);
    panel.leftRightGlow = &lrGlow.gameObject();
    panel.SteerGlow = &steerGlow.gameObject();
    // Pushed in control-type order, so a mark's position in the list equals the index its button
    // sends.
    for (GameObject* m : marks) panel.choiceMarks.push_back(m);

    Text* musicValue = nullptr;
    Text* sfxValue = nullptr;
    Text* sensValue = nullptr;
    Slider& music = sliderRow(c, "MusicRow", "music", "MUSIC", 52.f, musicValue);
    Slider& sfx = sliderRow(c, "SfxRow", "sound_on", "EFFECTS", -36.f, sfxValue);
    Slider& sens = sliderRow(c, "SensitivityRow", "steering_wheel", "STEERING", -124.f, sensValue);
    // Set without notifying, since this is a starting value and not a change made by the player.
    sens.setValueWithoutNotify(SettingsController::kDefaultSensitivity);
    // The lower bound keeps the player from dragging the steering sensitivity down to zero.
    sens.minValue = 0.1f;
    panel.MusicSlider = &music;
    panel.SfxSlider = &sfx;
    // Music and effects have two listeners each, the panel's first and then the readouts'. The
    // methods are named by strings, so renaming one in its class requires the same change here.
    music.onValueChanged.push_back({&panel, "MusicSliderChangeFunc"});
    music.onValueChanged.push_back({&readouts, "musicOnOff"});
    sfx.onValueChanged.push_back({&panel, "SfxSliderChangeFunc"});
    sfx.onValueChanged.push_back({&readouts, "soundOnOff"});
    sens.onValueChanged.push_back({&readouts, "OnSensitivityChanged"});
    readouts.Music = &music;
    readouts.SFX = &sfx;
    readouts.Sensitivity = &sens;
    readouts.MusicVolume = musicValue;
    readouts.sfxVolume = sfxValue;
    readouts.sensitivityValue = sensValue;
    // The sources are copied once. Without a SoundManager at this point the two fields stay as
    // they were, which is why buildGamePlayScene makes sure of one before it builds its panels.
    if (SoundManager* sm = SoundManager::Instance.get()) {
        readouts.aud_BG = sm->bgmSource;
        readouts.aud = sm->sfxSource;
    }

    serviceSwitch(c, "AnalyticsSwitch", -1.f, "chart", "ANALYTICS", services, "ToggleAnalytics",
                  services.analyticsOn, services.analyticsOff);
    serviceSwitch(c, "ReminderSwitch", 1.f, "bell", "DAILY REMINDER", services, "ToggleReminder",
                  services.reminderOn, services.reminderOff);

    // Decided while building: a report object that appears later does not add the button to an
    // existing panel.
    if (TarvoPkg::UserReport* report = TarvoPkg::UserReport::Instance.get()) {
        Button& rb = UiKit::button(
            c, "Report", {.anchor = {0.5f, 0.f}, .position = {0.f, 92.f}, .size = {460.f, UiKit::kTouch}},
            "REPORT A PROBLEM", UiColors::kTrack);
        rb.gameObject().findChild("Text")->getComponent<Text>()->fontSize =
            38.f;  // the caption inside the face
        rb.onClick.push_back({report, "Open"});
    }
    // Hidden once everything is wired; the caller shows it by activating the returned object.
    panelObj.setActive(false);
    return panelObj;
}

}  // namespace scenes
