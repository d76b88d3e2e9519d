// A World stepped at a fixed frame delta, for tests: `TestWorld w; w.step(3.0f);`.
#pragma once

#include <cmath>

#include "core/Log.h"
#include "core/World.h"

namespace bp::test {

struct TestWorld {
    World world;
    float frameDelta = 1.f / 60.f;

    TestWorld() { Log::get().setEcho(false); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(frameDelta);
    }
    // Runs whole frames covering `seconds` of unscaled time.
    void step(float seconds) { frames(static_cast<int>(std::lround(seconds / frameDelta))); }
    World* operator->() { return &world; }
};

}  // namespace bp::test
