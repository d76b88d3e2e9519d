#include "scenes/GamePlaySettings.h"

namespace scenes {

bp::GameObject* addGamePlaySettingsPanel(bp::World& /*world*/, bp::GameObject& /*canvas*/,
                                         bp::LevelManager& /*level*/) {
    return nullptr;
}

}  // namespace scenes
