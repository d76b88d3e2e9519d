#include "scenes/GamePlaySettings.h"

#include "game/levels/LevelManager.h"
#include "scenes/FrontendKit.h"
#include "ui/Button.h"

namespace scenes {

bp::GameObject* addGamePlaySettingsPanel(bp::World& world, bp::GameObject& canvas, bp::LevelManager& level) {
    bp::GameObject& panel = buildSettingsPanel(world, canvas);
    // Closing in a level also gives the orbit camera back, as the level controller does.
    if (bp::GameObject* close = panel.findPath("Card/Close"))
        if (auto* b = close->getComponent<bp::Button>()) b->onClick.push_back({&level, "SettingPanelClose"});
    return &panel;
}

}  // namespace scenes
