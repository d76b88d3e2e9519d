// renderstats: every level (or the ones named) built as the game builds it, its first
// frame drawn off-screen by the GL renderer at the default quality, and one line per
// level: draw calls (shadow pass included), triangles, objects drawn and culled.
//
//   renderstats [--quality Q] [--size WxH] [--markdown] [--meshes] [LEVEL...]
//
// --meshes lists each level's ten meshes with the most triangles (all their copies).
// --shots DIR writes each level's first frame (level_NNN_start.png) and, after the
// autopilot has parked the bus, the completion (level_NNN_parked.png) into DIR.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/World.h"
#include "game/levels/LevelManager.h"
#include "game/levels/RoutePilot.h"
#include "game/vehicle/VehicelController.h"
#include "input/InputSystem.h"
#include "physics/PhysicsWorld.h"
#include "prefs/MemoryPrefStore.h"
#include "render/GLRenderer.h"
#include "render/MeshRenderer.h"
#include "render/Window.h"
#include "scenes/GamePlayScene.h"
#include "scenes/Sandbox.h"
#include "ui/UiRenderer.h"
#include "ui/UiSystem.h"

namespace {

// What one scene yields. The figures mean something only when ok is set, which happens once the
// scene has been built.
struct Frame {
    bp::RenderStats stats;
    bool ok = false;
    std::vector<std::pair<long, std::string>> heaviest;  // triangles, "mesh xCOPIES"
};

// Adds up triangles over all mesh renderers in the world, grouped by mesh name, so meshes sharing
// a name become one entry. A mesh of 500 triangles used four times gives 2000 and "name x4". The
// sums come from the scene's content and not from the renderer's counters, so they need not match
// the drawn triangles.
std::vector<std::pair<long, std::string>> heaviestMeshes(bp::World& world) {
    std::map<std::string, std::pair<long, int>> byName;
    world.forEachObject([&](bp::GameObject& o) {
        for (bp::MeshRenderer* r : o.getComponents<bp::MeshRenderer>()) {
            if (!r->mesh) continue;
            auto& e = byName[r->mesh->name];
            e.first += long(r->mesh->triangleCount());
            ++e.second;
        }
    });
    std::vector<std::pair<long, std::string>> out;
    for (const auto& [name, e] : byName) out.push_back({e.first, name + " x" + std::to_string(e.second)});
    // Sorting through reverse iterators puts the largest totals first; equal totals fall in
    // descending order of name.
    std::sort(out.rbegin(), out.rend());
    if (out.size() > 10) out.resize(10);
    return out;
}

// The request is only carried out by a drawn frame, so one frame has to run between asking and
// checking the result. The renderer must be installed in the world at this point.
void shoot(bp::RenderSystem& renderer, bp::World& world, const std::string& path) {
    renderer.requestScreenshot(path);
    world.frame(1.f / 60);
    if (renderer.lastScreenshotFailed())
        std::fprintf(stderr, "renderstats: %s was not written\n", path.c_str());
}

// One scene in a fresh World on the shared renderer: `level` < 0 is the sandbox.
Frame drawOne(bp::RenderSystem& renderer, int level, int settle, const std::string& shots = {}) {
    bp::MemoryPrefStore prefs;  // outlives the world: components write to it as they go
    // Locals are destroyed in reverse order, so the systems below, which are built on the world,
    // go before it does.
    bp::World world;
    bp::PhysicsWorld physics{world};
    bp::InputSystem input{world};
    bp::UiSystem ui{world};
    bp::UiRenderer uiPaint;
    world.provide<bp::PrefStore>(&prefs);
    // The renderer outlives this world and is only lent to it; the uninstall at the end frees it
    // for the next level.
    renderer.install(world);
    ui.setScreenSize(renderer.drawableSize());
    uiPaint.attach(renderer, ui);
    Frame f;
    if (level < 0) {
        bp::buildSandbox(world, {.engineSound = false});
        f.ok = true;
    } else {
        // The level number reaches the scene through this preference and not as an argument, so it
        // must be set before the scene is built.
        prefs.setInt("currentLevel", level);
        f.ok = scenes::buildGamePlayScene(world, scenes::makeLevelTemplates(BP_LEVEL_DIR),
                                          {.synthesizeSounds = false})
                   .levelLoaded();
    }
    for (int i = 0; i < settle; ++i) world.frame(1.f / 60);
    // Copied right after the settling frames, before the screenshot code runs more frames and
    // changes the counters.
    f.stats = renderer.stats();
    f.heaviest = heaviestMeshes(world);
    // The sandbox has no level to finish, so it gets no pictures even when a directory is given.
    if (!shots.empty() && level >= 0 && f.ok) {
        char name[64];
        // Level 7 gives "/level_007_", to which each picture adds its own ending.
        std::snprintf(name, sizeof name, "/level_%03d_", level);
        for (int i = 0; i < 40; ++i) world.frame(1.f / 60);  // the bus settled, the camera behind it
        shoot(renderer, world, shots + name + "start.png");
        bp::LevelManager* lm = bp::LevelManager::instance.get();
        bp::VehicelController* bus = bp::VehicelController::Instance.get();
        // Without a level manager, a bus or level data there is nothing to drive, and only the
        // start picture is made.
        if (lm && bus && lm->levelData()) {
            bus->gameObject().addComponent<levels::RoutePilot>().drive(*lm->levelData());
            // Undrawn while it drives: two minutes of game at most.
            renderer.uninstall(world);
            // 7200 steps of 1/60 s are 120 s of game time. The loop leaves early once the parking
            // panel's fill becomes active, which is taken as the sign that the bus is parked.
            for (int i = 0; i < 7200; ++i) {
                world.frame(1.f / 60);
                // Fetched anew on each pass and tested for null before use.
                bp::GameObject* fill = lm->parkingPanelFill.get();
                if (fill && fill->activeInHierarchy()) break;
            }
            // The renderer has to be back before the next picture, because a screenshot needs a
            // drawn frame.
            renderer.install(world);
            for (int i = 0; i < 50; ++i) world.frame(1.f / 60);  // confetti in the air
            shoot(renderer, world, shots + name + "parked.png");
        }
    }
    // Detached while the renderer and the UI it was attached to both still exist.
    uiPaint.detach();
    renderer.uninstall(world);
    return f;
}

}  // namespace

// Draws the chosen levels one after another on a single hidden window and renderer, each in its
// own world. Returns 1 if the arguments are bad, no renderer could be made or some level failed to
// build.
int main(int argc, char** argv) {
    int quality = 1, width = 1280, height = 720;
    bool markdown = false, meshes = false;
    std::string shots;
    std::vector<int> levels;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--quality" && i + 1 < argc) {
            quality = std::atoi(argv[++i]);
        } else if (a == "--size" && i + 1 < argc) {
            // Both numbers must be read, so "1280x" is refused, as is a zero or negative size.
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
                std::fprintf(stderr, "renderstats: --size wants WxH\n");
                return 1;
            }
        } else if (a == "--markdown") {
            markdown = true;
        } else if (a == "--meshes") {
            meshes = true;
        } else if (a == "--shots" && i + 1 < argc) {
            shots = argv[++i];
        } else if (a == "--help") {
            std::puts(
                "renderstats [--quality Q] [--size WxH] [--markdown] [--meshes] [--shots DIR] [LEVEL...]");
            return 0;
        } else {
            // Whatever is not a known option must be a level number down to its last character:
            // "12a" leaves text behind and is refused, and so is a mistyped option. Because -1
            // passes, the sandbox can be named like a level.
            char* end = nullptr;
            long n = std::strtol(a.c_str(), &end, 10);
            if (!end || *end || n < -1 || n > 119) {
                std::fprintf(stderr, "renderstats: '%s' is not a level number (0..119, -1 the sandbox)\n",
                             a.c_str());
                return 1;
            }
            levels.push_back(int(n));
        }
    }
    // The default run covers the levels only; the sandbox is drawn when asked for with -1.
    if (levels.empty())
        for (int n = 0; n < 120; ++n) levels.push_back(n);

    bp::Log::get().setEcho(false);
    // SDL reads this variable when its video starts, so it is set before the window opens. The
    // final 0 keeps a driver the user has already chosen.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto window = bp::Window::open({.width = width, .height = height, .hidden = true, .vsync = false});
    // Declared after the window so that it is destroyed first, while the window it draws into
    // still exists.
    std::unique_ptr<bp::RenderSystem> renderer = window ? bp::createGLRenderer(*window) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "renderstats: no OpenGL context (see the log)\n");
        return 1;
    }
    renderer->setQualityLevel(quality);
    if (markdown) {
        std::puts("| Level | Draw calls | Triangles | Objects drawn | Culled |");
        std::puts("|---|---|---|---|---|");
    }
    // Starting below zero lets the first level that builds take the lead even with no draw calls.
    // The later comparison is strict, so on a tie the earlier level stays.
    int worst = -2, worstDraws = -1, failed = 0;
    for (int level : levels) {
        Frame f = drawOne(*renderer, level, 3, shots);
        if (!f.ok) {
            // A level that failed to build prints no row and takes no part in the maximum, but it
            // makes the exit code 1.
            ++failed;
            std::fprintf(stderr, "renderstats: level %d could not be built\n", level);
            continue;
        }
        const bp::RenderStats& s = f.stats;
        std::string name = level < 0 ? "sandbox" : std::to_string(level);
        if (markdown)
            std::printf("| %s | %d | %ld | %d | %d |\n", name.c_str(), s.drawCalls, s.triangles,
                        s.objectsDrawn, s.objectsCulled);
        else
            std::printf("%s draws=%d triangles=%ld drawn=%d culled=%d\n", name.c_str(), s.drawCalls,
                        s.triangles, s.objectsDrawn, s.objectsCulled);
        if (meshes)
            for (const auto& [tris, what] : f.heaviest) std::printf("    %7ld  %s\n", tris, what.c_str());
        if (s.drawCalls > worstDraws) worstDraws = s.drawCalls, worst = level;
    }
    // Goes to stderr so that stdout holds nothing but the table and can be redirected straight
    // into a file.
    std::fprintf(stderr, "most draw calls: level %d with %d\n", worst, worstDraws);
    return failed ? 1 : 0;
}
