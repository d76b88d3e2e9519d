// An off-screen window and GL renderer on a TestWorld, for the rendering tests. Runs
// under SDL's offscreen video driver (set by the test's environment) on Mesa's software
// renderer.
#pragma once

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "render/Camera.h"
#include "render/GLRenderer.h"
#include "render/Window.h"

namespace bp::test {

struct GLFixture {
    TestWorld w;
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem> renderer;

    explicit GLFixture(int width = 1280, int height = 720) {
        window = Window::open(
            {.title = "render test", .width = width, .height = height, .hidden = true, .vsync = false});
        if (window) renderer = createGLRenderer(*window);
        if (renderer) renderer->install(w.world);
    }
    ~GLFixture() {
        if (renderer) renderer->uninstall(w.world);
    }
    bool ok() const { return renderer != nullptr; }

    // Runs `frames` frames and captures the last one into renderer->lastCapture(); only
    // that one is drawn (software rendering is the slow part of these tests).
    const Bitmap& capture(int frames = 1) {
        renderer->uninstall(w.world);
        w.frames(std::max(0, frames - 1));
        renderer->install(w.world);
        renderer->requestScreenshot("");
        w.frames(1);
        return renderer->lastCapture();
    }

    Camera& camera(Vec3 position, Vec3 target) {
        GameObject& o = w->createObject("Camera");
        o.transform().localPosition = position;
        o.transform().lookAt(target);
        return o.addComponent<Camera>();
    }
};

// Run by hand without a video driver chosen, the GL tests skip; under CTest (which sets
// the offscreen driver) a missing context is a failure, so a broken CI cannot pass.
#define BP_REQUIRE_GL(fx)                                                                   \
    if (!(fx).ok()) {                                                                       \
        if (std::getenv("SDL_VIDEODRIVER")) FAIL() << "no OpenGL 3.3 context, see the log"; \
        GTEST_SKIP() << "no OpenGL 3.3 context (set SDL_VIDEODRIVER=offscreen)";            \
    }

}  // namespace bp::test
