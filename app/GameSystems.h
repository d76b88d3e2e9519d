// The engine systems the game runs on, opened and closed together: the window and its
// event pump, SDL input, the renderer (GL in a window, null headless), the UI system,
// audio (the sound card, or silence headless) and physics. main() picks the options;
// tests and benchmarks that want the whole game use this too.
#pragma once

#include <memory>
#include <string>

namespace bp {
class World;
class UiSystem;
class SdlInputBackend;
class AudioDevice;
class RenderSystem;
class Window;
class UiRenderer;
class PhysicsWorld;
}  // namespace bp

class GameAutomationHost;

struct GameSystemsDesc {
    bool window = true;         // false: no SDL video at all, the null renderer
    bool hiddenWindow = false;  // a window that is never shown (screenshots of headless runs)
    // A window someone must see (not a screenshot run): refused when SDL would fall back
    // to drawing off screen on its own, which runs unseen for ever.
    bool needsDisplay = false;
    bool sound = true;               // false: the silent audio backend
    int width = 1280, height = 720;  // window size in points
    bool gles = false;               // an OpenGL ES 3.0 context (the phones' API)
};

class GameSystems {
  public:
    GameSystems();
    ~GameSystems();
    GameSystems(const GameSystems&) = delete;
    GameSystems& operator=(const GameSystems&) = delete;

    // False with `why` filled when a window was asked for and cannot be had.
    bool open(bp::World& world, const GameSystemsDesc& desc, std::string& why);
    void close(bp::World& world);

    // Handles pending window events; false once the player closed the window.
    bool pumpEvents();
    bool quitRequested() const { return quit_; }
    // Minimised or hidden: nobody sees the frames, so the loop may slow right down.
    bool windowUnseen() const;

    void requestScreenshot(const std::string& path);
    bool screenshotWritten() const;

    bp::UiSystem& ui() { return *ui_; }
    bp::SdlInputBackend* sdlInput() { return sdlInput_.get(); }
    bp::RenderSystem* renderer() { return renderer_.get(); }
    bp::AudioDevice* audio() { return audio_.get(); }

    // Adds the dump fields these systems know about (renderer, audio) to the host's dumps.
    void addDumpFields(GameAutomationHost& host);

  private:
    bool sdlVideo_ = false;
    bool quit_ = false;
    std::unique_ptr<bp::Window> window_;
    std::unique_ptr<bp::SdlInputBackend> sdlInput_;
    std::unique_ptr<bp::RenderSystem> renderer_;
    std::unique_ptr<bp::UiRenderer> painter_;
    std::unique_ptr<bp::UiSystem> ui_;
    std::unique_ptr<bp::AudioDevice> audio_;
    std::unique_ptr<bp::PhysicsWorld> physics_;
};
