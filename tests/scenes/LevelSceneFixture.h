// A level scene on a World with physics, input, UI and a renderer (the null one unless
// a window is given), as the game sets them up; for the level-scene tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "core/Log.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "physics/PhysicsWorld.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"
#include "scenes/LevelScene.h"
#include "ui/UiSystem.h"

namespace bp::test {

struct LevelSceneWorld {
    TestWorld w;
    std::unique_ptr<RenderSystem> renderer;
    PhysicsWorld physics{w.world};
    InputSystem input{w.world};
    ScriptedInput script;
    UiSystem ui{w.world};
    GameObject* level = nullptr;

    // `gl` is a renderer already made for a window; null: the null renderer.
    explicit LevelSceneWorld(std::unique_ptr<RenderSystem> gl = nullptr) : renderer(std::move(gl)) {
        if (!renderer) renderer = createNullRenderer({1280, 720});
        renderer->install(w.world);
        input.addBackend(&script);
        ui.setScreenSize(renderer->drawableSize());
        Log::get().clearRecent();
    }
    ~LevelSceneWorld() { renderer->uninstall(w.world); }

    GameObject* build(int levelNumber, const std::string& dir = BP_LEVEL_DIR) {
        level = scenes::buildLevelScene(w.world, levelNumber, dir, {.engineSound = false});
        return level;
    }

    // Log lines at warning or error level written since the fixture was made.
    static std::vector<std::string> problems() {
        std::vector<std::string> out;
        for (const std::string& line : Log::get().peekRecent())
            if (line.starts_with("error: ") || line.starts_with("warning: ")) out.push_back(line);
        return out;
    }
};

}  // namespace bp::test
