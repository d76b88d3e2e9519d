#include "scenes/GameScenes.h"

#include "core/World.h"
#include "game/state/GameStats.h"
#include "scenes/LevelScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/MyAdsScene.h"
#include "scenes/PlayKeys.h"
#include "scenes/Sandbox.h"
#include "scenes/StartScene.h"

namespace scenes {

void registerGameScenes(bp::World& world) {
    world.registerScene(kStart, buildStartScene);
    world.registerScene(kMyAds, buildMyAdsScene);
    world.registerScene(kMainMenu, buildMainMenuScene);
    world.registerScene(kSandbox, [](bp::World& w) { bp::buildSandbox(w); });
    world.registerScene(kLevel,
                        [](bp::World& w) { buildLevelScene(w, levelSceneNumber(), levelDirectory()); });
    // The level the grid chose, until the full gameplay scene takes this name.
    world.registerScene(kGamePlay, [](bp::World& w) {
        GameStats* stats = GameStats::Instance.get();
        int level = stats ? stats->CurrentLevel() : levelSceneNumber();
        if (level < 0 || level > 119) level = 0;
        buildLevelScene(w, level, levelDirectory());
        addPlayKeys(w);
    });
}

std::string sceneAfterStart(const bp::World& world) {
    if (world.hasScene(kMyAds)) return kMyAds;
    return kSandbox;
}

}  // namespace scenes
