// The sandbox: a test lot with a few obstacles and a bay, the bus with its art, a follow
// camera, the sun and the engine sound, and on-screen pedals, steering and direction
// buttons. For trying the driving and the renderer by hand (busparking --sandbox), and
// the scene the render test and benchmark draw.
//
// The World needs its services installed first (physics, input, UI, render, audio as
// available); the builder only creates objects.
#pragma once

#include "core/World.h"
#include "game/art/Themes.h"

namespace bp {

struct SandboxOptions {
    art::Theme theme = art::Theme::CityDay;
    bool engineSound = true;  // synthesize the engine clips (a few tens of milliseconds)
};

void buildSandbox(World& world);
void buildSandbox(World& world, const SandboxOptions& options);

}  // namespace bp
