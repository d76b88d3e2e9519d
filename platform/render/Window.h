// The game's window: SDL2, resizable, high-DPI aware, with an OpenGL 3.3 core context
// or, when asked, an OpenGL ES 3.0 one (made current on open). F11 toggles desktop fullscreen. The app owns
// the event pump and hands each event to handleEvent (and to the input backend).
//
//   auto window = bp::Window::open({.title = "Bus Parking"});
//   if (!window) return 1;               // the reason is in the log
//   auto renderer = bp::createGLRenderer(*window);
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/Math.h"

struct SDL_Window;
union SDL_Event;

namespace bp {

// SDL's video and event subsystems for the whole process, for hosts with a window:
// started before the first window, stopped after the last. Game controllers, haptics
// and sensors are started too when available (the game drives without them).
bool startDesktopVideo(std::string& why);
void stopDesktopVideo();
// Takes every pending event: `handler` gets each one but a quit request. False once the
// player asked to quit (the window's close button, or the desktop's quit shortcut).
// A SIGINT or SIGTERM is not a quit request here: desktopStopSignalled() says so, and the
// host stops at once rather than asking the player.
bool pollDesktopEvents(const std::function<void(const SDL_Event&)>& handler);
bool desktopStopSignalled();
// True when SDL found no display and fell back to drawing off screen (its offscreen or
// dummy driver) without SDL_VIDEODRIVER naming that driver: a window nobody will see.
bool desktopVideoFellBackOffscreen();

struct WindowDesc {
    std::string title = "Bus Parking";
    int width = 1280, height = 720;  // points
    bool hidden = false;             // off-screen runs (screenshots, tests)
    bool vsync = true;
    // An OpenGL ES 3.0 context instead of desktop GL 3.3 core, as a phone has; the
    // renderer runs the same shaders under the ES header.
    bool gles = false;
};

class Window {
  public:
    // Null and an error in the log when SDL video or the GL 3.3 context is unavailable.
    static std::unique_ptr<Window> open(const WindowDesc& desc);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    void* glContext() const { return context_; }
    // F11 and size changes; true when the event was consumed here.
    bool handleEvent(const SDL_Event& event);
    // Framebuffer pixels (what the renderer and pointer positions use).
    Vec2 drawableSize() const;
    Vec2 sizeInPoints() const;
    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);
    // Shows the back buffer.
    void swap();
    // Minimised or hidden: nobody sees what is drawn.
    bool unseen() const;
    // Times drawableSize changed since the start (the renderer resizes its targets).
    int resizeCount() const { return resizes_; }

  private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool ownsVideo_ = false;
    int resizes_ = 0;
};

}  // namespace bp
