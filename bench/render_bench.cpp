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

#include "audio/AudioDevice.h"
#include "core/Log.h"
#include "core/World.h"
#include "input/InputSystem.h"
#include "physics/PhysicsWorld.h"
#include "prefs/MemoryPrefStore.h"
#include "render/GLRenderer.h"
#include "render/NullRenderer.h"
#include "render/Window.h"
#include "scenes/GamePlayScene.h"
#include "scenes/GameScenes.h"
#include "scenes/Sandbox.h"
#include "ui/UiRenderer.h"
#include "ui/UiSystem.h"

namespace {

struct Sandbox {
    bp::World world;
    std::unique_ptr<bp::Window> window;
    std::unique_ptr<bp::RenderSystem> renderer;
    bp::PhysicsWorld physics{world};
    bp::InputSystem input{world};
    bp::UiSystem ui{world};
    bp::UiRenderer uiPaint;

    explicit Sandbox(bool gl) {
        bp::Log::get().setEcho(false);
        if (gl) {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            window = bp::Window::open({.width = 1280, .height = 720, .hidden = true, .vsync = false});
            if (window) renderer = bp::createGLRenderer(*window);
        } else {
            renderer = bp::createNullRenderer({1280, 720});
        }
        if (!renderer) return;
        renderer->install(world);
        uiPaint.attach(*renderer, ui);
        bp::buildSandbox(world, {.engineSound = false});
        for (int i = 0; i < 10; ++i) world.frame(1.f / 60);  // uploads and first-use costs out of the way
    }
    ~Sandbox() {
        uiPaint.detach();
        if (renderer) renderer->uninstall(world);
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
    bp::World world;
    std::unique_ptr<bp::Window> window;
    std::unique_ptr<bp::RenderSystem> renderer;
    bp::PhysicsWorld physics{world};
    bp::InputSystem input{world};
    bp::UiSystem ui{world};
    bp::UiRenderer uiPaint;
    bp::MemoryPrefStore prefs;

    explicit LevelGL(int level) {
        bp::Log::get().setEcho(false);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = bp::Window::open({.width = 1280, .height = 720, .hidden = true, .vsync = false});
        if (window) renderer = bp::createGLRenderer(*window);
        if (!renderer) return;
        world.provide<bp::PrefStore>(&prefs);
        renderer->install(world);
        ui.setScreenSize(renderer->drawableSize());
        uiPaint.attach(*renderer, ui);
        scenes::registerGameScenes(world);
        prefs.setInt("currentLevel", level);
        world.loadSceneNow(scenes::kGamePlay);
        for (int i = 0; i < 10; ++i) world.frame(1.f / 60);
    }
    ~LevelGL() {
        uiPaint.detach();
        if (renderer) renderer->uninstall(world);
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
    bp::MemoryPrefStore prefs;
    bp::World world;
    std::unique_ptr<bp::RenderSystem> renderer = bp::createNullRenderer({1280, 720});
    bp::PhysicsWorld physics{world};
    bp::InputSystem input{world};
    bp::UiSystem ui{world};
    bp::UiRenderer uiPaint;
    std::unique_ptr<bp::AudioDevice> audio =
        bp::AudioDevice::open({.backend = bp::AudioDeviceDesc::Backend::Silent});

    explicit Headless(int level) {
        bp::Log::get().setEcho(false);
        world.provide<bp::PrefStore>(&prefs);
        renderer->install(world);
        ui.setScreenSize(renderer->drawableSize());
        uiPaint.attach(*renderer, ui);
        audio->install(world);
        scenes::registerGameScenes(world);
        world.registerScene("Empty", [](bp::World&) {});
        if (level >= 0) {
            prefs.setInt("currentLevel", level);
            world.loadSceneNow(scenes::kGamePlay);
        } else {
            world.loadSceneNow("Empty");
        }
        for (int i = 0; i < 60; ++i) world.frame(1.f / 60);
    }
    ~Headless() {
        audio->uninstall(world);
        uiPaint.detach();
        renderer->uninstall(world);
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
