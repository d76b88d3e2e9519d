// A host::Host stepped at a fixed frame delta, with what the tests keep needing: a bus
// on a ground plane, a game scene loaded by name, a button tapped by what it calls.
//
//   TestHost h;                       // headless: null renderer, silence, memory store
//   GameObject& bus = h.spawnBus();
//   h.step(3.f);
//   h.loadScene("MainMenu");
//   EXPECT_TRUE(h.tapBinding("MainMenu.PlayBtnClick"));
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "app/host/Host.h"
#include "core/Log.h"
#include "core/World.h"
#include "game/vehicle/BusFactory.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "prefs/PrefStore.h"
#include "render/RenderSystem.h"
#include "scenes/GameScenes.h"
#include "ui/EventSystem.h"
#include "ui/UiSystem.h"

namespace bp::test {

struct TestHost {
    host::Host host;
    World& world;
    float frameDelta = 1.f / 60.f;

    explicit TestHost(const host::HostDesc& desc = {})
        : host((Log::get().setEcho(false), desc)), world(host.world()) {}

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(frameDelta);
    }
    // Runs whole frames covering `seconds` of unscaled time.
    void step(float seconds) { frames(static_cast<int>(std::lround(seconds / frameDelta))); }
    World* operator->() { return &world; }

    // The bus as the game spawns it, on a ground plane unless `ground` is false.
    GameObject& spawnBus(const BusSpawn& spawn = {}, bool ground = true) {
        World::BuildScope scope(world);
        if (ground && !world.find("Ground")) {
            GameObject& g = world.createObject("Ground");
            g.tag = "Ground";
            ColliderDesc plane;
            plane.shape = ColliderShape::Plane;
            g.addComponent<Collider>(plane);
        }
        return bp::spawnBus(world, spawn);
    }

    // Registers the game's scenes (once) and loads `name` now; false when there is no
    // such scene.
    bool loadScene(const std::string& name) {
        if (!world.hasScene(name)) scenes::registerGameScenes(world);
        if (!world.hasScene(name)) return false;
        world.loadSceneNow(name);
        return true;
    }

    // Presses and releases, over two frames, the topmost active button whose binding
    // calls `call` ("Class.Operation", with `arg` when given); false when there is none.
    bool tapBinding(std::string_view call, std::optional<int> arg = std::nullopt, int pointer = 0) {
        UiSystem* ui = host.ui();
        if (!ui) return false;
        const std::optional<UiWidgetInfo> button = ui->findButton(call, arg);
        if (!button) return false;
        ui->events().injectPointer(pointer, PointerPhase::Down, button->center);
        frames(1);
        ui->events().injectPointer(pointer, PointerPhase::Up, button->center);
        frames(1);
        return true;
    }
};

}  // namespace bp::test
