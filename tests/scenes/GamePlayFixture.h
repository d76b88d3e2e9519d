// The "GamePlay" scene on a World with an in-memory store, physics, input, UI and the
// null renderer (or a window's renderer), as the game sets them up, with the scenes the
// level reaches registered ("GamePlay" over the committed levels, the menu stand-in).
// The run's static flags start as at process start.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "core/Log.h"
#include "game/levels/LevelManager.h"
#include "game/state/SaveValues.h"
#include "game/state/Splash.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/SteeringControl.h"
#include "game/vehicle/VehicelController.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "physics/PhysicsWorld.h"
#include "prefs/MemoryPrefStore.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"
#include "scenes/GamePlayScene.h"
#include "scenes/GameScenes.h"
#include "ui/UiSystem.h"

namespace bp::test {

inline void resetRunStatics() {
    Splash::isoneTime = false;
    Splash::isBackFromGameplay = false;
    SaveValues::isBackFromGameplay = false;
    SaveValues::isClassicMode = SaveValues::isModernMode = SaveValues::isChallengeMode = false;
    LevelManager::isreveseCheck = false;
    SteeringControl::wheelAngle = 0.f;
    SteeringControl::wheelBeingHeld = false;
}

struct GamePlayWorld {
    MemoryPrefStore prefs;
    TestWorld w;
    std::unique_ptr<RenderSystem> renderer;
    PhysicsWorld physics{w.world};
    InputSystem input{w.world};
    ScriptedInput script;
    UiSystem ui{w.world};

    // `gl` is a renderer already made for a window; null: the null renderer.
    explicit GamePlayWorld(std::unique_ptr<RenderSystem> gl = nullptr,
                           const std::string& levelDir = BP_LEVEL_DIR)
        : renderer(std::move(gl)) {
        resetRunStatics();
        if (!renderer) renderer = createNullRenderer({1280, 720});
        renderer->install(w.world);
        w->provide<PrefStore>(&prefs);
        input.addBackend(&script);
        ui.setScreenSize(renderer->drawableSize());
        scenes::registerGamePlayScene(w.world, levelDir, {.synthesizeSounds = false});
        w->registerScene(scenes::kMainMenu, [](World& world) { world.createObject("MenuStandIn"); });
        Log::get().clearRecent();
    }
    ~GamePlayWorld() { renderer->uninstall(w.world); }

    // Loads "GamePlay" on `level` and runs the first frames.
    LevelManager* play(int level, int frames = 2) {
        prefs.setInt("currentLevel", level);
        w->loadSceneNow(scenes::kGamePlay);
        w.frames(frames);
        return LevelManager::instance.get();
    }
    LevelManager* lm() const { return LevelManager::instance.get(); }
    CarsController* cars() const { return CarsController::instance.get(); }
    VehicelController* bus() const { return VehicelController::Instance.get(); }
    int current() const { return prefs.getInt("currentLevel", 0); }
    const std::string& scene() const { return w.world.activeSceneName(); }
    SaveValues& save() const { return *SaveValues::instance(); }

    // Log lines at warning or error level written since the fixture was made.
    static std::vector<std::string> problems() {
        std::vector<std::string> out;
        for (const std::string& line : Log::get().peekRecent())
            if (line.starts_with("error: ") || line.starts_with("warning: ")) out.push_back(line);
        return out;
    }
};

}  // namespace bp::test
