// The game's scenes on a World with the null renderer, input, UI, an in-memory store
// and recording device services, stepped at 60 frames a second. Every static slot and
// flag the front end uses starts empty, as at process start.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "core/Log.h"
#include "device/AppExit.h"
#include "device/UrlOpener.h"
#include "game/frontend/LevelSelectionManager.h"
#include "game/frontend/MenuManager.h"
#include "game/frontend/SoundManager.h"
#include "game/state/GameStats.h"
#include "game/state/SaveValues.h"
#include "game/state/Splash.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "physics/PhysicsWorld.h"
#include "pkg/audio/Audio.h"
#include "pkg/report/UserReport.h"
#include "prefs/MemoryPrefStore.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"
#include "scenes/GameScenes.h"
#include "ui/Button.h"
#include "ui/RectTransform.h"
#include "ui/UiSystem.h"

namespace bp::test {

inline void resetFrontendStatics() {
    Splash::isBackFromGameplay = false;
    Splash::isoneTime = false;
    Splash::_instance.reset();
    SaveValues::isBackFromGameplay = false;
    SaveValues::isClassicMode = SaveValues::isModernMode = SaveValues::isChallengeMode = false;
    SaveValues::_instance.reset();
    GameStats::Instance.reset();
    SoundManager::Instance.reset();
    TarvoPkg::Audio::Instance.reset();
    TarvoPkg::UserReport::Instance.reset();
    MenuManager::instance.reset();
    LevelSelectionManager::Instance.reset();
}

// A stand-in ad manager that records what the menus ask of it, found by its class name
// as the real one is.
class MyAdsManager : public Component {
    BP_COMPONENT(MyAdsManager)
  public:
    std::vector<std::string> calls;
    bool callOp(std::string_view name, const OpArg&) override {
        calls.emplace_back(name);
        return true;
    }
};

// An in-memory store that counts its commits (the frame loop's commit is not installed
// here, so every commit comes from the game code).
class CountingPrefStore : public PrefStore {
  public:
    int getInt(std::string_view key, int def) const override { return inner_.getInt(key, def); }
    float getFloat(std::string_view key, float def) const override { return inner_.getFloat(key, def); }
    bool hasKey(std::string_view key) const override { return inner_.hasKey(key); }
    void setInt(std::string_view key, int value) override { inner_.setInt(key, value); }
    void setFloat(std::string_view key, float value) override { inner_.setFloat(key, value); }
    void commitFrame() override {
        ++commits_;
        inner_.commitFrame();
    }
    std::vector<Entry> entries() const override { return inner_.entries(); }
    int commits() const { return commits_; }

  private:
    MemoryPrefStore inner_;
    int commits_ = 0;
};

struct FrontendWorld {
    CountingPrefStore prefs;  // outlives the world
    TestWorld w;
    std::unique_ptr<RenderSystem> renderer = createNullRenderer({1280, 720});
    PhysicsWorld physics{w.world};
    InputSystem input{w.world};
    ScriptedInput keys;
    UiSystem ui{w.world};
    AppExit app;
    RecordingUrlOpener urls;
    DataDirectory dataDir;

    explicit FrontendWorld(const std::string& dir = "") : dataDir{dir} {
        resetFrontendStatics();
        w->provide<PrefStore>(&prefs);
        w->provide<AppExit>(&app);
        w->provide<UrlOpener>(&urls);
        w->provide<DataDirectory>(&dataDir);
        renderer->install(w.world);
        input.addBackend(&keys);
        ui.setScreenSize(renderer->drawableSize());
        scenes::registerGameScenes(w.world);
        Log::get().clearRecent();
    }
    ~FrontendWorld() {
        renderer->uninstall(w.world);
        resetFrontendStatics();
    }

    World* operator->() { return &w.world; }
    const World* operator->() const { return &w.world; }
    void frames(int n) { w.frames(n); }
    void step(float seconds) { w.step(seconds); }
    World& world() { return w.world; }

    // The long-lived holders the start scene would have made, then the menu scene.
    void openMenu() {
        {
            World::BuildScope scope(w.world);
            auto& o = w->createObject("GameState");
            o.addComponent<SaveValues>();
            o.addComponent<GameStats>();
            GameObject& ads = w->createObject("Ads");
            ads.addComponent<MyAdsManager>();
            w->dontDestroyOnLoad(ads);
        }
        frames(1);  // the holders move to the persistent root at the end of the frame
        w->loadSceneNow("MainMenu");
        frames(2);
    }
    MyAdsManager* ads() const { return w.world.findObjectOfType<MyAdsManager>(); }

    bool showing(std::string_view path) const {
        GameObject* o = w.world.find(path);
        return o && o->activeInHierarchy();
    }
    // A finger on the topmost button whose binding calls `call` (with `arg`), lifted
    // the next frame: through hit-testing, as a player's tap.
    bool tap(std::string_view call, std::optional<int> arg = std::nullopt) {
        auto b = ui.findButton(call, arg);
        if (!b) return false;
        ui.events().injectTap(b->center);
        frames(3);
        return true;
    }
    bool tapObject(std::string_view path) {
        for (const UiWidgetInfo& wi : ui.widgets())
            if (wi.path == path || wi.object->name == path) {
                ui.events().injectTap(wi.center);
                frames(3);
                return true;
            }
        return false;
    }
    void pressKey(Key k) {
        keys.tapKey(k);
        frames(2);
    }
};

}  // namespace bp::test
