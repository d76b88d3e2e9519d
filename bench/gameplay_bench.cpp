// The cost of getting into a level, on the largest level, with the null renderer and the
// systems the headless game runs (physics, input, UI): the bare level load (the file
// read and built into the scene with its colliders, the baseline), a "GamePlay" load
// that builds the level's template (a level played for the first time), one that copies
// the kept template (the next load of the same level), and a restart from RestartClick
// to the restarted level's first frame.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "core/Log.h"
#include "core/World.h"
#include "game/levels/LevelBuilder.h"
#include "game/levels/LevelManager.h"
#include "input/InputSystem.h"
#include "physics/PhysicsWorld.h"
#include "prefs/MemoryPrefStore.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"
#include "scenes/GamePlayScene.h"
#include "ui/UiSystem.h"

namespace {

int largestLevel() {
    int best = 0;
    std::streamoff bestSize = -1;
    for (int n = 0; n < levels::kLevelCount; ++n) {
        std::ifstream in(levels::LevelBuilder::pathFor(BP_LEVEL_DIR, n), std::ios::binary | std::ios::ate);
        if (in && in.tellg() > bestSize) {
            bestSize = in.tellg();
            best = n;
        }
    }
    return best;
}
const int kLevel = largestLevel();

struct Game {
    bp::MemoryPrefStore prefs;
    bp::World world;
    std::unique_ptr<bp::RenderSystem> renderer = bp::createNullRenderer({1280, 720});
    bp::PhysicsWorld physics{world};
    bp::InputSystem input{world};
    bp::UiSystem ui{world};
    levels::LevelTemplates templates = scenes::makeLevelTemplates(BP_LEVEL_DIR);

    Game() {
        bp::Log::get().setEcho(false);
        world.provide<bp::PrefStore>(&prefs);
        renderer->install(world);
        ui.setScreenSize(renderer->drawableSize());
        world.registerScene("Empty", [](bp::World&) {});
        world.registerScene(scenes::kGamePlay, [this](bp::World& w) {
            scenes::buildGamePlayScene(w, templates, {.synthesizeSounds = false});
        });
        prefs.setInt("currentLevel", kLevel);
        world.loadSceneNow("Empty");
        world.frame(1.f / 60);
    }
    ~Game() { renderer->uninstall(world); }
};

void BM_BareLevelLoad(benchmark::State& state) {
    Game g;
    const std::string path = levels::LevelBuilder::pathFor(BP_LEVEL_DIR, kLevel);
    for (auto _ : state) {
        auto r = levels::LevelBuilder::load(g.world, path);
        benchmark::DoNotOptimize(r.level);
        state.PauseTiming();
        g.world.loadSceneNow("Empty");
        state.ResumeTiming();
    }
    state.counters["level"] = kLevel;
}
BENCHMARK(BM_BareLevelLoad)->Unit(benchmark::kMillisecond);

// Arg 1: the template is kept from the previous load (a restart or a replay); 0: it is
// built from the file first (a level's first load).
void BM_GamePlayLoad(benchmark::State& state) {
    Game g;
    const bool kept = state.range(0) != 0;
    for (auto _ : state) {
        if (!kept) {
            state.PauseTiming();
            g.templates.clear(g.world);
            g.world.frame(1.f / 60);
            state.ResumeTiming();
        }
        g.world.loadSceneNow(scenes::kGamePlay);
        benchmark::DoNotOptimize(bp::LevelManager::instance.get());
        state.PauseTiming();
        g.world.loadSceneNow("Empty");
        state.ResumeTiming();
    }
    state.counters["level"] = kLevel;
}
BENCHMARK(BM_GamePlayLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// RestartClick, then frames until the restarted level's first frame has run: what the
// player waits between pressing restart and seeing the level again.
void BM_Restart(benchmark::State& state) {
    Game g;
    g.world.loadSceneNow(scenes::kGamePlay);
    for (int i = 0; i < 3; ++i) g.world.frame(1.f / 60);
    int frames = 0;
    for (auto _ : state) {
        bp::LevelManager* old = bp::LevelManager::instance.get();
        old->RestartClick();
        frames = 0;
        do {
            g.world.frame(1.f / 60);
            ++frames;
        } while (bp::LevelManager::instance.get() == old || !bp::LevelManager::instance->levelLoaded());
        g.world.frame(1.f / 60);  // the new level's first frame
        ++frames;
    }
    state.counters["frames"] = frames;
    state.counters["level"] = kLevel;
}
BENCHMARK(BM_Restart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
