// The front end's costs on the null renderer: painting the splash badge, building the
// start scene and the main menu, and opening a level grid (40 cells from the template),
// each against one engine frame of an empty world measured in the same run. The menu
// and the grid must each fit in one 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "core/Log.h"
#include "core/World.h"
#include "device/AppExit.h"
#include "game/art/FrontendArt.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/ModeSelection.h"
#include "game/state/GameStats.h"
#include "game/state/SaveValues.h"
#include "game/state/Splash.h"
#include "input/InputSystem.h"
#include "physics/PhysicsWorld.h"
#include "prefs/MemoryPrefStore.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"
#include "scenes/GameScenes.h"
#include "ui/UiSystem.h"

namespace {

struct MenuWorld {
    bp::MemoryPrefStore prefs;
    bp::World world;
    std::unique_ptr<bp::RenderSystem> renderer = bp::createNullRenderer({1280, 720});
    bp::PhysicsWorld physics{world};
    bp::InputSystem input{world};
    bp::UiSystem ui{world};
    bp::AppExit app;
    MenuWorld() {
        bp::Log::get().setEcho(false);
        world.provide<bp::PrefStore>(&prefs);
        world.provide<bp::AppExit>(&app);
        renderer->install(world);
        ui.setScreenSize(renderer->drawableSize());
        scenes::registerGameScenes(world);
        Splash::isoneTime = false;
        bp::World::BuildScope scope(world);
        auto& o = world.createObject("GameState");
        o.addComponent<SaveValues>();
        o.addComponent<GameStats>();
    }
    ~MenuWorld() { renderer->uninstall(world); }
};

void BM_EmptyFrame(benchmark::State& state) {
    bp::World world;
    for (auto _ : state) world.frame(1.f / 60.f);
}
BENCHMARK(BM_EmptyFrame);

void BM_PaintStudioBadge(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(frontend::paintPicture("studio_logo", 360, 360));
}
BENCHMARK(BM_PaintStudioBadge)->Unit(benchmark::kMillisecond);

// Scene build plus its first frame, as a load does.
void BM_BuildScene(benchmark::State& state, const char* scene) {
    MenuWorld w;
    frontend::registerFrontendArt();  // painted once a run; not part of a menu entry
    w.world.frame(1.f / 60.f);
    for (auto _ : state) {
        w.world.loadSceneNow(scene);
        w.world.frame(1.f / 60.f);
    }
}
BENCHMARK_CAPTURE(BM_BuildScene, Start, "Start")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildScene, MainMenu, "MainMenu")->Unit(benchmark::kMillisecond);

// The frame in which a mode is chosen and its grid builds its 40 cells.
void BM_OpenLevelGrid(benchmark::State& state) {
    MenuWorld w;
    frontend::registerFrontendArt();
    for (auto _ : state) {
        state.PauseTiming();
        w.world.loadSceneNow("MainMenu");
        w.world.frame(1.f / 60.f);
        MenuManager* menu = MenuManager::instance.get();
        menu->modeSelectionPanel->setActive(true);
        w.world.frame(1.f / 60.f);
        state.ResumeTiming();
        menu->modeSelectionPanel->getComponent<ModeSelection>()->ClickOnMode(0);
        w.world.frame(1.f / 60.f);
    }
}
BENCHMARK(BM_OpenLevelGrid)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
