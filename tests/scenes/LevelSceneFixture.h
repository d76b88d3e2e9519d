// A level scene on a host with physics, input, UI and a renderer (the null one, or GL
// in a hidden window), as the game sets them up; for the level-scene tests.
#pragma once

#include <string>
#include <vector>

#include "TestHost.h"
#include "core/Log.h"
#include "scenes/LevelScene.h"

namespace bp::test {

struct LevelSceneWorld {
    TestHost w;
    RenderSystem* renderer;
    ScriptedInput& script;
    UiSystem& ui;
    GameObject* level = nullptr;

    // `gl`: the GL renderer in a hidden window (renderer is null when there is none).
    explicit LevelSceneWorld(bool gl = false)
        : w({.video = gl ? host::Video::HiddenWindow : host::Video::Headless,
             .audio = host::Audio::None,
             .uiPainter = false,
             .vsync = false}),
          renderer(w.host.renderer()),
          script(w.host.scripted()),
          ui(*w.host.ui()) {
        Log::get().clearRecent();
    }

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
