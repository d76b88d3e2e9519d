// The one place a World is assembled with chosen backends: the game's main, the tests,
// the benchmarks and the tools all build theirs here, so they run on the same set-up.
//
//   host::Host h;                                        // headless, null renderer, silence
//   host::Host g({.video = host::Video::HiddenWindow});  // a GL window that is never shown
//   if (!g.ok()) skip(g.why());
//
// What it holds, in the order it is made (the engine calls its systems in that order):
// the store and its end-of-frame commit, input with a scripted backend, the window and
// SDL input, the renderer, physics, the UI with its painter, audio. Later parts (the
// outside services and their fakes) are added with add() and closed first.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/World.h"

namespace bp {
class AudioDevice;
class InputSystem;
class PhysicsWorld;
class PrefStore;
class RenderSystem;
class ScriptedInput;
class SdlInputBackend;
class UiRenderer;
class UiSystem;
class Window;
}  // namespace bp

namespace host {

enum class Video {
    Headless,      // no SDL video at all
    Window,        // a window on the desktop
    HiddenWindow,  // a window that is never shown (screenshots of headless runs, GL tests)
};
enum class Renderer {
    Auto,  // GL with a window, null without
    Null,  // draws nothing, at the given size
    None,  // no render system (physics-only worlds)
};
enum class Audio {
    Silent,  // the silent backend: sources play and end on time, nothing is heard
    Device,  // the sound card, falling back to silence when there is none
    None,    // no audio service
};
enum class Store {
    Memory,  // an in-memory preference store
    Sqlite,  // the SQLite store at storePath
    Given,   // `store` below, owned by the caller (main opens its own with fallbacks)
    None,    // no preference store
};

struct HostDesc {
    Video video = Video::Headless;
    // A window someone must see (not a screenshot run): refused when SDL would fall back
    // to drawing off screen on its own, which runs unseen for ever.
    bool needsDisplay = false;
    bool gles = false;  // an OpenGL ES 3.0 context (the phones' API)
    Renderer renderer = Renderer::Auto;
    Audio audio = Audio::Silent;
    Store store = Store::Memory;
    std::filesystem::path storePath = {};  // Store::Sqlite
    bp::PrefStore* given = nullptr;        // Store::Given
    bool physics = true;
    bool ui = true;                  // the UI system
    bool uiPainter = true;           // ...painted by the renderer (when there is one)
    int width = 1280, height = 720;  // window size in points, or the null renderer's pixels
    bool vsync = true;               // windows only
};

class Host;

// Something a host carries besides the engine systems: the outside services, the ad and
// analytics fakes. Opened when added, closed in reverse order before the engine systems.
class HostPart {
  public:
    virtual ~HostPart() = default;
    virtual void open(Host&) {}
    virtual void close(Host&) {}
    // Adds what the part knows to a state dump.
    virtual void describe(nlohmann::json&) const {}
};

class Host {
  public:
    explicit Host(const HostDesc& desc = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // False with why() filled when a window, its GL context or the SQLite store was asked
    // for and cannot be had; what could be made is there and closes cleanly.
    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }

    bp::World& world() { return *world_; }
    bp::World* operator->() { return world_.get(); }
    const bp::World& world() const { return *world_; }
    const bp::World* operator->() const { return world_.get(); }
    bp::PrefStore* prefs() { return store_; }
    bp::InputSystem& input() { return *input_; }
    bp::ScriptedInput& scripted() { return *scripted_; }
    bp::Window* window() { return window_.get(); }
    bp::SdlInputBackend* sdlInput() { return sdlInput_.get(); }
    bp::RenderSystem* renderer() { return renderer_.get(); }
    bp::PhysicsWorld* physics() { return physics_.get(); }
    bp::UiSystem* ui() { return ui_.get(); }
    bp::UiRenderer* uiPainter() { return painter_.get(); }
    bp::AudioDevice* audio() { return audio_.get(); }

    // Opens `part` on this host; the host closes it.
    template <class T>
    T& add(std::unique_ptr<T> part) {
        T& ref = *part;
        parts_.push_back(std::move(part));
        ref.open(*this);
        return ref;
    }

    // Handles pending window events; false once the player closed the window.
    bool pumpEvents();
    bool quitRequested() const { return quit_; }
    // With this on, the window's close button does not quit: it is reported once by
    // takeCloseRequest, and the game decides (the menu asks first, see bp::AppExit).
    void setCloseGoesToGame(bool on) { closeGoesToGame_ = on; }
    bool takeCloseRequest() { return std::exchange(closeRequested_, false); }
    // Minimised or hidden: nobody sees the frames, so the loop may slow right down.
    bool windowUnseen() const;

    void requestScreenshot(const std::string& path);
    bool screenshotWritten() const;

    // The dump fields the host knows (renderer, audio) and its parts'.
    void describe(nlohmann::json& dump) const;

    // Closes the parts and the systems (the destructor does it too); the World stays.
    void close();

  private:
    bool openVideo(const HostDesc& desc);

    std::string why_;
    bool sdlVideo_ = false;
    bool quit_ = false;
    bool closeGoesToGame_ = false;
    bool closeRequested_ = false;
    bool closed_ = false;
    std::unique_ptr<bp::PrefStore> ownedStore_;
    bp::PrefStore* store_ = nullptr;
    std::unique_ptr<bp::World> world_;
    std::unique_ptr<bp::EngineSystem> commit_;
    std::unique_ptr<bp::InputSystem> input_;
    std::unique_ptr<bp::ScriptedInput> scripted_;
    std::unique_ptr<bp::Window> window_;
    std::unique_ptr<bp::SdlInputBackend> sdlInput_;
    std::unique_ptr<bp::RenderSystem> renderer_;
    std::unique_ptr<bp::PhysicsWorld> physics_;
    std::unique_ptr<bp::UiSystem> ui_;
    std::unique_ptr<bp::UiRenderer> painter_;
    std::unique_ptr<bp::AudioDevice> audio_;
    std::vector<std::unique_ptr<HostPart>> parts_;
};

}  // namespace host
