#include "scenes/GameScenes.h"

#include "core/World.h"
#include "scenes/AdObjects.h"
#include "scenes/GamePlayScene.h"
#include "scenes/LevelScene.h"
#include "scenes/Sandbox.h"
#include "scenes/StartScene.h"
#include "ui/Canvas.h"
#include "ui/UiKit.h"

namespace scenes {

namespace {

// Until the game's own main menu is registered, a plain screen that takes the player
// back into the level to be played next, so every way out of "GamePlay" lands somewhere.
class MenuFallback : public bp::Component {
    BP_COMPONENT(MenuFallback)
    BP_OPS(MenuFallback, BP_OP(MenuFallback, Play))
  public:
    void Play() { world().loadScene(kGamePlay); }
};

void buildMenuFallback(bp::World& world) {
    bp::World::BuildScope scope(world);
    bp::GameObject& canvas = world.createObject("MenuCanvas");
    canvas.addComponent<bp::Canvas>();
    auto& menu = canvas.addComponent<MenuFallback>();
    bp::UiKit::label(canvas, "Title", {.position = {0.f, 160.f}, .size = {1400.f, 160.f}}, "BUS PARKING",
                     120.f, bp::UiColors::kOrange);
    bp::Button& play =
        bp::UiKit::button(canvas, "Play", {.position = {0.f, -80.f}, .size = {480.f, 160.f}}, "PLAY");
    play.onClick.push_back({&menu, "Play"});
}

}  // namespace

void registerGameScenes(bp::World& world) {
    world.registerScene(kStart, buildStartScene);
    world.registerScene(kSandbox, [](bp::World& w) { bp::buildSandbox(w); });
    registerGamePlayScene(world, levelDirectory());
    if (!world.hasScene(kMainMenu)) world.registerScene(kMainMenu, buildMenuFallback);
    world.registerScene(kAdTestMenu, buildAdTestMenu);
}

std::string sceneAfterStart(const bp::World& world) {
    if (world.hasScene("MyAds")) return "MyAds";
    return kSandbox;
}

}  // namespace scenes
