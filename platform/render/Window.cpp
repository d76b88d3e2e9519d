/*
 * Wraps SDL for the desktop: process-wide video start and stop, the event loop, and a window with
 * its OpenGL context. startDesktopVideo() goes first so that stop signals set a flag instead of
 * becoming quit events. pollDesktopEvents() then reports a quit through its result and hands other
 * events to the caller, whose handler can pass them to Window::handleEvent(). Window::open() can
 * also start SDL video itself, and that window then shuts it down.
 */
#include "render/Window.h"

#include <SDL.h>
#include <signal.h>

#include "core/Log.h"

namespace bp {

namespace {

// SDL would turn SIGINT and SIGTERM into the same quit event as the window's close
// button, which the game answers with its "really quit?" panel: a desktop logout or a
// kill would then leave the game running. Our own handler tells the two apart.
volatile sig_atomic_t g_stopSignal = 0;

void onStopSignal(int) {
    // Setting a sig_atomic_t is about all a signal handler may portably do; the rest of the
    // program polls it through desktopStopSignalled(). Nothing here resets it.
    g_stopSignal = 1;
}

void catchStopSignals() {
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) != 0) continue;
        // Leave alone a handler someone else installed (or an ignore asked by the parent).
        if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        // System calls interrupted by the signal resume instead of failing with EINTR.
        sa.sa_flags = SA_RESTART;
        sigaction(sig, &sa, nullptr);
    }
}

}  // namespace

bool desktopStopSignalled() {
    return g_stopSignal != 0;
}

bool startDesktopVideo(std::string& why) {
    // The hint has to be set before SDL_Init, which is when SDL would install its own handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    catchStopSignals();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        why = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    // Controllers, haptics and sensors are optional: a failure is logged and startup still
    // succeeds.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0)
        logWarn("no game controller support: %s", SDL_GetError());
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) logWarn("no sensor support: %s", SDL_GetError());
    return true;
}

// True when SDL chose a driver without a display and the environment did not name it. With
// SDL_VIDEODRIVER unset and "dummy" running it is true; with SDL_VIDEODRIVER=dummy it is false.
bool desktopVideoFellBackOffscreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0)) return false;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return !(asked && SDL_strcasecmp(asked, driver) == 0);
}

void stopDesktopVideo() {
    // SDL_Quit closes every subsystem whatever its reference count, so windows must be destroyed
    // before this.
    SDL_Quit();
}

bool pollDesktopEvents(const std::function<void(const SDL_Event&)>& handler) {
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            // Keeps draining after a quit, so events queued behind it still reach the handler.
            quit = true;
            continue;
        }
        handler(e);
    }
    return !quit;
}

// Returns null on failure; the early returns rely on the destructor to release whatever was
// already created.
std::unique_ptr<Window> Window::open(const WindowDesc& desc) {
    std::unique_ptr<Window> w(new Window());
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            logError("window: SDL video could not start (%s)", SDL_GetError());
            return nullptr;
        }
        w->ownsVideo_ = true;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, desc.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        desc.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    w->window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(desc.width, 64), std::max(desc.height, 64), flags);
    if (!w->window_) {
        logError("window: could not be created (%s)", SDL_GetError());
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        logError("window: no %s context (%s)", desc.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core",
                 SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // Adaptive vsync where offered, plain vsync otherwise.
    if (desc.vsync) {
        // An interval of -1 asks for adaptive vsync, and a nonzero result means it is not
        // supported.
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    return w;
}

Window::~Window() {
    // Reverse order of creation: the context goes before its window, and video last, only if this
    // window started it.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::unseen() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

bool Window::handleEvent(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && e.key.repeat == 0) {
        setFullscreen(!fullscreen_);
        return true;
    }
    if (e.type == SDL_WINDOWEVENT && SDL_GetWindowFromID(e.window.windowID) == window_ &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
        // SDL sends SIZE_CHANGED along with RESIZED, so one drag step can add two. Compare
        // resizes_ for change rather than reading it as a number of resizes.
        ++resizes_;
        return true;
    }
    return false;
}

void Window::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarn("window: fullscreen switch refused (%s)", SDL_GetError());
        // A refused switch leaves fullscreen_ as it was, so the next F11 tries the same change
        // again.
        return;
    }
    fullscreen_ = on;
    ++resizes_;
}

Vec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // Falls back to the window size when SDL reports no drawable area.
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    return Vec2(float(w), float(h));
}

Vec2 Window::sizeInPoints() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return Vec2(float(w), float(h));
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace bp
