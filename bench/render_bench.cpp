// One frame of the sandbox at 1280x720 (physics, UI and the whole frame loop included)
// drawn by the GL renderer, against the same frame with the null renderer in the same
// run: the ratio is what drawing costs. On a machine without a GPU the GL renderer is
// Mesa's software rasteriser behind SDL's offscreen driver (set here unless the caller
// chose a driver). The PNG encode of a screenshot is measured apart, since it only
// happens on request. The GL figures are wall-clock (the rasteriser runs on its own
// threads); the null ones are too, for a like-for-like ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/host/Host.h"
#include "core/Log.h"
#include "core/World.h"
#include "game/state/GameStats.h"
#include "render/RenderSystem.h"
#include "scenes/GamePlayScene.h"
#include "scenes/GameScenes.h"
#include "scenes/Sandbox.h"

namespace {

struct Sandbox {
    host::Host host;
    bp::World& world;
    bp::RenderSystem* renderer;

    explicit Sandbox(bool gl)
        : host((bp::Log::get().setEcho(false), desc(gl))), world(host.world()), renderer(host.renderer()) {
        if (!renderer) return;
        bp::buildSandbox(world, {.engineSound = false});
        for (int i = 0; i < 10; ++i) world.frame(1.f / 60);  // uploads and first-use costs out of the way
    }
    static host::HostDesc desc(bool gl, host::Store store = host::Store::None) {
        if (gl) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return {.video = gl ? host::Video::HiddenWindow : host::Video::Headless,
                .audio = host::Audio::None,
                .store = store,
                .vsync = false};
    }
};

void frames(benchmark::State& state, bool gl) {
    Sandbox s(gl);
    if (!s.renderer) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    s.renderer->setQualityLevel(int(state.range(0)));
    s.world.frame(1.f / 60);
    for (auto _ : state) s.world.frame(1.f / 60);
    const bp::RenderStats& st = s.renderer->stats();
    state.counters["draws"] = st.drawCalls;
    state.counters["objects"] = st.objectsDrawn;
    state.counters["culled"] = st.objectsCulled;
    state.counters["triangles"] = double(st.triangles);
}

void BM_SandboxFrameNullRenderer(benchmark::State& state) {
    frames(state, false);
}
BENCHMARK(BM_SandboxFrameNullRenderer)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SandboxFrameGL(benchmark::State& state) {
    frames(state, true);
}
// Quality 0 (no shadows), 1 (the default: 2048 shadow map) and 5 (4096, 4x MSAA).
BENCHMARK(BM_SandboxFrameGL)->Arg(0)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The heaviest levels drawn the same way, in the same run as the sandbox above: their
// frame time over BM_SandboxFrameGL/3 is the figure (goal: at most 1.5). 72 has the
// most draw calls, 106 the most triangles (tools/renderstats).
struct LevelGL {
    host::Host host;
    bp::World& world;
    bp::RenderSystem* renderer;

    explicit LevelGL(int level)
        : host((bp::Log::get().setEcho(false), Sandbox::desc(true, host::Store::Memory))),
          world(host.world()),
          renderer(host.renderer()) {
        if (!renderer) return;
        scenes::registerGameScenes(world);
        GameStats::SetCurrentLevelOf(world, level);
        world.loadSceneNow(scenes::kGamePlay);
        for (int i = 0; i < 10; ++i) world.frame(1.f / 60);
    }
};

void BM_LevelFrameGL(benchmark::State& state) {
    LevelGL l(int(state.range(0)));
    if (!l.renderer) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    for (auto _ : state) l.world.frame(1.f / 60);
    const bp::RenderStats& st = l.renderer->stats();
    state.counters["draws"] = st.drawCalls;
    state.counters["triangles"] = double(st.triangles);
}
BENCHMARK(BM_LevelFrameGL)->Arg(72)->Arg(106)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SandboxScreenshotPng(benchmark::State& state) {
    Sandbox s(true);
    if (!s.renderer) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    s.renderer->requestScreenshot("");
    s.world.frame(1.f / 60);
    const bp::Bitmap shot = s.renderer->lastCapture();
    std::string path =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/bp_render_bench.png";
    for (auto _ : state) benchmark::DoNotOptimize(shot.writePng(path));
    std::remove(path.c_str());
}
BENCHMARK(BM_SandboxScreenshotPng)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game as --headless runs it (null renderer, silent audio, physics, input, UI), on
// a level with the bus standing at its start, against the same systems over an empty
// scene in the same run: level minus empty is what the level's objects cost a frame.
struct Headless {
    host::Host host{(bp::Log::get().setEcho(false), host::HostDesc{})};
    bp::World& world = host.world();

    explicit Headless(int level) {
        scenes::registerGameScenes(world);
        world.registerScene("Empty", [](bp::World&) {});
        if (level >= 0) {
            GameStats::SetCurrentLevelOf(world, level);
            world.loadSceneNow(scenes::kGamePlay);
        } else {
            world.loadSceneNow("Empty");
        }
        for (int i = 0; i < 60; ++i) world.frame(1.f / 60);
    }
};

// Arg: the level number, or -1 for the empty scene (the baseline).
void BM_HeadlessFrame(benchmark::State& state) {
    Headless h(int(state.range(0)));
    for (auto _ : state) h.world.frame(1.f / 60);
    state.counters["objects"] = [&] {
        int n = 0;
        h.world.forEachObject([&](bp::GameObject&) { ++n; });
        return n;
    }();
}
BENCHMARK(BM_HeadlessFrame)->Arg(-1)->Arg(0)->Arg(59)->Arg(119)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
