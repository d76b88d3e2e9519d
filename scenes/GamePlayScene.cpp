#include "scenes/GamePlayScene.h"

#include "audio/AudioSource.h"
#include "camera/CameraCollision.h"
#include "camera/FollowCamera.h"
#include "core/Animation.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "game/art/GroundArt.h"
#include "game/frontend/SoundManager.h"
#include "game/levels/BayArrow.h"
#include "game/levels/GamePlayTutManager.h"
#include "game/levels/HintPulse.h"
#include "game/levels/LevelManager.h"
#include "game/levels/OpeningShot.h"
#include "game/levels/PanelCloser.h"
#include "game/levels/ParkingFillBar.h"
#include "game/levels/ParkingFillScript.h"
#include "game/levels/TutorialPanel.h"
#include "game/levels/ViewAnchor.h"
#include "game/levels/starFxController.h"
#include "game/sounds/GameClips.h"
#include "game/sounds/LazyClips.h"
#include "game/state/GameStats.h"
#include "game/state/Progress.h"
#include "game/state/SaveValues.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/PinchZoom.h"
#include "game/vehicle/garageOrbit.h"
#include "prefs/PrefStore.h"
#include "render/Camera.h"
#include "render/ConfettiEmitter.h"
#include "render/MeshBuilder.h"
#include "render/MeshRenderer.h"
#include "scenes/DrivingKit.h"
#include "scenes/GamePlaySettings.h"
#include "scenes/LevelScene.h"
#include "scenes/ReplayKit.h"
#include "scenes/ShowMeHowUi.h"
#include "ui/Canvas.h"
#include "ui/UiKit.h"

namespace scenes {

using namespace bp;

namespace {

// Every tenth level (the last of each ten) gets the extra celebration at the finish.
std::vector<int> celebratedLevels() {
    std::vector<int> out;
    for (int l = 9; l < levels::kLevelCount; l += 10) out.push_back(l);
    return out;
}

GameObject& fullScreen(GameObject& parent, const char* name) {
    return UiKit::node(parent, name, {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true});
}

// A dimmed full-screen layer that swallows the pointers meant for what is beneath.
GameObject& modalLayer(GameObject& parent, const char* name, float dim) {
    GameObject& layer = fullScreen(parent, name);
    Image& shade = layer.addComponent<Image>();
    shade.color = Color(0.02f, 0.03f, 0.06f, dim);
    return layer;
}

Button& clickButton(GameObject& parent, const char* name, const UiPlace& place, const char* caption,
                    Color color, LevelManager& lm, const char* op) {
    Button& b = UiKit::button(parent, name, place, caption, color);
    b.onClick.push_back({&lm, "ButtonClick"});
    b.onClick.push_back({&lm, op});
    return b;
}

Button& roundButton(GameObject& parent, const char* name, const UiPlace& place, const char* icon, Color color,
                    LevelManager& lm, const char* op) {
    Button& b = UiKit::iconButton(parent, name, place, icon, color);
    b.onClick.push_back({&lm, "ButtonClick"});
    b.onClick.push_back({&lm, op});
    return b;
}

// What the run needs whichever scene it started in.
void ensureRunHolders(World& world, const GamePlayOptions& options) {
    // On one object, as the start scene makes them: SaveValues keeps its object across
    // scene loads, and GameStats must go with it or a level picked from the menu after a
    // direct level start finds no GameStats and never starts.
    if (!SaveValues::instance() || !GameStats::Instance) {
        GameObject& state =
            SaveValues::instance() ? SaveValues::instance()->gameObject() : world.createObject("GameState");
        if (!SaveValues::instance()) {
            auto& save = state.addComponent<SaveValues>();
            if (PrefStore* prefs = world.service<PrefStore>()) progress::LoadProgressOnce(*prefs, save);
        }
        if (!GameStats::Instance) state.addComponent<GameStats>();
    }
    if (!SoundManager::Instance) {
        GameObject& o = world.createObject("SoundManager");
        auto& sm = o.addComponent<SoundManager>();
        const GameClips clips = options.synthesizeSounds ? gameClipsFor(world) : GameClips::placeholders();
        sm.useClips(clips);
        auto& music = world.createObject("Music", &o).addComponent<AudioSource>();
        music.clip = clips.gameplayMusic;
        music.loop = true;
        music.playOnAwake = true;
        sm.bgmSource = &music;
        sm.sfxSource = &world.createObject("Effects", &o).addComponent<AudioSource>();
        sm.specialSfxSource = &world.createObject("SpecialEffects", &o).addComponent<AudioSource>();
    }
}

// The follow rig carries a pivot above the bus; the orbit camera swings around it.
// The pivot's scale sets how far the orbit's distances reach in metres.
void buildCameras(World& world, LevelManager& lm, GameObject& bus) {
    GameObject& rigObj = world.createObject("CameraRig");
    auto& rig = rigObj.addComponent<FollowCamera>();
    rig.target = &bus;
    rig.distance = 0.f;
    rig.height = 0.f;
    rig.lookAtOffset = {0.f, 0.f, 1.f};
    rig.turnSpeed = 1.f;
    rig.followSpeed = 6.f;
    GameObject& pivot = world.createObject("CameraPivot", &rigObj);
    pivot.transform().localPosition = {0.f, 2.2f, 0.f};
    pivot.transform().localScale = Vec3(1.7f);
    GameObject& camObj = world.createObject("Main Camera", &pivot);
    Camera& cam = camObj.addComponent<Camera>();
    cam.fieldOfView = 55.f;
    cam.farClip = 700.f;
    auto& pinch = camObj.addComponent<PinchZoom>();
    auto& orbit = camObj.addComponent<garageOrbit>();
    orbit.target = &pivot;
    orbit.touchZoom = &pinch;
    orbit.distance = 10.f;
    // After the orbit has placed the camera: walls, containers and signs between the
    // camera and the bus draw it in.
    auto& collide = camObj.addComponent<CameraCollision>();
    collide.focus = &pivot;
    collide.subject = &bus;
    collide.minDistance = 7.f;
    // Last on the camera: the level's opening look at the bay, over the pose above.
    camObj.addComponent<levels::OpeningShot>().bus = &bus;

    // The completion confetti is drawn over the scene: the parked bus (or a wall the
    // camera came close to) stands nearer the camera than the pieces. The level-complete
    // card covers the middle of the picture, so two poppers in its bottom corners shoot
    // up its sides and the pieces flutter down round it, at any screen shape.
    GameObject& effect = world.createObject("LevelCompleteEffect", &camObj);
    for (int side : {-1, 1}) {
        GameObject& popper = world.createObject(side < 0 ? "PopperLeft" : "PopperRight", &effect);
        auto& anchor = popper.addComponent<levels::ViewAnchor>();  // placed before the burst
        anchor.camera = &cam;
        anchor.viewport = {side < 0 ? 0.1f : 0.9f, 0.04f};
        anchor.distance = 8.f;
        // Leaning inwards and back, so the pieces arc over towards the middle.
        popper.transform().localRotation =
            AngleAxis(14.f * float(side), Vec3(0.f, 0.f, 1.f)) * AngleAxis(-15.f, Vec3(1.f, 0.f, 0.f));
        auto& burst = popper.addComponent<ConfettiEmitter>();
        burst.count = 200;
        burst.speed = 17.f;
        burst.drag = 1.3f;
        burst.spreadDegrees = 16.f;
        burst.groundY = -1000.f;
        burst.overScene = true;
        burst.alongObjectUp = true;
        burst.seed = side < 0 ? 4242u : 2424u;
    }
    effect.setActive(false);
    // The extra celebration bursts up from the foot of the picture, in front of the bus.
    GameObject& extra = world.createObject("LevelCompleteParticles", &camObj);
    auto& partyAnchor = extra.addComponent<levels::ViewAnchor>();
    partyAnchor.camera = &cam;
    partyAnchor.viewport = {0.5f, 0.08f};
    partyAnchor.distance = 9.f;
    auto& party = extra.addComponent<ConfettiEmitter>();
    party.count = 600;
    party.speed = 12.f;
    party.spreadDegrees = 70.f;
    party.seed = 777u;
    party.groundY = -1000.f;
    party.overScene = true;
    extra.setActive(false);

    lm.mainCamera = &rig;
    lm.RotatCamera = &orbit;
    lm.levelCompleteEffect = &effect;
    lm.lvlcompleteParticles = &extra;
}

void buildHud(GameObject& canvas, LevelManager& lm, CarsController& cars, bool hasSettings,
              Button** settingsOut) {
    GameObject& hud = fullScreen(canvas, "HUD");
    lm.hideButtons = &hud;
    const Vec2 touch(UiKit::kTouch);
    roundButton(hud, "Pause", {.anchor = {0.f, 1.f}, .position = {100.f, -100.f}, .size = touch}, "pause",
                UiColors::kBlue, lm, "PasueBtnClick");

    GameObject& badge = UiKit::node(
        hud, "LevelBadge", {.anchor = {0.f, 1.f}, .position = {340.f, -100.f}, .size = {280.f, 110.f}});
    UiKit::panel(badge, "Card", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true},
                 Color(0.f, 0.f, 0.f, 0.4f), 55.f)
        .raycastTarget = false;
    UiKit::label(badge, "Caption", {.anchor = {0.f, 0.5f}, .position = {85.f, 0.f}, .size = {150.f, 60.f}},
                 "LEVEL", 38.f, Color(1.f, 1.f, 1.f, 0.85f));
    cars.currentlvl = &UiKit::label(badge, "Number",
                                    {.anchor = {1.f, 0.5f}, .position = {-70.f, 0.f}, .size = {130.f, 90.f}},
                                    "1", 64.f, UiColors::kOrange);

    roundButton(hud, "Restart", {.anchor = {1.f, 1.f}, .position = {-100.f, -100.f}, .size = touch},
                "restart", UiColors::kBlue, lm, "RestartClick");
    Button& settings =
        roundButton(hud, "Settings", {.anchor = {1.f, 1.f}, .position = {-264.f, -100.f}, .size = touch},
                    "settings", UiColors::kBlue, lm, "SettingPanelClick");
    settings.gameObject().setActive(hasSettings);
    *settingsOut = &settings;

    Button& skip = UiKit::iconButton(
        hud, "SkipLevel", {.anchor = {1.f, 1.f}, .position = {-450.f, -100.f}, .size = {170.f, 144.f}},
        "video", UiColors::kOrange);
    skip.onClick.push_back({&lm, "ButtonClick"});
    skip.onClick.push_back({&lm, "SkipLevelClick"});
    UiKit::label(skip.gameObject(), "Caption",
                 {.anchor = {0.5f, 0.f}, .position = {0.f, -26.f}, .size = {170.f, 40.f}}, "SKIP", 30.f);
    GameObject& count = UiKit::node(skip.gameObject(), "Count",
                                    {.anchor = {1.f, 1.f}, .position = {-8.f, -8.f}, .size = {56.f, 56.f}});
    UiKit::panel(count, "Dot", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true}, UiColors::kRed,
                 28.f)
        .raycastTarget = false;
    lm.SkiplvlTxt =
        &UiKit::label(count, "Text", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true}, "0", 30.f);
    // Below the middle of the screen: clear of the tutorial's headline and hint card.
    Image& notice = UiKit::panel(hud, "NoVideo",
                                 {.anchor = {0.5f, 0.5f}, .position = {0.f, -130.f}, .size = {600.f, 90.f}},
                                 Color(0.f, 0.f, 0.f, 0.7f), 45.f);
    notice.raycastTarget = false;
    UiKit::label(notice.gameObject(), "Text", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true},
                 "No video available right now", 34.f);
    notice.gameObject().setActive(false);
    lm.noVideoNotice = &notice.gameObject();
}

GameObject& card(GameObject& parent, const char* name, const UiPlace& place, const char* title,
                 float titleSize) {
    GameObject& o = UiKit::node(parent, name, place);
    UiKit::panel(o, "Card", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true});
    if (title)
        UiKit::label(o, "Title",
                     {.anchor = {0.5f, 1.f}, .position = {0.f, -70.f}, .size = {place.size.x - 60.f, 90.f}},
                     title, titleSize, UiColors::kInk)
            .shadow = false;
    return o;
}

void buildPausePanel(GameObject& canvas, LevelManager& lm) {
    GameObject& layer = modalLayer(canvas, "PausePanel", 0.55f);
    GameObject& c = card(layer, "Card", {.size = {760.f, 600.f}}, "PAUSED", 76.f);
    clickButton(c, "Resume", {.position = {0.f, 40.f}, .size = {460.f, 144.f}}, "RESUME", UiColors::kGreen,
                lm, "ResumeBtn");
    clickButton(c, "Restart", {.position = {-140.f, -150.f}, .size = {260.f, 144.f}}, "RESTART",
                UiColors::kBlue, lm, "RestartClick");
    clickButton(c, "MainMenu", {.position = {140.f, -150.f}, .size = {260.f, 144.f}}, "MENU",
                UiColors::kOrange, lm, "MainMenuClick");
    layer.setActive(false);
    lm.PausePanel = &layer;
}

void buildParkingFill(GameObject& canvas, LevelManager& lm) {
    GameObject& panel =
        UiKit::node(canvas, "ParkingFillPanel",
                    {.anchor = {0.5f, 1.f}, .position = {0.f, -300.f}, .size = {820.f, 190.f}});
    UiKit::panel(panel, "Card", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true},
                 Color(0.f, 0.f, 0.f, 0.55f), 50.f)
        .raycastTarget = false;
    UiKit::label(panel, "Title", {.anchor = {0.5f, 1.f}, .position = {0.f, -55.f}, .size = {760.f, 70.f}},
                 "PARKED!", 60.f, UiColors::kOrange);
    GameObject& track =
        UiKit::node(panel, "Track", {.anchor = {0.5f, 0.f}, .position = {0.f, 50.f}, .size = {700.f, 36.f}});
    Image& trackImg = track.addComponent<Image>();
    trackImg.color = Color(1.f, 1.f, 1.f, 0.25f);
    trackImg.cornerRadius = 18.f;
    trackImg.raycastTarget = false;
    GameObject& fill = UiKit::node(track, "Fill", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true});
    Image& fillImg = fill.addComponent<Image>();
    fillImg.color = UiColors::kGreen;
    fillImg.cornerRadius = 18.f;
    fillImg.raycastTarget = false;

    auto& script = panel.addComponent<ParkingFillScript>();
    auto& clip = panel.addComponent<Animation>();
    clip.length = 1.6f;
    clip.endEvents.push_back({&script, "LevelCompleteCall"});
    auto& bar = panel.addComponent<ParkingFillBar>();
    bar.clip = &clip;
    bar.bar = fill.getComponent<RectTransform>();
    panel.setActive(false);
    lm.parkingPanelFill = &panel;
}

void buildLevelComplete(GameObject& canvas, LevelManager& lm) {
    GameObject& layer = modalLayer(canvas, "LevelCompletePanel", 0.25f);
    GameObject& c =
        card(layer, "Card", {.position = {0.f, -20.f}, .size = {900.f, 720.f}}, "LEVEL COMPLETE", 72.f);

    GameObject& stars = UiKit::node(c, "Stars", {.position = {0.f, 110.f}, .size = {600.f, 190.f}});
    auto& reveal = stars.addComponent<starFxController>();
    reveal.delay = 0.45f;
    for (int i = 0; i < 3; ++i) {
        const float x = (i - 1) * 190.f;
        const float y = i == 1 ? 20.f : 0.f;
        const float size = i == 1 ? 180.f : 150.f;
        UiKit::icon(stars, "Slot" + std::to_string(i), {.position = {x, y}, .size = Vec2(size)},
                    "star_outline", Color(0.55f, 0.45f, 0.35f, 0.6f));
        Image& star = UiKit::icon(stars, "Star" + std::to_string(i), {.position = {x, y}, .size = Vec2(size)},
                                  "star", UiColors::kOrange);
        reveal.starFX.push_back(&star.gameObject());
    }
    lm.starReveal = &reveal;
    Text& best = UiKit::label(c, "Best", {.position = {0.f, -35.f}, .size = {600.f, 60.f}}, "BEST 0 / 3",
                              40.f, UiColors::kInk);
    best.shadow = false;
    lm.bestStarsText = &best;

    // The row keeps x = -10 for the replay's button (scenes/ReplayKit.cpp).
    roundButton(c, "Home", {.anchor = {0.5f, 0.f}, .position = {-330.f, 140.f}, .size = {150.f, 150.f}},
                "home", UiColors::kBlue, lm, "GotoHomeFromLevelComp");
    roundButton(c, "Restart", {.anchor = {0.5f, 0.f}, .position = {-170.f, 140.f}, .size = {150.f, 150.f}},
                "restart", UiColors::kBlue, lm, "RestartClick");
    clickButton(c, "Next", {.anchor = {0.5f, 0.f}, .position = {250.f, 140.f}, .size = {340.f, 150.f}},
                "NEXT", UiColors::kGreen, lm, "NextLvlClick");
    layer.setActive(false);
    lm.lvlCompletePanel = &layer;
}

void buildNotices(World& world, GameObject& canvas, LevelManager& lm) {
    // The block-end pop-up before the return to the mode selection.
    GameObject& popUp = modalLayer(canvas, "BlockEndPopUp", 0.45f);
    GameObject& pc = card(popUp, "Card", {.size = {980.f, 420.f}}, "WELL DRIVEN!", 70.f);
    Text& why = UiKit::label(pc, "Text", {.position = {0.f, -40.f}, .size = {860.f, 200.f}},
                             "Finish every level of this mode to open the next one.", 44.f, UiColors::kInk);
    why.shadow = false;
    why.wrap = true;
    popUp.setActive(false);
    lm.popUpforLvlComplete = &popUp;

    // Level 5 introduces the other ways to steer.
    GameObject& hint = card(canvas, "ControlPanel", {.position = {0.f, 60.f}, .size = {980.f, 470.f}},
                            "TRY ANOTHER WAY TO STEER", 56.f);
    Text& hintText =
        UiKit::label(hint, "Text", {.position = {0.f, 10.f}, .size = {860.f, 170.f}},
                     "Buttons, a steering wheel or tilting: choose in the settings.", 42.f, UiColors::kInk);
    hintText.shadow = false;
    hintText.wrap = true;
    auto& closer = hint.addComponent<PanelCloser>();
    closer.panel = &hint;
    Button& ok =
        UiKit::button(hint, "Ok", {.anchor = {0.5f, 0.f}, .position = {0.f, 100.f}, .size = {300.f, 144.f}},
                      "OK", UiColors::kGreen);
    ok.onClick.push_back({&lm, "ButtonClick"});
    ok.onClick.push_back({&closer, "Close"});
    hint.setActive(false);
    lm.controlPanel = &hint;

    // Shown instead of a level whose file cannot be read; the menu follows.
    GameObject& err = modalLayer(canvas, "LoadErrorPanel", 0.6f);
    GameObject& ec = card(err, "Card", {.size = {980.f, 360.f}}, "SORRY", 70.f);
    Text& errText = UiKit::label(ec, "Text", {.position = {0.f, -40.f}, .size = {860.f, 160.f}}, "", 44.f,
                                 UiColors::kInk);
    errText.shadow = false;
    errText.wrap = true;
    err.setActive(false);
    lm.loadErrorPanel = &err;
    lm.loadErrorText = &errText;
    (void)world;
}

// Finds a control of the scene by name below `root` (names are unique per scene part).
GameObject* findBelow(GameObject& root, std::string_view name) {
    for (size_t i = 0; i < root.childCount(); ++i) {
        GameObject* c = root.child(i);
        if (!c) continue;
        if (c->name == name) return c;
        if (GameObject* hit = findBelow(*c, name)) return hit;
    }
    return nullptr;
}

// The tutorial: its hint overlays (camera, accelerate, steer, direction gear, brake, in
// that order), each with a ring pulsing round the control it names, a hand pointing at
// it and one short line; the text card shown with the accelerate hint; the HUD's
// tutorial panel; and the manager that runs the lessons over the driving controls.
void buildTutorialContent(World& world, GameObject& canvas, LevelManager& lm, GameObject& controls,
                          GameObject& hud) {
    // With the driving controls, so the hints go when the controls do (level complete, a
    // replay, a demonstration) instead of pointing at a pedal that is no longer there.
    GameObject& tut = fullScreen(controls, "Tutorial");
    struct Hint {
        const char* name;
        const char* text;
        UiPlace ring;  // round the control
        Vec2 handAt;   // above it, pointing down
    } hints[] = {
        {"CameraHint", "DRAG ANYWHERE TO LOOK AROUND", {.size = {360.f, 360.f}}, {0.f, 150.f}},
        {"AccelerateHint",
         "HOLD THE TALL GREEN PEDAL TO DRIVE",
         {.anchor = {1.f, 0.f}, .position = {-170.f, 190.f}, .size = {300.f, 300.f}},
         {-170.f, 400.f}},
        {"SteerHint",
         "STEER LEFT OR RIGHT",
         {.anchor = {0.f, 0.f}, .position = {265.f, 220.f}, .size = {500.f, 500.f}},
         {265.f, 540.f}},
        {"GearHint",
         "TAP TO CHANGE DIRECTION",
         {.anchor = {1.f, 0.f}, .position = {-170.f, 420.f}, .size = {210.f, 210.f}},
         {-170.f, 590.f}},
        {"BrakeHint",
         "PRESS THE WIDE RED PEDAL TO BRAKE",
         {.anchor = {1.f, 0.f}, .position = {-430.f, 150.f}, .size = {250.f, 250.f}},
         {-430.f, 340.f}},
    };
    std::vector<Ref<GameObject>> overlays;
    for (const Hint& h : hints) {
        GameObject& o = fullScreen(tut, h.name);
        Image& ring = UiKit::icon(o, "Ring", h.ring, "ring", UiColors::kOrange);
        ring.raycastTarget = false;
        ring.gameObject().addComponent<HintPulse>();
        UiPlace handPlace = h.ring;
        handPlace.position = h.handAt;
        handPlace.size = {130.f, 130.f};
        Image& hand = UiKit::icon(o, "Hand", handPlace, "hand_down", Color(1.f, 1.f, 1.f, 0.95f));
        hand.raycastTarget = false;
        auto& bob = hand.gameObject().addComponent<HintPulse>();
        bob.grow = 0.f;
        bob.fade = false;
        bob.bob = {0.f, -30.f};
        Text& line = UiKit::label(o, "Text",
                                  {.anchor = {0.5f, 1.f}, .position = {0.f, -260.f}, .size = {1700.f, 100.f}},
                                  h.text, 60.f);
        line.outline = true;
        line.raycastTarget = false;
        line.wrap = true;
        // Upright, the line wraps below the tutorial's card at the top.
        UiKit::portrait(line.gameObject(),
                        {.anchor = {0.5f, 1.f}, .position = {0.f, -400.f}, .size = {1000.f, 150.f}});
        o.setActive(false);
        overlays.push_back(&o);
    }
    // The camera lesson's two-way arrows either side of its ring.
    GameObject& cameraHint = *overlays[0].get();
    UiKit::icon(cameraHint, "Left", {.position = {-260.f, 0.f}, .size = {140.f, 140.f}}, "arrow_left",
                UiColors::kOrange)
        .raycastTarget = false;
    UiKit::icon(cameraHint, "Right", {.position = {260.f, 0.f}, .size = {140.f, 140.f}}, "arrow_right",
                UiColors::kOrange)
        .raycastTarget = false;

    // Shown with the accelerate hint (it lives inside it) until the pedal has been used.
    GameObject& panel =
        card(*overlays[1].get(), "AcceleratePanel",
             {.anchor = {0.5f, 1.f}, .position = {0.f, -420.f}, .size = {900.f, 200.f}}, nullptr, 0.f);
    UiKit::portrait(panel, {.anchor = {0.5f, 1.f}, .position = {0.f, -600.f}, .size = {900.f, 200.f}});
    Text& t =
        UiKit::label(panel, "Text", {.size = {820.f, 150.f}},
                     "The bus only moves while the pedal is held. Let go to coast.", 44.f, UiColors::kInk);
    t.shadow = false;
    t.wrap = true;
    t.raycastTarget = false;
    panel.addComponent<TutorialPanel>();

    GameObject& hudPanel =
        card(canvas, "TutorialPanel",
             {.anchor = {0.5f, 1.f}, .position = {0.f, -95.f}, .size = {760.f, 110.f}}, nullptr, 0.f);
    // Upright, the screen is too narrow for it beside the pause and restart buttons.
    UiKit::portrait(hudPanel, {.anchor = {0.5f, 1.f}, .position = {0.f, -250.f}, .size = {760.f, 110.f}});
    Text& ht = UiKit::label(hudPanel, "Text", {.size = {700.f, 90.f}}, "Follow the hints to learn to drive.",
                            38.f, UiColors::kInk);
    ht.shadow = false;
    hudPanel.setActive(false);
    lm.tutorialPanel = &hudPanel;

    GameObject& mgrObj = world.createObject("GamePlayTutManager");
    auto& mgr = mgrObj.addComponent<GamePlayTutManager>();
    mgr.ObjTutorial = overlays;
    mgr.PanelTutorial = {&panel};
    mgr.timer = {0.f, 0.f, 1.f};
    GameObject* main = findBelow(controls, "MainControl");
    GameObject* steering = findBelow(controls, "SteeringControls");
    GameObject* brake = findBelow(controls, "Brake");
    GameObject* direction = findBelow(controls, "Direction");
    GameObject* accel = findBelow(controls, "Accelerator");
    mgr.MainControl = main;
    // What each lesson step hides, by entry: the step's table names the entries.
    mgr.HidegearBoxActive = {steering,
                             brake,
                             findBelow(hud, "Restart"),
                             findBelow(hud, "Settings"),
                             findBelow(hud, "Pause"),
                             direction,
                             findBelow(hud, "SkipLevel"),
                             direction};
    mgr.hintedControl = {nullptr, accel, steering, direction, brake};
}

}  // namespace

levels::LevelTemplates makeLevelTemplates(const std::string& levelDir) {
    return levels::LevelTemplates(levels::kLevelCount, [levelDir](World& world, int level) {
        return buildLevelTemplate(world, level, levelDir);
    });
}

LevelManager& buildGamePlayScene(World& world, const levels::LevelTemplates& templates,
                                 const GamePlayOptions& options) {
    World::BuildScope scope(world);
    ensureRunHolders(world, options);

    // Created first, so it wakes first: the level object exists before anything looks.
    GameObject& lmObj = world.createObject("LevelManager");
    auto& lm = lmObj.addComponent<LevelManager>();
    lm.levelObj = templates;
    lm.lvlSuccessParticle = celebratedLevels();

    GameObject& bus = spawnDressedBus(world, BusSpawn{}, false);
    lm.Player = &bus;
    GameObject& reverse = world.createObject("ReverseCamPos", &bus);
    reverse.transform().localRotation = AngleAxis(180.f, Vec3(0.f, 1.f, 0.f));
    lm.reverseCamPos = &reverse;

    buildCameras(world, lm, bus);
    {
        // The arrow over the bus that points to the bay while it is out of sight.
        GameObject& arrowObj = world.createObject("BayArrow");
        MeshBuilder b;
        art::buildBayArrow(b);
        auto& r = arrowObj.addComponent<MeshRenderer>();
        r.mesh = b.build("bay_arrow");
        r.material = art::bayArrowMaterial();
        r.castShadows = false;
        r.setEnabled(false);
        auto& arrow = arrowObj.addComponent<levels::BayArrow>();
        arrow.bus = &bus;
        if (GameObject* cam = world.find("Main Camera")) {
            arrow.camera = cam->getComponent<Camera>();
            if (auto* collide = cam->getComponent<CameraCollision>()) collide->ignore = &arrowObj;
        }
    }

    GameObject& canvasObj = world.createObject(GamePlayNames::canvas);
    canvasObj.addComponent<Canvas>().matchShortSide = true;
    GameObject& controlsObj = world.createObject("CarsController");
    auto& cars = controlsObj.addComponent<CarsController>();
    cars.player = &bus;

    GameObject& allControls = fullScreen(canvasObj, "AllControlHide");
    buildDrivingControls(world, allControls, cars);
    lm.AllControlHide = &allControls;

    // The in-game settings panel; the settings button shows only when there is one.
    GameObject* settings = addGamePlaySettingsPanel(world, canvasObj, lm);
    if (settings) lm.SettingPanel = settings;
    Button* settingsButton = nullptr;
    buildHud(canvasObj, lm, cars, settings != nullptr, &settingsButton);
    buildTutorialContent(world, canvasObj, lm, allControls, *lm.hideButtons.get());
    buildParkingFill(canvasObj, lm);
    buildLevelComplete(canvasObj, lm);
    buildPausePanel(canvasObj, lm);
    buildNotices(world, canvasObj, lm);
    buildShowMeHow(world, canvasObj, lm);
    // After the demonstration's part: the recorder asks whether this load is one.
    addReplayPart(world, lm, canvasObj, levelDirectory());
    if (settings) settings->setAsLastSibling();
    return lm;
}

void registerGamePlayScene(World& world, const std::string& levelDir, const GamePlayOptions& options) {
    levels::LevelTemplates templates = makeLevelTemplates(levelDir);
    world.registerScene(kGamePlay,
                        [templates, options](World& w) { buildGamePlayScene(w, templates, options); });
}

}  // namespace scenes
