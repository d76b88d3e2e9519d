#include "app/GameSystems.h"

#include <SDL.h>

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

GameSystems::GameSystems() = default;
GameSystems::~GameSystems() = default;

bool GameSystems::open(bp::World& world, const GameSystemsDesc& desc, std::string& why) {
    if (desc.window) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            why = std::string("cannot start SDL video: ") + SDL_GetError();
            return false;
        }
        sdlVideo_ = true;
        // Controllers, rumble and sensors are extras: the game drives without them.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0)
            bp::logWarn("no game controller support: %s", SDL_GetError());
        if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) bp::logWarn("no sensor support: %s", SDL_GetError());

        window_ = bp::Window::open({.title = "Bus Parking",
                                    .width = desc.width,
                                    .height = desc.height,
                                    .hidden = desc.hiddenWindow});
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
    if (painter_) painter_->detach();
    painter_.reset();
    ui_.reset();
    physics_.reset();
    if (renderer_) renderer_->uninstall(world);
    renderer_.reset();
    sdlInput_.reset();
    window_.reset();
    if (sdlVideo_) SDL_Quit();
    sdlVideo_ = false;
}

bool GameSystems::pumpEvents() {
    if (!sdlVideo_) return true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            closeRequested_ = true;
            continue;
        }
        if (window_ && window_->handleEvent(e)) {
            if (ui_ && renderer_) ui_->setScreenSize(renderer_->drawableSize());
            continue;
        }
        if (sdlInput_) sdlInput_->handleEvent(e);
    }
    if (ui_ && renderer_) ui_->setScreenSize(renderer_->drawableSize());
    return !quit_;
}

void GameSystems::requestScreenshot(const std::string& path) {
    if (renderer_) renderer_->requestScreenshot(path);
}

bool GameSystems::screenshotWritten() const {
    return renderer_ && renderer_->screenshotsWritten() > 0 && !renderer_->lastScreenshotFailed();
}

void GameSystems::addDumpFields(GameAutomationHost& host) {
    host.dumpExtensions.push_back([this](nlohmann::json& d) {
        if (renderer_) d["renderer"] = renderer_->backendName();
        if (audio_) d["audio"] = audio_->isSilent() ? "silent" : "openal";
    });
}
