// What every drivable scene shares: the physics bus dressed in its art, the chase
// camera behind it, and the on-screen driving controls wired to the controls'
// component: the pedals and the direction button in its two forms (shared by every
// control type), and one panel per control type (left/right buttons, the steering
// wheel, the tilt hint). The buttons sit under objects named "Controller Buttons",
// which the interface's tap click leaves silent.
#pragma once

#include "core/World.h"
#include "game/vehicle/BusFactory.h"
#include "game/vehicle/CarsController.h"
#include "render/Camera.h"

namespace bp {

// Spawns the bus at `spawn` and dresses it; `engineSound` synthesizes its engine clips
// (a few tens of milliseconds).
GameObject& spawnDressedBus(World& world, BusSpawn spawn, bool engineSound);

// The chase camera: 15 m behind and 6.5 m above `target`, turning after its heading.
// Without a target, a still camera looking down on the origin. `farClip` in metres.
Camera& buildChaseCamera(World& world, GameObject* target, float farClip);

// The driving controls under `parent` (a canvas, or a group on one), wired to `cars`:
// fills its Forward_button, Backward_button and Controls. Returns the group object.
GameObject& buildDrivingControls(World& world, GameObject& parent, CarsController& cars);

}  // namespace bp
