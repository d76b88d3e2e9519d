/*
 * Fills a World's scene table with a builder for each name, then picks the start scene's successor
 * by looking in that same table. Registration has to come first, or the ads scene is not found.
 */
#include "scenes/GameScenes.h"

#include "core/World.h"
#include "scenes/AdObjects.h"
#include "scenes/GamePlayScene.h"
#include "scenes/LevelScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/MyAdsScene.h"
#include "scenes/Sandbox.h"
#include "scenes/StartScene.h"

namespace scenes {

void registerGameScenes(bp::World& world) {
    world.registerScene(kStart, buildStartScene);
    world.registerScene(kMyAds, buildMyAdsScene);
    world.registerScene(kMainMenu, buildMainMenuScene);
    world.registerScene(kSandbox, [](bp::World& w) { bp::buildSandbox(w); });
    registerGamePlayScene(world, levelDirectory());
    world.registerScene(kAdTestMenu, buildAdTestMenu);
}

std::string sceneAfterStart(const bp::World& world) {
    // Once registerGameScenes has run on this world, the first branch is taken.
    if (world.hasScene(kMyAds)) return kMyAds;
    return kSandbox;
}

}  // namespace scenes
