// What every drivable scene shares: the physics bus dressed in its art, the chase
// camera behind it and the on-screen pedals, steering and direction switch.
#pragma once

#include "core/World.h"
#include "game/vehicle/BusFactory.h"
#include "render/Camera.h"
#include "scenes/SandboxControls.h"

namespace bp {

// Spawns the bus at `spawn` and dresses it; `engineSound` synthesizes its engine clips
// (a few tens of milliseconds).
GameObject& spawnDressedBus(World& world, BusSpawn spawn, bool engineSound);

// The chase camera: 15 m behind and 6.5 m above `target`, turning after its heading.
// Without a target, a still camera looking down on the origin. `farClip` in metres.
Camera& buildChaseCamera(World& world, GameObject* target, float farClip);

// A canvas named `canvasName` with the hold buttons wired to `controls`.
void buildDrivingControls(World& world, SandboxControls& controls, const char* canvasName);

}  // namespace bp
