// A gameplay-like World with physics, scripted input and a bus built by spawnBus,
// stepped one physics step per frame.
#pragma once

#include "game/vehicle/BusFactory.h"
#include "game/vehicle/BusManualSetting.h"
#include "game/vehicle/CarsController.h"
#include "game/vehicle/SteeringControl.h"
#include "game/vehicle/VehicelController.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "support/TestWorld.h"

namespace bp::test {

struct BusFixture {
    TestWorld w;
    PhysicsWorld physics{w.world};
    InputSystem inputSystem{w.world};
    ScriptedInput keys;
    GameObject* bus = nullptr;
    VehicelController* vc = nullptr;

    explicit BusFixture(bool ground = true, BusSpawn spawn = {}) {
        w.frameDelta = 0.02f;
        inputSystem.addBackend(&keys);
        BusManualSetting::Instance.reset();
        World::BuildScope scope(w.world);
        if (ground) {
            ColliderDesc plane;
            plane.shape = ColliderShape::Plane;
            w->createObject("Ground").addComponent<Collider>(plane);
        }
        bus = &spawnBus(w.world, spawn);
        vc = bus->getComponent<VehicelController>();
    }
    ~BusFixture() { inputSystem.removeBackend(&keys); }
    // The driver's controls for this bus (keys and gamepad reach the bus through them).
    CarsController& addControls() {
        World::BuildScope scope(w.world);
        auto& cars = w->createObject("Controls").addComponent<CarsController>();
        cars.player = bus;
        return cars;
    }
    void steps(int n) { w.frames(n); }
    // Runs physics steps until `done` holds or `limit` steps passed; returns steps run.
    template <class Pred>
    int stepUntil(Pred done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            steps(1);
        }
        return limit;
    }
};

}  // namespace bp::test
