/*
 * Adds one object that checks for Escape or the gamepad's Back in each update and then loads the
 * main menu; without an input service it does nothing.
 */
#include "scenes/PlayKeys.h"

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/World.h"
#include "game/state/Splash.h"
#include "input/Input.h"

namespace scenes {

namespace {

class PlayKeys : public bp::Component {
    BP_COMPONENT(PlayKeys)
  public:
    void Update() override {
        const bp::Input* input = world().service<bp::Input>();
        if (!input) return;
        if (input->keyDown(bp::Key::Escape) || input->gamepad().buttonDown(bp::GamepadButton::Back)) {
            // Set before the load starts, so the menu can see it.
            Splash::isBackFromGameplay = true;
            world().loadSceneAsync("MainMenu");
        }
    }
};

}  // namespace

void addPlayKeys(bp::World& world) {
    bp::World::BuildScope scope(world);
    world.createObject("PlayKeys").addComponent<PlayKeys>();
}

}  // namespace scenes
