// The World's clocks. Game time is scaled by timeScale; unscaled time is not.
// Inside a fixed step, deltaTime reads the fixed step (as physics code expects).
#pragma once

namespace bp {

struct Time {
    float timeScale = 1.f;
    float fixedDeltaTime = 0.02f;      // seconds per physics step
    int maxFixedStepsPerFrame = 8;     // catch-up cap: a long frame drops the rest
    float maximumDeltaTime = 1.f / 3;  // a frame's scaled delta never exceeds this
    int targetFrameRate = -1;          // frames per second the window loop aims for; -1 = unlimited

    // Read-only for components (the World writes them).
    float deltaTime = 0;  // scaled; fixed step inside FixedUpdate
    float unscaledDeltaTime = 0;
    double time = 0;          // game seconds since start
    double unscaledTime = 0;  // real seconds since start (the headless clock in headless runs)
    double fixedTime = 0;
    long frameCount = 0;
    bool inFixedStep = false;
    double accumulator = 0;
};

}  // namespace bp
