// The window as the app drives it: its framebuffer size, F11 and size-change events.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "TestWorld.h"
#include "render/Window.h"

namespace bp::test {
namespace {

// Opens one hidden 640 by 360 window, checks its sizes, then passes hand-built SDL events straight
// to handleEvent without going through SDL's event queue. The cases share the window, so its
// resize count carries over from one to the next and is read afresh before each event.
TEST(Window, OpensWithAFramebufferAndTakesItsOwnEvents) {
    Log::get().setEcho(false);
    auto win = Window::open({.width = 640, .height = 360, .hidden = true, .vsync = false});
    if (!win) {
        // With a driver named in the environment a failed open is a real failure. Without one the
        // machine may simply have no display, so the test is skipped.
        if (std::getenv("SDL_VIDEODRIVER")) FAIL() << "no window with OpenGL 3.3, see the log";
        GTEST_SKIP() << "no video driver chosen (set SDL_VIDEODRIVER=offscreen)";
    }
    ASSERT_NE(win->sdl(), nullptr);
    Vec2 points = win->sizeInPoints(), pixels = win->drawableSize();
    EXPECT_EQ(points, Vec2(640, 360));
    EXPECT_GE(pixels.x, points.x);  // high-DPI screens give more pixels than points
    EXPECT_NEAR(pixels.x / pixels.y, 640.f / 360.f, 0.01f);

    struct Case {
        const char* name;
        SDL_Event event;
        bool consumed;
    };
    auto key = [](SDL_Keycode k, Uint8 repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.repeat = repeat;
        return e;
    };
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.windowID = SDL_GetWindowID(win->sdl());
    SDL_Event otherWindow = resized;
    // Only the window id differs from the event above, so a different answer can come from nothing
    // else.
    otherWindow.window.windowID = SDL_GetWindowID(win->sdl()) + 100;
    const Case cases[] = {
        {"F11", key(SDLK_F11, 0), true},
        {"held F11 repeating", key(SDLK_F11, 1), false},
        {"another key", key(SDLK_a, 0), false},
        {"size change", resized, true},
        {"another window's size change", otherWindow, false},
    };
    for (const Case& c : cases) {
        int resizes = win->resizeCount();
        EXPECT_EQ(win->handleEvent(c.event), c.consumed) << c.name;
        // The count must rise for a consumed event, F11 included, and stay put for an ignored one.
        EXPECT_EQ(win->resizeCount() > resizes, c.consumed) << c.name;
    }
}

}  // namespace
}  // namespace bp::test
