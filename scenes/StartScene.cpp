/*
 * Builds what the first scene needs: the progress holders, the services, a camera, the splash
 * canvas, the report form and the package manager object. buildStartScene does it all inside one
 * BuildScope and calls the two helpers on the way. The splash comes last, because it is handed the
 * report's root and the manager object, both of which are built inactive. buildServicesObject
 * opens a scope of its own, so it can run nested here or alone.
 */
#include "scenes/StartScene.h"

#include "core/GameObject.h"
#include "core/World.h"
#include "game/art/FrontendArt.h"
#include "game/frontend/MenuEffects.h"
#include "game/state/GameStats.h"
#include "game/state/SaveValues.h"
#include "pkg/report/UserReport.h"
#include "pkg/services/CrashlyticsInit.h"
#include "pkg/services/LogsManager.h"
#include "pkg/services/NotificationManager.h"
#include "pkg/splash/Splash.h"
#include "render/Camera.h"
#include "scenes/FrontendKit.h"
#include "ui/Canvas.h"
#include "ui/UiKit.h"

namespace scenes {

using namespace bp;

namespace {

// The report facility: hidden until the package splash switches it on, then kept for
// the whole run; its form opens with F8 or from the settings panel.
GameObject& buildUserReport(World& world) {
    GameObject& root = world.createObject("UserReporting");
    auto& reportCanvas = root.addComponent<Canvas>();
    reportCanvas.sortOrder = 40;
    reportCanvas.matchShortSide = true;
    auto& report = root.addComponent<TarvoPkg::UserReport>();

    GameObject& form = UiKit::node(root, "Form", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true});
    dimBackdrop(form);
    Image& card = UiKit::panel(form, "Card", {.size = {1100.f, 620.f}});
    GameObject& c = card.gameObject();
    titleBanner(c, "REPORT A PROBLEM", UiColors::kBlue);
    Text& hint =
        UiKit::label(c, "Hint", {.position = {0.f, 170.f}, .size = {980.f, 60.f}},
                     "Tell us what happened. The game's recent log is saved with it.", 32.f, UiColors::kInk);
    hint.bold = false;
    hint.shadow = false;
    Image& box =
        UiKit::node(c, "Box", {.position = {0.f, 10.f}, .size = {960.f, 220.f}}).addComponent<Image>();
    box.color = Color(1.f);
    box.cornerRadius = 24.f;
    box.borderWidth = 4.f;
    box.borderColor = UiColors::kTrack;
    // Under stretch the size is added to the parent's: the 960 by 220 box less 48 and 32 leaves a
    // field of 912 by 188, so the text stays off the rounded border.
    Text& field =
        UiKit::label(box.gameObject(), "Field",
                     {.anchor = {0.f, 0.f}, .position = {0.f, 0.f}, .size = {-48.f, -32.f}, .stretch = true},
                     "", 34.f, UiColors::kInk, Alignment::UpperLeft);
    field.bold = false;
    field.shadow = false;
    field.wrap = true;
    Button& send = UiKit::button(c, "Send", {.position = {200.f, -200.f}, .size = {340.f, 120.f}}, "SEND");
    send.onClick.push_back({&report, "Send"});
    Button& cancel = UiKit::button(c, "Cancel", {.position = {-200.f, -200.f}, .size = {340.f, 120.f}},
                                   "CANCEL", UiColors::kRed);
    cancel.onClick.push_back({&report, "Cancel"});
    // The form has its own switch, apart from the root's: once the root is switched on, the form
    // still stays hidden until it is opened.
    form.setActive(false);

    // Hangs from the root and not from the form, so a message can still show while the form is
    // closed.
    Text& status = UiKit::label(
        root, "Status", {.anchor = {0.5f, 0.f}, .position = {0.f, 80.f}, .size = {1200.f, 60.f}}, "", 36.f);
    status.outline = true;
    // The component finds its parts through these pointers alone; a part rebuilt or replaced above
    // must be assigned here again.
    report.form = &form;
    report.field = &field;
    report.status = &status;
    root.setActive(false);
    return root;
}

}  // namespace

void buildServicesObject(bp::World& world) {
    bp::World::BuildScope scope(world);
    auto& services = world.createObject("Services");
    services.addComponent<TarvoPkg::LogsManager>();
    services.addComponent<CrashlyticsInit>();
    services.addComponent<NotificationManager>();
}

void buildStartScene(World& world) {
    World::BuildScope scope(world);
    // Runs before the logo below names its sprite by string.
    frontend::registerStudioArt();

    // The long-lived holders of the player's progress, alive before any scene asks.
    GameObject& state = world.createObject("GameState");
    state.addComponent<SaveValues>();
    state.addComponent<GameStats>();

    // The services' bootstrap, the log switch and the reminder, from the first frame.
    buildServicesObject(world);

    GameObject& camObj = world.createObject("Main Camera");
    Camera& cam = camObj.addComponent<Camera>();
    cam.clear = CameraClear::SolidColor;
    // The same colour as the Background image on the canvas; change both together or the backdrop
    // is no longer uniform.
    cam.background = uiHex(0xFFF6E5);

    GameObject& canvas = world.createObject("SplashCanvas");
    canvas.addComponent<Canvas>().matchShortSide = true;
    Image& bg = UiKit::node(canvas, "Background", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true})
                    .addComponent<Image>();
    bg.color = uiHex(0xFFF6E5);
    Image& logo =
        UiKit::node(canvas, "Logo", {.position = {0.f, 90.f}, .size = Vec2(440.f)}).addComponent<Image>();
    logo.sprite = "studio_logo";
    logo.preserveAspect = true;
    Text& name = UiKit::label(canvas, "Studio", {.position = {0.f, -200.f}, .size = {1200.f, 100.f}},
                              "LANTERN BAY GAMES", 76.f, UiColors::kInk);
    name.shadow = false;
    Text& sub = UiKit::label(canvas, "Presents", {.position = {0.f, -275.f}, .size = {1200.f, 60.f}},
                             "presents", 38.f, uiHex(0xB07A4A));
    sub.shadow = false;
    sub.bold = false;
    // Sits on the canvas, which stays active, since the labels it is to reveal are switched off.
    auto& reveal = canvas.addComponent<RevealAfterFrames>();
    for (Text* t : {&name, &sub}) {
        // Switching off and listing go together: a label switched off but missing from the targets
        // has nothing here to bring it back.
        t->gameObject().setActive(false);
        reveal.targets.push_back(&t->gameObject());
    }

    GameObject& report = buildUserReport(world);
    GameObject& pkg = world.createObject("PkgManager");
    pkg.setActive(false);

    auto& splash = world.createObject("TarvoSplash").addComponent<TarvoPkg::Splash>();
    // The splash gets the report's root, not its form, so switching this object on leaves the form
    // closed.
    splash.userReportingPanel = &report;
    splash.pkgManagerObj = &pkg;
}

}  // namespace scenes
