#include "scenes/GameScenes.h"

#include "core/World.h"
#include "scenes/StartScene.h"

#if __has_include("scenes/Sandbox.h")
#include "scenes/Sandbox.h"
#define BP_HAVE_SANDBOX 1
#endif

namespace scenes {

void registerGameScenes(bp::World& world) {
    world.registerScene(kStart, buildStartScene);
#ifdef BP_HAVE_SANDBOX
    world.registerScene(kSandbox, buildSandbox);
#endif
}

std::string sceneAfterStart(const bp::World& world) {
    if (world.hasScene("MyAds")) return "MyAds";
    return kSandbox;
}

}  // namespace scenes
