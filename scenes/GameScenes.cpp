#include "scenes/GameScenes.h"

#include "core/World.h"
#include "scenes/StartScene.h"

#include "scenes/AdObjects.h"
#include "scenes/LevelScene.h"
#include "scenes/Sandbox.h"

namespace scenes {

void registerGameScenes(bp::World& world) {
    world.registerScene(kStart, buildStartScene);
    world.registerScene(kSandbox, [](bp::World& w) { bp::buildSandbox(w); });
    world.registerScene(kLevel,
                        [](bp::World& w) { buildLevelScene(w, levelSceneNumber(), levelDirectory()); });
    world.registerScene(kAdTestMenu, buildAdTestMenu);
}

std::string sceneAfterStart(const bp::World& world) {
    if (world.hasScene("MyAds")) return "MyAds";
    return kSandbox;
}

}  // namespace scenes
