#include "scenes/StartScene.h"

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/World.h"
#include "game/state/GameStats.h"
#include "game/state/SaveValues.h"
#include "game/state/Splash.h"
#include "pkg/services/CrashlyticsInit.h"
#include "pkg/services/LogsManager.h"
#include "pkg/services/NotificationManager.h"
#include "scenes/GameScenes.h"

namespace scenes {
namespace {

// Moves on once the start scene has had its first frame, so every holder has woken
// and claimed its slot before the next scene looks for it.
class StartHandover : public bp::Component {
    BP_COMPONENT(StartHandover)
  public:
    void Update() override {
        if (done_) return;
        done_ = true;
        world().loadScene(sceneAfterStart(world()));
    }

  private:
    bool done_ = false;
};

}  // namespace

void buildServicesObject(bp::World& world) {
    bp::World::BuildScope scope(world);
    auto& services = world.createObject("Services");
    services.addComponent<TarvoPkg::LogsManager>();
    services.addComponent<CrashlyticsInit>();
    services.addComponent<NotificationManager>();
}

void buildStartScene(bp::World& world) {
    bp::World::BuildScope scope(world);
    world.createObject("GameStats").addComponent<GameStats>();
    world.createObject("SaveValues").addComponent<SaveValues>();
    world.createObject("Splash").addComponent<Splash>();
    buildServicesObject(world);
    world.createObject("Handover").addComponent<StartHandover>();
}

}  // namespace scenes
