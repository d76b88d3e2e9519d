// The "GamePlay" scene on a host with an in-memory store, physics, input, UI and the
// null renderer (or GL in a hidden window), as the game sets them up, with the scenes the
// level reaches registered ("GamePlay" over the committed levels, the menu stand-in).
// The run's static flags start as at process start.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestHost.h"
#include "TestWorld.h"
#include "core/Log.h"
#include "core/RunState.h"
#include "game/levels/LevelManager.h"
#include "game/state/SaveValues.h"
#include "game/state/Splash.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/SteeringControl.h"
#include "game/vehicle/VehicelController.h"
#include "input/ScriptedInput.h"
#include "render/RenderSystem.h"
#include "scenes/GamePlayScene.h"
#include "scenes/GameScenes.h"
#include "ui/UiSystem.h"

namespace bp::test {

inline void resetRunStatics() {
    bp::resetRunState();
}

// The size of the hidden window a picture test draws in with the GL renderer.
struct GlWindow {
    int width = 1280, height = 720;
    bool ui = false;  // paint the interface too
};

struct GamePlayWorld {
    TestHost w;
    PrefStore& prefs;
    RenderSystem* renderer;  // null when a GL window was asked for and cannot be had
    ScriptedInput& script;
    UiSystem& ui;

    // `gl`: draw with the GL renderer in a hidden window of that size; none: the null
    // renderer.
    explicit GamePlayWorld(std::optional<GlWindow> gl = std::nullopt,
                           const std::string& levelDir = BP_LEVEL_DIR)
        : w({.video = gl ? host::Video::HiddenWindow : host::Video::Headless,
             .audio = host::Audio::None,
             .uiPainter = gl && gl->ui,
             .width = gl ? gl->width : 1280,
             .height = gl ? gl->height : 720,
             .vsync = false}),
          prefs(*w.host.prefs()),
          renderer(w.host.renderer()),
          script(w.host.scripted()),
          ui(*w.host.ui()) {
        resetRunStatics();
        scenes::registerGamePlayScene(w.world, levelDir, {.synthesizeSounds = false});
        w->registerScene(scenes::kMainMenu, [](World& world) { world.createObject("MenuStandIn"); });
        Log::get().clearRecent();
    }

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
