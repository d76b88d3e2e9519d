/*
 * Assembles a World and its services from a description, pumps window events into them and takes
 * them apart again. Each stage of construction looks at what the earlier ones left behind: the
 * painter, for example, needs both a renderer and the UI. A failure is recorded as text in why_,
 * which is also what ok() tests. Teardown checks which services exist, so it also works on a host
 * that was only partly built.
 */
#include "app/host/Host.h"

#include <nlohmann/json.hpp>

#include "audio/AudioDevice.h"
#include "core/Log.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "input/SdlInputBackend.h"
#include "physics/PhysicsWorld.h"
#include "prefs/MemoryPrefStore.h"
#include "prefs/SqlitePrefStore.h"
#include "render/GLRenderer.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"
#include "render/Window.h"
#include "ui/UiRenderer.h"
#include "ui/UiSystem.h"

namespace host {

namespace {

// Makes each frame's preference writes durable at the end of that frame.
class PrefsCommit : public bp::EngineSystem {
  public:
    // The store is referenced, not owned, and must outlive this system. Host declares its owned
    // store before commit_, so the store is destroyed after it.
    explicit PrefsCommit(bp::PrefStore& store) : store_(store) {}
    void endFrame(bp::World&) override { store_.commitFrame(); }

  private:
    bp::PrefStore& store_;
};

}  // namespace

// A store that fails to open does not stop construction: the host goes on without a store and
// without video. A video failure ends construction at once, leaving renderer, physics, UI and
// audio unmade or uninstalled.
Host::Host(const HostDesc& desc) {
    switch (desc.store) {
        case Store::Memory:
            ownedStore_ = std::make_unique<bp::MemoryPrefStore>();
            break;
        case Store::Sqlite: {
            auto opened = bp::SqlitePrefStore::open(desc.storePath);
            if (opened.store)
                ownedStore_ = std::move(opened.store);
            else
                why_ = opened.message;
            break;
        }
        case Store::Given:
            store_ = desc.given;
            break;
        case Store::None:
            break;
    }
    // A store given by the caller is never put in ownedStore_, so it is not freed here. With
    // neither kind, store_ stays null and no store or commit system is registered.
    if (ownedStore_) store_ = ownedStore_.get();

    world_ = std::make_unique<bp::World>();
    if (store_) {
        world_->provide<bp::PrefStore>(store_);
        commit_ = std::make_unique<PrefsCommit>(*store_);
        world_->addSystem(commit_.get());
    }

    input_ = std::make_unique<bp::InputSystem>(*world_);
    scripted_ = std::make_unique<bp::ScriptedInput>();
    input_->addBackend(scripted_.get());

    // A message left by the store stage skips openVideo(), which would otherwise be free to
    // replace it.
    if (desc.video != Video::Headless && why_.empty() && !openVideo(desc)) return;
    // Reached by Null, and by Auto when no window was opened.
    if (!renderer_ && desc.renderer != Renderer::None)
        renderer_ = bp::createNullRenderer({float(desc.width), float(desc.height)});
    if (renderer_) renderer_->install(*world_);

    if (desc.physics) physics_ = std::make_unique<bp::PhysicsWorld>(*world_);

    if (desc.ui) {
        ui_ = std::make_unique<bp::UiSystem>(*world_);
        if (renderer_) ui_->setScreenSize(renderer_->drawableSize());
        if (renderer_ && desc.uiPainter) {
            painter_ = std::make_unique<bp::UiRenderer>();
            painter_->attach(*renderer_, *ui_);
        }
    }

    if (desc.audio != Audio::None) {
        bp::AudioDeviceDesc audio;
        audio.backend = desc.audio == Audio::Device ? bp::AudioDeviceDesc::Backend::Auto
                                                    : bp::AudioDeviceDesc::Backend::Silent;
        audio_ = bp::AudioDevice::open(audio);
        audio_->install(*world_);
    }
}

// Returns false with why_ filled. What was started before the failure stays in the members for
// close() to undo.
bool Host::openVideo(const HostDesc& desc) {
    if (!bp::startDesktopVideo(why_)) return false;
    // Set straight after the start succeeds, so close() stops SDL video even when a later step
    // here fails.
    sdlVideo_ = true;
    if (desc.needsDisplay && bp::desktopVideoFellBackOffscreen()) {
        why_ =
            "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset or unreachable); "
            "use --headless, or SDL_VIDEODRIVER=offscreen to draw off screen on purpose";
        return false;
    }
    window_ = bp::Window::open({.title = "Bus Parking",
                                .width = desc.width,
                                .height = desc.height,
                                .hidden = desc.video == Video::HiddenWindow,
                                .vsync = desc.vsync,
                                .gles = desc.gles});
    if (!window_) {
        why_ = "cannot open a window with OpenGL 3.3 (see the log above)";
        return false;
    }
    // Other choices leave renderer_ empty, and the constructor then makes the null renderer or
    // none.
    if (desc.renderer == Renderer::Auto) {
        renderer_ = bp::createGLRenderer(*window_);
        if (!renderer_) {
            why_ = "cannot start the OpenGL 3.3 renderer (see the log above)";
            return false;
        }
    }
    sdlInput_ = std::make_unique<bp::SdlInputBackend>();
    sdlInput_->attachWindow(window_->sdl());
    input_->addBackend(sdlInput_.get());
    return true;
}

Host::~Host() {
    close();
}

// Runs once, whether called by hand or by the destructor. Order matters: the painter lets go of
// the renderer and the UI before either is destroyed, and the renderer and SDL input go before the
// window they were made with.
void Host::close() {
    if (closed_) return;
    closed_ = true;
    // Parts are closed while the services still exist, the last added first, so a part can still
    // use the host and the parts added before it.
    for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) (*it)->close(*this);
    if (audio_) audio_->uninstall(*world_);
    if (painter_) painter_->detach();
    painter_.reset();
    ui_.reset();
    // The bodies let go of Bullet before the World's objects go.
    physics_.reset();
    if (renderer_) renderer_->uninstall(*world_);
    renderer_.reset();
    if (sdlInput_) input_->removeBackend(sdlInput_.get());
    sdlInput_.reset();
    window_.reset();
    if (sdlVideo_) bp::stopDesktopVideo();
    sdlVideo_ = false;
    input_->removeBackend(scripted_.get());
}

// Without SDL video there are no events to handle, and the result is true.
bool Host::pumpEvents() {
    if (!sdlVideo_) return true;
    const bool open = bp::pollDesktopEvents([this](const SDL_Event& e) {
        // An event the window takes is not passed on to the input. It may have changed the
        // drawable size, so the UI is told at once.
        if (window_ && window_->handleEvent(e)) {
            if (ui_ && renderer_) ui_->setScreenSize(renderer_->drawableSize());
            return;
        }
        if (sdlInput_) sdlInput_->handleEvent(e);
    });
    // The close button sets one flag or the other, depending on who handles it. A stop signal sets
    // quit_ in either case, and quit_ is not cleared again, so later calls keep returning false.
    if (!open) (closeGoesToGame_ ? closeRequested_ : quit_) = true;
    if (bp::desktopStopSignalled()) quit_ = true;
    if (ui_ && renderer_) ui_->setScreenSize(renderer_->drawableSize());
    return !quit_;
}

bool Host::windowUnseen() const {
    return window_ && window_->unseen();
}

void Host::requestScreenshot(const std::string& path) {
    if (renderer_) renderer_->requestScreenshot(path);
}

// Needs at least one screenshot written and the latest one not failed.
bool Host::screenshotWritten() const {
    return renderer_ && renderer_->screenshotsWritten() > 0 && !renderer_->lastScreenshotFailed();
}

// Parts write last, into the same object, so a part that uses an existing key replaces the host's
// value.
void Host::describe(nlohmann::json& d) const {
    if (renderer_) d["renderer"] = renderer_->backendName();
    if (audio_) d["audio"] = audio_->isSilent() ? "silent" : "openal";
    for (const auto& part : parts_) part->describe(d);
}

}  // namespace host
