/*
 * Builds the main menu out of plain objects: a small 3D lot with a turning bus, and over it one
 * canvas holding the menu's panels. Each panel builder creates its objects, attaches the
 * components the panel needs and returns the root; buildMainMenuScene then hands the roots to
 * MenuManager and ClickEffect. Buttons reach those components through lists of target, operation
 * name and argument. The mode cards and level grids share the texts and colours in kModes. The
 * order of building sets what is drawn on top, so it cannot be changed freely.
 */
#include "scenes/MainMenuScene.h"

#include <string>

#include "core/GameObject.h"
#include "core/World.h"
#include "game/art/ArtLot.h"
#include "game/art/FrontendArt.h"
#include "game/frontend/ClickEffect.h"
#include "game/frontend/InHouseGameLinks.h"
#include "game/frontend/LevelClickScript.h"
#include "game/frontend/LevelSelectionManager.h"
#include "game/frontend/MainMenuScript.h"
#include "game/frontend/MenuEffects.h"
#include "game/frontend/MenuKeys.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/ModeSelection.h"
#include "game/frontend/ShowroomFraming.h"
#include "game/frontend/SoundManager.h"
#include "render/Camera.h"
#include "scenes/FrontendKit.h"
#include "ui/Canvas.h"
#include "ui/UiNavigator.h"

namespace scenes {

using namespace bp;

namespace {

// With stretch set, size is added to the parent's size: zero fills the parent, and a negative
// value such as Vec2(-16.f) below leaves a margin.
const Vec2 kFull(0.f);
UiPlace fill() {
    return {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true};
}

// The showroom: a small car park in the day theme, the bus turning slowly on it, the
// camera placed so the bus stands left of the menu buttons.
GameObject& buildDisplay(World& world) {
    art::ArtLotDesc lot;
    lot.size = {34.f, 34.f};
    lot.bayCenter = {9.f, 0.f, 8.f};
    lot.obstacles = false;
    art::buildArtLot(world, lot);

    // The model hangs under this otherwise empty object, so DisplayTurn on the parent turns the
    // whole bus. The parent is also what the function returns, and what MainMenuScript and
    // ModeSelection receive as player.
    GameObject& turn = world.createObject("MenuBus");
    turn.transform().localPosition = {0.f, 0.f, 0.f};
    turn.transform().setLocalEulerAngles({0.f, 210.f, 0.f});
    turn.addComponent<DisplayTurn>();
    art::BusStyle style;
    art::spawnBusModel(world, art::buildBus(style), &turn);

    GameObject& camObj = world.createObject("Main Camera");
    Camera& cam = camObj.addComponent<Camera>();
    cam.fieldOfView = 40.f;
    cam.farClip = 400.f;
    // The starting pose repeats the numbers of the landscape framing below; change both together,
    // or the camera and its framing will disagree.
    camObj.transform().localPosition = {-8.f, 5.6f, 22.f};
    camObj.transform().lookAt({-4.2f, 1.2f, 0.f});
    auto& framing = camObj.addComponent<frontend::ShowroomFraming>();
    framing.landscape = {.position = {-8.f, 5.6f, 22.f}, .lookAt = {-4.2f, 1.2f, 0.f}, .fieldOfView = 40.f};
    // Upright screens are narrow, so the camera goes back from z 22 to z 32. Looking at a point
    // 2.5 below the ground lifts the bus towards the top of the picture, above the buttons, which
    // move to the lower half.
    framing.portrait = {.position = {-13.f, 9.f, 32.f}, .lookAt = {0.f, -2.5f, 0.f}, .fieldOfView = 44.f};
    return turn;
}

// Appends one call to the button's click list and returns the same button, so binds can be nested.
// The innermost bind is added first: bind(bind(play, script, ...), menu, ...) lists the script's
// call ahead of the menu's. The operation is a plain string the compiler cannot check, so it must
// be spelled as the target knows it, odd spellings such as SettingBtnCick included.
Button& bind(Button& b, Component& target, const char* op, OpArg arg = {}) {
    b.onClick.push_back({&target, op, arg});
    return b;
}

// Needs the settings panel to exist already, since the settings button carries it as the argument
// of its ChangePanel call. Unlike the panels built below, this one is left active.
GameObject& buildMainPanel(GameObject& canvas, MenuManager& menu, MainMenuScript& script, ClickEffect& fx,
                           GameObject& settings) {
    GameObject& panel = UiKit::node(canvas, "MainMenuPanel", fill());
    auto& links = panel.addComponent<InHouseGameLinks>();
    links.link1 = kMoreGamesUrl;
    links.link2 = kNewsUrl;

    // The title, top left over the showroom.
    Image& banner = UiKit::panel(panel, "TitleBanner",
                                 {.anchor = {0.f, 1.f}, .position = {520.f, -130.f}, .size = {900.f, 170.f}},
                                 UiColors::kOrange, 80.f);
    banner.gloss = true;
    // Gives the banner a second place for upright screens: centred under the top edge and 330
    // down, instead of anchored at the left corner.
    UiKit::portrait(banner.gameObject(),
                    {.anchor = {0.5f, 1.f}, .position = {0.f, -330.f}, .size = {900.f, 170.f}});
    Text& title =
        UiKit::label(banner.gameObject(), "Title",
                     {.anchor = Vec2(0.f), .position = {-50.f, 0.f}, .size = kFull, .stretch = true},
                     "BUS PARKING", 100.f);
    title.outline = true;
    title.outlineColor = uiHex(0x8A4B00, 0.7f);
    title.outlineWidth = 6.f;
    Image& badge = UiKit::panel(banner.gameObject(), "Badge",
                                {.anchor = {1.f, 0.5f}, .position = {-20.f, -60.f}, .size = {150.f, 96.f}},
                                UiColors::kBlue, 36.f);
    badge.gloss = true;
    UiKit::label(badge.gameObject(), "Text", fill(), "3D", 60.f).outline = true;

    // The big buttons down the right side.
    GameObject& column = UiKit::node(
        panel, "Buttons", {.anchor = {1.f, 0.5f}, .position = {-360.f, -40.f}, .size = {560.f, 640.f}});
    // The three buttons are placed relative to the column, so this one upright place moves them
    // together.
    UiKit::portrait(column, {.position = {0.f, -380.f}, .size = {560.f, 640.f}});
    Button& play = UiKit::button(column, "Play", {.position = {0.f, 200.f}, .size = {540.f, 190.f}}, "PLAY");
    bind(bind(play, script, "PlayBtnClick"), menu, "ButtonClick");
    UiKit::icon(play.gameObject(), "Icon",
                {.anchor = {0.f, 0.5f}, .position = {90.f, 8.f}, .size = Vec2(96.f)}, "play");
    Button& set = UiKit::button(column, "Settings", {.position = {0.f, 0.f}, .size = {460.f, UiKit::kTouch}},
                                "SETTINGS", UiColors::kBlue);
    bind(bind(bind(set, script, "SettingBtnCick"), fx, "ChangePanel", OpArg::ofObject(settings)), menu,
         "ButtonClick");
    Button& exit = UiKit::button(column, "Exit", {.position = {0.f, -170.f}, .size = {460.f, UiKit::kTouch}},
                                 "EXIT", UiColors::kRed);
    bind(bind(exit, script, "ExitbtnClick"), menu, "ButtonClick");

    // Music and sound switches top right, the studio's links bottom left.
    if (SoundManager* sm = SoundManager::Instance.get()) {
        // The sound manager is made by another scene and may not exist yet; then both switches are
        // left out and the rest of the panel is built as usual.
        Button& m = UiKit::iconButton(
            panel, "MusicToggle",
            {.anchor = {1.f, 1.f}, .position = {-100.f, -100.f}, .size = Vec2(UiKit::kTouch)}, "music",
            UiColors::kOrange);
        m.onClick.push_back({sm, "ToggleMusic"});
        Button& s = UiKit::iconButton(
            panel, "SoundToggle",
            {.anchor = {1.f, 1.f}, .position = {-264.f, -100.f}, .size = Vec2(UiKit::kTouch)}, "sound_on",
            UiColors::kOrange);
        s.onClick.push_back({sm, "ToggleSound"});
    }
    Button& more =
        UiKit::button(panel, "MoreGames",
                      {.anchor = {0.f, 0.f}, .position = {230.f, 110.f}, .size = {380.f, UiKit::kTouch}},
                      "MORE GAMES", uiHex(0x8E44AD));
    // Upright, the two link buttons share the bottom centre: middles at -200 and 200 with a width
    // of 380 each leave a gap of 20.
    UiKit::portrait(more.gameObject(),
                    {.anchor = {0.5f, 0.f}, .position = {-200.f, 110.f}, .size = {380.f, UiKit::kTouch}});
    bind(bind(more, links, "Link1click"), menu, "ButtonClick");
    Button& news = UiKit::button(
        panel, "News", {.anchor = {0.f, 0.f}, .position = {640.f, 110.f}, .size = {380.f, UiKit::kTouch}},
        "NEWS", uiHex(0x16A085));
    UiKit::portrait(news.gameObject(),
                    {.anchor = {0.5f, 0.f}, .position = {200.f, 110.f}, .size = {380.f, UiKit::kTouch}});
    bind(bind(news, links, "Link2Click"), menu, "ButtonClick");
    return panel;
}

// What one mode shows, used twice: by its card in the mode panel and by the header and backdrop of
// its level grid.
struct ModeInfo {
    const char* name;
    const char* caption;
    const char* levels;
    const char* picture;
    const char* lockText;
    Color color;
};
// The index is the mode number: it goes to ClickOnMode, selects the entry in buildLevelPanel and
// sets the order of MenuManager's modeSelected, so reordering the rows changes all three. The
// level ranges follow from 40 levels per mode: mode 2 starts at 2 * 40 + 1 = 81.
const ModeInfo kModes[3] = {
    {"Classic", "CLASSIC", "LEVELS 1 - 40", "mode_classic", "", UiColors::kGreen},
    {"Modern", "MODERN", "LEVELS 41 - 80", "mode_modern", "FINISH 40 LEVELS", UiColors::kBlue},
    {"Challenge", "CHALLENGE", "LEVELS 81 - 120", "mode_challenge", "FINISH 80 LEVELS", uiHex(0x8E44AD)},
};

// Makes one card per row of kModes. The second and third come out locked and are recorded in
// modeLock.
GameObject& buildModePanel(GameObject& canvas, MenuManager& menu, GameObject& display) {
    GameObject& panel = UiKit::node(canvas, "ModeSelectionPanel", fill());
    auto& modes = panel.addComponent<ModeSelection>();
    modes.player = &display;
    Image& bg = UiKit::node(panel, "Backdrop", fill()).addComponent<Image>();
    bg.color = uiHex(0x7EC8F2);
    // anchorMax ends the stretch at 0.3 of the height, so this strip covers the bottom 30 percent
    // of the backdrop.
    Image& stripe =
        UiKit::node(panel, "Ground",
                    {.anchor = Vec2(0.f), .size = kFull, .stretch = true, .anchorMax = {1.f, 0.3f}})
            .addComponent<Image>();
    stripe.color = uiHex(0x6CC24A);
    Image& header = UiKit::panel(panel, "Header",
                                 {.anchor = {0.5f, 1.f}, .position = {0.f, -110.f}, .size = {820.f, 150.f}},
                                 UiColors::kOrange, 70.f);
    header.gloss = true;
    UiKit::portrait(header.gameObject(),
                    {.anchor = {0.5f, 1.f}, .position = {70.f, -110.f}, .size = {720.f, 150.f}});
    UiKit::label(header.gameObject(), "Title", fill(), "SELECT MODE", 84.f).outline = true;
    Button& back = UiKit::iconButton(
        panel, "Back", {.anchor = {0.f, 1.f}, .position = {120.f, -110.f}, .size = Vec2(UiKit::kTouch)},
        "arrow_left", UiColors::kRed);
    bind(bind(back, modes, "BackFromModeSelection"), menu, "ButtonClick");

    // Side by side on a wide screen (the row shrunk to fit a 4:3 one), one above the
    // other upright.
    for (int i = 0; i < 3; ++i) {
        const ModeInfo& m = kModes[i];
        // The cards sit at x -600, 0 and 600; at 540 wide they leave gaps of 60.
        Button& card = UiKit::button(panel, m.name,
                                     {.position = {-600.f + 600.f * float(i), -60.f}, .size = {540.f, 640.f}},
                                     "", m.color);
        OrientationPlace& place = UiKit::portrait(
            card.gameObject(), {.position = {0.f, 450.f - 560.f * float(i)}, .size = {540.f, 640.f}}, 0.8f);
        // The width of the whole row, from the left edge of the first card to the right edge of
        // the last: 2 * 600 + 540 = 1740. It must follow any change to the spacing or the card
        // size.
        place.landscape.rowWidth = 1740.f;
        place.fitMargin = 40.f;
        bind(bind(card, modes, "ClickOnMode", OpArg::ofInt(i)), menu, "ButtonClick");
        GameObject& c = card.gameObject();
        Image& frame =
            UiKit::node(c, "Frame", {.position = {0.f, 125.f}, .size = {470.f, 290.f}}).addComponent<Image>();
        frame.color = Color(1.f);
        frame.cornerRadius = 20.f;
        // The frame and its picture lie on top of the card; letting pointer hits through them
        // keeps that area clickable.
        frame.raycastTarget = false;
        Image& pic = UiKit::node(frame.gameObject(), "Picture",
                                 {.anchor = Vec2(0.f), .size = Vec2(-16.f), .stretch = true})
                         .addComponent<Image>();
        pic.sprite = m.picture;
        pic.raycastTarget = false;
        // The button comes with a label child named Text, which is restyled here instead of adding
        // a second one. The lookup depends on that name staying in step with UiKit::button.
        Text& cap = *c.findChild("Text")->getComponent<Text>();
        cap.text = m.caption;
        cap.fontSize = 72.f;
        c.findChild("Text")->getComponent<RectTransform>()->anchoredPosition = {0.f, -80.f};
        Text& lv =
            UiKit::label(c, "Levels", {.position = {0.f, -170.f}, .size = {480.f, 60.f}}, m.levels, 40.f);
        lv.outline = true;
        lv.outlineColor = Color(0.f, 0.f, 0.f, 0.3f);
        if (i == 0) continue;
        // A locked mode's first child is its lock: a dark pill along the bottom of the
        // card (clear of the rest, so its place among the children does not matter).
        Image& lock = UiKit::panel(c, "Lock", {.position = {0.f, -255.f}, .size = {470.f, 84.f}},
                                   Color(0.1f, 0.1f, 0.16f, 0.85f), 42.f);
        lock.raycastTarget = false;
        lock.gameObject().setSiblingIndex(0);
        UiKit::icon(lock.gameObject(), "Icon",
                    {.anchor = {0.f, 0.5f}, .position = {52.f, 2.f}, .size = Vec2(56.f)}, "lock",
                    uiHex(0xFFD54F));
        Text& lt = UiKit::label(lock.gameObject(), "Text",
                                {.anchor = {0.f, 0.5f}, .position = {265.f, 0.f}, .size = {360.f, 60.f}},
                                m.lockText, 36.f, uiHex(0xFFD54F));
        lt.shadow = false;
        // Both later modes start locked whatever the player's progress, which is not looked at
        // here; opening a card is left to the holder of modeLock.
        card.interactable = false;
        card.disabledColor = Color(0.62f, 0.64f, 0.7f, 1.f);
        // The first mode is skipped, so the list runs one behind the mode number: modeLock[0] is
        // mode 1 and modeLock[1] is mode 2.
        modes.modeLock.push_back(&card);
    }
    panel.setActive(false);
    return panel;
}

// Returns the cell that the level grids are given as their prefab. It is made on the first call
// and found by name afterwards, so the three level panels share one template.
GameObject& buildCellTemplate(World& world) {
    if (GameObject* t = world.findTemplate("LevelCell")) return *t;
    GameObject& cell = world.createTemplate("LevelCell");
    cell.addComponent<RectTransform>().place(Vec2(0.5f), Vec2(0.f), Vec2(150.f));
    auto& click = cell.addComponent<LevelClickScript>();
    Image& face = UiKit::node(cell, "StatusIcon", fill()).addComponent<Image>();
    face.sprite = "level_locked";
    face.color = Color(1.f, 1.f, 1.f, 0.92f);
    Button& b = cell.addComponent<Button>();
    // The button sits on the root, which has no image of its own, so it has to be pointed at the
    // child that is its visible face.
    b.targetGraphic = &face;
    b.onClick.push_back({&click, "LevelClick"});
    Text& no = UiKit::label(cell, "LvlNo", {.position = {0.f, 14.f}, .size = {150.f, 90.f}}, "00", 64.f);
    no.outline = true;
    no.outlineColor = Color(0.f, 0.f, 0.f, 0.35f);
    no.outlineWidth = 4.f;
    GameObject& stars =
        UiKit::node(cell, "Stars", {.anchor = {0.5f, 0.f}, .position = {0.f, 30.f}, .size = {120.f, 36.f}});
    for (int s = 0; s < 3; ++s) {
        // The stars stand at x -38, 0 and 38, with the middle one lifted by 4 for a slight arch.
        Image& st =
            UiKit::icon(stars, "Star" + std::to_string(s),
                        {.position = {-38.f + 38.f * float(s), s == 1 ? 4.f : 0.f}, .size = Vec2(36.f)},
                        "star_outline", uiHex(0xFFD54F));
        st.shadow = true;
        st.shadowOffset = {0.f, -2.f};
        st.shadowBlur = 3.f;
    }
    return cell;
}

// Builds the level panel for one mode. The mode indexes kModes directly, so it must be 0, 1 or 2.
// LevelSelectionManager is given the cell template, the container and the progress label; no cells
// are created here.
GameObject& buildLevelPanel(World& world, GameObject& canvas, MenuManager& menu, int mode) {
    const ModeInfo& m = kModes[mode];
    GameObject& panel = UiKit::node(canvas, std::string("LevelSelection_") + m.name, fill());
    auto& grid = panel.addComponent<LevelSelectionManager>();
    Image& bg = UiKit::node(panel, "Backdrop", fill()).addComponent<Image>();
    bg.sprite = m.picture;
    Image& veil = UiKit::node(panel, "Veil", fill()).addComponent<Image>();
    veil.color = Color(0.02f, 0.05f, 0.12f, 0.35f);
    Image& header = UiKit::panel(panel, "Header",
                                 {.anchor = {0.5f, 1.f}, .position = {0.f, -100.f}, .size = {900.f, 150.f}},
                                 m.color, 70.f);
    header.gloss = true;
    Text& caption = UiKit::label(header.gameObject(), "Mode",
                                 {.anchor = {0.f, 0.5f}, .position = {230.f, 0.f}, .size = {400.f, 90.f}},
                                 m.caption, 58.f);
    caption.outline = true;
    Image& pill = UiKit::panel(header.gameObject(), "Progress",
                               {.anchor = {1.f, 0.5f}, .position = {-220.f, 0.f}, .size = {360.f, 100.f}},
                               Color(1.f, 1.f, 1.f, 0.95f), 50.f);
    pill.shadow = false;
    Text& head = UiKit::label(pill.gameObject(), "Text", fill(), "LEVEL 01", 52.f, UiColors::kInk);
    head.shadow = false;
    Button& back = UiKit::iconButton(
        panel, "Back", {.anchor = {0.f, 1.f}, .position = {120.f, -100.f}, .size = Vec2(UiKit::kTouch)},
        "arrow_left", UiColors::kRed);
    bind(bind(back, grid, "Back", OpArg::ofObject(panel)), menu, "ButtonClick");
    // Upright, the header goes below the back button's row.
    UiKit::portrait(header.gameObject(),
                    {.anchor = {0.5f, 1.f}, .position = {0.f, -265.f}, .size = {900.f, 150.f}});

    // The board fills the screen below the header; its grid takes ten columns where they
    // fit, eight on a 4:3 screen, five upright, with finger-sized cells throughout.
    Image& board = UiKit::panel(
        panel, "Board",
        {.anchor = Vec2(0.f), .position = {0.f, -80.f}, .size = {-80.f, -220.f}, .stretch = true},
        Color(1.f, 0.97f, 0.9f, 0.92f), 48.f);
    // A stretched size takes from both sides and the offset shifts what is left. Landscape: 220 /
    // 2 = 110, so 110 + 80 = 190 stay free at the top and 110 - 80 = 30 at the bottom. Upright:
    // 195 + 165 = 360 at the top, 20 below the header's lower edge at 265 + 75 = 340, and again 30
    // at the bottom.
    UiKit::portrait(
        board.gameObject(),
        {.anchor = Vec2(0.f), .position = {0.f, -165.f}, .size = {-80.f, -390.f}, .stretch = true});
    GridLayoutGroup& cells =
        UiKit::grid(board.gameObject(), "Cells", {.anchor = Vec2(0.f), .size = Vec2(-48.f), .stretch = true},
                    Vec2(UiKit::kTouch), {16.f, 16.f}, 10);
    cells.columnChoices = {10, 8, 5};
    cells.childAlignment = Alignment::MiddleCenter;

    // Per mode, not overall: three modes of 40 make the 120 levels named on the cards.
    grid.totalLvls = 40;
    grid.lvlPrefab = &buildCellTemplate(world);
    grid.lvlContent = &cells.gameObject();
    grid.totalLvlsUnlock = &head;
    // Four entries for two pictures: indexes 0 to 2 look alike and 3 is the failed one. The locked
    // picture is not among them; it comes from the cell template.
    grid.typeSprite = {"level_open", "level_open", "level_open", "level_failed"};
    panel.setActive(false);
    return panel;
}

GameObject& buildExitPanel(GameObject& canvas, MenuManager& menu) {
    GameObject& panel = UiKit::node(canvas, "ExitPanel", fill());
    // Made before the card so that it lies behind it.
    dimBackdrop(panel);
    Image& card = UiKit::panel(panel, "Card", {.size = {1000.f, 520.f}});
    GameObject& c = card.gameObject();
    titleBanner(c, "EXIT GAME?", UiColors::kRed);
    Text& q = UiKit::label(c, "Question", {.position = {0.f, 60.f}, .size = {900.f, 120.f}},
                           "Leave now? Your progress is saved.", 46.f, UiColors::kInk);
    q.shadow = false;
    Button& yes = UiKit::button(c, "Yes", {.position = {-210.f, -130.f}, .size = {340.f, UiKit::kTouch}},
                                "YES", UiColors::kRed);
    // ButtonClick is listed before ExitYes, the reverse of the other chains here, where it comes
    // last.
    bind(bind(yes, menu, "ButtonClick"), menu, "ExitYes");
    Button& no = UiKit::button(c, "No", {.position = {210.f, -130.f}, .size = {340.f, UiKit::kTouch}}, "NO");
    bind(bind(no, menu, "ExitNo"), menu, "ButtonClick");
    panel.setActive(false);
    return panel;
}

// An overlay of picture, dim layer, pill and texts, made in that order from back to front. The
// texts are children of the panel, not of the pill, so their heights are chosen to fall inside it:
// the pill reaches from 190 - 115 = 75 to 305, the caption from 175 to 295, the tip from 95 to
// 165.
GameObject& buildLoading(GameObject& canvas) {
    GameObject& panel = UiKit::node(canvas, "Loading", fill());
    fullScreenPicture(panel, "Street", "title_bus");
    dimBackdrop(panel, 0.55f);
    Image& pill = UiKit::panel(panel, "Pill",
                               {.anchor = {0.5f, 0.f}, .position = {0.f, 190.f}, .size = {1300.f, 230.f}},
                               Color(0.05f, 0.07f, 0.12f, 0.75f), 60.f);
    pill.borderColor = Color(1.f, 1.f, 1.f, 0.35f);
    Text& label = UiKit::label(panel, "Caption",
                               {.anchor = {0.5f, 0.f}, .position = {0.f, 235.f}, .size = {900.f, 120.f}},
                               "LOADING", 96.f);
    label.outline = true;
    label.outlineWidth = 5.f;
    panel.addComponent<LoadingDots>().label = &label;
    Text& tip =
        UiKit::label(panel, "Tip", {.anchor = {0.5f, 0.f}, .position = {0.f, 130.f}, .size = {1250.f, 70.f}},
                     "Tip: a bus is heavy, brake early before the bay.", 42.f);
    tip.bold = false;
    panel.setActive(false);
    return panel;
}

// Makes one transition: a white, mostly transparent band handed to PanelSweep along with the
// direction and the duration. It is returned inactive and has to be switched on to show.
GameObject& buildSweep(GameObject& canvas, const char* name, bool horizontal, float seconds) {
    GameObject& fx = UiKit::node(canvas, name, fill());
    auto& sweep = fx.addComponent<PanelSweep>();
    sweep.horizontal = horizontal;
    sweep.seconds = seconds;
    Image& band = UiKit::node(fx, "Band", fill()).addComponent<Image>();
    band.color = Color(1.f, 1.f, 1.f, 0.35f);
    // The band covers the screen, so it must not take clicks meant for the panels under it.
    band.raycastTarget = false;
    sweep.band = band.gameObject().getComponent<RectTransform>();
    fx.setActive(false);
    return fx;
}

}  // namespace

void buildMainMenuScene(World& world) {
    World::BuildScope scope(world);
    frontend::registerFrontendArt();
    GameObject& display = buildDisplay(world);

    // The menu's components live on an object outside the canvas, so hiding a panel does not
    // switch them off.
    GameObject& managerObj = world.createObject("MenuManager");
    auto& menu = managerObj.addComponent<MenuManager>();
    auto& script = managerObj.addComponent<MainMenuScript>();
    script.player = &display;
    auto& fx = managerObj.addComponent<ClickEffect>();
    GameObject& input = world.createObject("MenuInput");
    input.addComponent<MenuKeys>();
    input.addComponent<UiNavigator>();

    GameObject& canvas = world.createObject("MenuCanvas");
    canvas.addComponent<Canvas>().matchShortSide = true;
    // Built first so the main panel's settings button can name it; drawn over the rest.
    GameObject& settings = buildSettingsPanel(world, canvas);
    GameObject& main = buildMainPanel(canvas, menu, script, fx, settings);
    GameObject& modes = buildModePanel(canvas, menu, display);
    GameObject* grids[3];
    for (int i = 0; i < 3; ++i) grids[i] = &buildLevelPanel(world, canvas, menu, i);
    // Moves settings above the panels built so far. The exit panel, the loading overlay and the
    // sweeps are made afterwards and so still come above it.
    settings.setAsLastSibling();
    GameObject& exit = buildExitPanel(canvas, menu);
    GameObject& loading = buildLoading(canvas);
    fx.LeftRightPanel = &buildSweep(canvas, "LeftRightSweep", true, 0.4f);
    // Takes ClickEffect's own close delay as its length, so the two stay equal when that constant
    // changes.
    fx.UpDownPanel = &buildSweep(canvas, "UpDownSweep", false, ClickEffect::kCloseDelay);
    fx.CanvasPanel = &main;
    // The close button is made inside buildSettingsPanel, which is not given fx, so its ClosePanel
    // call is appended here, after anything already in the list. If the path or the button is
    // missing, nothing is bound.
    if (Button* close = settings.findPath("Card/Close")
                            ? settings.findPath("Card/Close")->getComponent<Button>()
                            : nullptr)
        close->onClick.push_back({&fx, "ClosePanel", OpArg::ofObject(settings)});

    menu.mainMenupanel = &main;
    menu.modeSelectionPanel = &modes;
    menu.settingPanel = &settings;
    menu.ExitPannel = &exit;
    menu.loading = &loading;
    menu.levelSelectionpanel = grids[0];
    // Added in mode order, so modeSelected[i] is the grid of kModes[i].
    for (GameObject* g : grids) menu.modeSelected.push_back(g);
}

}  // namespace scenes
