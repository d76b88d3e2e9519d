/*
 * Brings up and tears down the engine's window, renderer, input, physics, UI and audio as one
 * unit. open() goes from the video layer upwards, since the renderer needs the window and the UI
 * needs the renderer's size. close() checks what exists before using it, so it can also clean up
 * after an open() that stopped half way. In between, pumpEvents() feeds window events to the
 * window first and then to the input.
 */
#include "app/GameSystems.h"

#include "app/GameAutomationHost.h"
#include "audio/AudioDevice.h"
#include "core/Log.h"
#include "core/World.h"
#include "input/SdlInputBackend.h"
#include "physics/PhysicsWorld.h"
#include "render/GLRenderer.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"
#include "render/Window.h"
#include "ui/UiRenderer.h"
#include "ui/UiSystem.h"

// The constructor and destructor are defined here because the unique_ptr members need complete
// types to delete, and the header only forward-declares them.
GameSystems::GameSystems() = default;
GameSystems::~GameSystems() = default;

bool GameSystems::open(bp::World& world, const GameSystemsDesc& desc, std::string& why) {
    if (desc.window) {
        if (!bp::startDesktopVideo(why)) return false;
        // Set before the later steps can fail, so that close() stops the video after a failed
        // open() too.
        sdlVideo_ = true;
        if (desc.needsDisplay && bp::desktopVideoFellBackOffscreen()) {
            why =
                "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset or unreachable); "
                "use --headless, or SDL_VIDEODRIVER=offscreen to draw off screen on purpose";
            return false;
        }

        window_ = bp::Window::open({.title = "Bus Parking",
                                    .width = desc.width,
                                    .height = desc.height,
                                    .hidden = desc.hiddenWindow,
                                    .gles = desc.gles});
        if (!window_) {
            why = "cannot open a window with OpenGL 3.3 (see the log above)";
            return false;
        }
        renderer_ = bp::createGLRenderer(*window_);
        if (!renderer_) {
            why = "cannot start the OpenGL 3.3 renderer (see the log above)";
            return false;
        }
        sdlInput_ = std::make_unique<bp::SdlInputBackend>();
        sdlInput_->attachWindow(window_->sdl());
    } else {
        // With no window to ask, the null renderer is given the size directly; the UI takes its
        // screen size from the renderer in both cases.
        renderer_ = bp::createNullRenderer({float(desc.width), float(desc.height)});
    }
    renderer_->install(world);

    physics_ = std::make_unique<bp::PhysicsWorld>(world);

    ui_ = std::make_unique<bp::UiSystem>(world);
    ui_->setScreenSize(renderer_->drawableSize());
    painter_ = std::make_unique<bp::UiRenderer>();
    painter_->attach(*renderer_, *ui_);

    bp::AudioDeviceDesc audio;
    audio.backend = desc.sound ? bp::AudioDeviceDesc::Backend::Auto : bp::AudioDeviceDesc::Backend::Silent;
    audio_ = bp::AudioDevice::open(audio);
    audio_->install(world);
    return true;
}

void GameSystems::close(bp::World& world) {
    if (audio_) audio_->uninstall(world);
    // The painter was attached to both the renderer and the UI, so it lets go before either is
    // destroyed.
    if (painter_) painter_->detach();
    painter_.reset();
    ui_.reset();
    physics_.reset();
    if (renderer_) renderer_->uninstall(world);
    renderer_.reset();
    sdlInput_.reset();
    window_.reset();
    if (sdlVideo_) bp::stopDesktopVideo();
    sdlVideo_ = false;
}

// Without SDL video there is nothing to poll and the result is true, so a headless loop needs
// another way to end. quit_ is kept, so after the window was closed later calls also return false
// while the video is up.
bool GameSystems::pumpEvents() {
    if (!sdlVideo_) return true;
    const bool open = bp::pollDesktopEvents([this](const SDL_Event& e) {
        // An event the window handles is not passed on to the input. It may have changed the
        // drawable size, so the UI is told at once, before later events of the same batch.
        if (window_ && window_->handleEvent(e)) {
            if (ui_ && renderer_) ui_->setScreenSize(renderer_->drawableSize());
            return;
        }
        if (sdlInput_) sdlInput_->handleEvent(e);
    });
    if (!open) quit_ = true;
    if (ui_ && renderer_) ui_->setScreenSize(renderer_->drawableSize());
    return !quit_;
}

bool GameSystems::windowUnseen() const {
    return window_ && window_->unseen();
}

void GameSystems::requestScreenshot(const std::string& path) {
    if (renderer_) renderer_->requestScreenshot(path);
}

// The latest attempt decides: one screenshot written and then a failed one gives false.
bool GameSystems::screenshotWritten() const {
    return renderer_ && renderer_->screenshotsWritten() > 0 && !renderer_->lastScreenshotFailed();
}

void GameSystems::addDumpFields(GameAutomationHost& host) {
    // The pointers are tested when the dump is made, not now, so after close() these fields are
    // simply left out. The object itself must outlive the host's dumps.
    host.dumpExtensions.push_back([this](nlohmann::json& d) {
        if (renderer_) d["renderer"] = renderer_->backendName();
        if (audio_) d["audio"] = audio_->isSilent() ? "silent" : "openal";
    });
}
