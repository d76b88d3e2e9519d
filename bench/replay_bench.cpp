// What recording an attempt costs the physics step, and how fast a replay runs without a
// window. On level 1's "GamePlay" scene with the null renderer and the headless systems:
//   BM_FixedStep     one physics step of the bus driven by the autopilot (the pilot, the
//                    driving model and the physics world's step) with nothing tapping
//                    its controls: the baseline
//   BM_RecordStep    what recording adds to a step: the tap's look-up and the recorder's
//                    work (controls kept, a pose hash every 50th step), read as a
//                    fraction of BM_FixedStep
//   BM_HeadlessReplay the autopilot's parked attempt replayed at the headless replay's frame delta,
//                    unpaced: the counter "speed" is game seconds per real second
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "core/Log.h"
#include "core/World.h"
#include "game/levels/LevelManager.h"
#include "game/levels/RoutePilot.h"
#include "game/replay/AttemptRecorder.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/ReplaySession.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/VehicelController.h"
#include "input/InputSystem.h"
#include "physics/PhysicsWorld.h"
#include "prefs/MemoryPrefStore.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"
#include "scenes/GamePlayScene.h"
#include "ui/UiSystem.h"

namespace {

constexpr int kLevel = 1;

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
        world.registerScene(scenes::kGamePlay, [this](bp::World& w) {
            scenes::buildGamePlayScene(w, templates, {.synthesizeSounds = false});
        });
        // Past the tutorial, so nothing holds the bus.
        for (const char* k : {"Tutorial", "FirstAction", "SecondAction", "SpeedActionDone", "PressBreak"})
            prefs.setInt(k, 1);
        prefs.setInt("currentLevel", kLevel);
    }
    ~Game() { renderer->uninstall(world); }

    // A fresh load of the level with the autopilot at the wheel, as levelcheck drives it.
    bp::VehicelController& load() {
        world.loadSceneNow(scenes::kGamePlay);
        for (int i = 0; i < 3; ++i) world.frame(1.f / 60);
        bp::LevelManager& lm = *bp::LevelManager::instance.get();
        auto& bus = *lm.Player->getComponent<bp::VehicelController>();
        {
            bp::World::BuildScope scope(world);
            pilot = &bus.gameObject().addComponent<levels::RoutePilot>();
        }
        pilot->drive(*lm.levelData());
        return bus;
    }
    levels::RoutePilot* pilot = nullptr;
};

// Every 1000 steps (20 s) the level starts again, so the bus drives the same stretch throughout.
void BM_FixedStep(benchmark::State& state) {
    Game g;
    bp::VehicelController* bus = &g.load();
    int step = 0;
    for (auto _ : state) {
        if (step == 1000) {
            state.PauseTiming();
            bus = &g.load();
            step = 0;
            state.ResumeTiming();
        }
        if (auto* rec = replay::AttemptRecorder::instance.get()) bp::ControlTap::release(*rec);
        ++step;
        g.pilot->FixedUpdate();
        bus->FixedUpdate();
        g.physics.fixedStep(g.world, g.world.time().fixedDeltaTime);
    }
}
BENCHMARK(BM_FixedStep)->Unit(benchmark::kMicrosecond);

void BM_RecordStep(benchmark::State& state) {
    Game g;
    bp::VehicelController* bus = &g.load();
    bp::ControlState controls = bus->controls;
    int step = 0;
    for (auto _ : state) {
        if (step == 1000) {
            state.PauseTiming();
            bus = &g.load();
            step = 0;
            state.ResumeTiming();
        }
        controls.Accelerate = (step / 150) % 4 != 3;
        controls.Left = (step++ / 40) % 3 == 0;
        bp::ControlTap::get()->stepControls(*bus, controls);
    }
}
BENCHMARK(BM_RecordStep)->Unit(benchmark::kMicrosecond);

void BM_HeadlessReplay(benchmark::State& state) {
    Game g;
    bp::VehicelController& bus = g.load();
    // The autopilot parks; the attempt ends when the level-complete panel takes the bus away.
    for (int frame = 0; frame < 120 * 60 && bus.gameObject().activeInHierarchy(); ++frame)
        g.world.frame(1.f / 60);
    auto record = std::make_shared<const replay::AttemptRecord>(replay::AttemptRecorder::instance->record());
    double game = 0, wall = 0;
    for (auto _ : state) {
        replay::ReplaySession::pending = replay::PendingReplay{record, replay::ReplayMode::Check};
        g.world.loadSceneNow(scenes::kGamePlay);
        const auto t0 = std::chrono::steady_clock::now();
        const double start = g.world.time().fixedTime;
        while (!replay::ReplayPlayer::instance->ended()) g.world.frame(0.16f);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        game += g.world.time().fixedTime - start;
        if (replay::ReplayPlayer::instance->state() != replay::ReplayState::Matched)
            state.SkipWithError("diverged");
    }
    state.counters["speed"] = wall > 0 ? game / wall : 0;
    state.counters["steps"] = double(record->steps.size());
}
BENCHMARK(BM_HeadlessReplay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
