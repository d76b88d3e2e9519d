// Desktop keys while a level is played: Escape (or the pad's Back) goes back to the menu's
// mode selection. Stands in until the gameplay scene has its pause panel.
#pragma once

namespace bp {
class World;
}

namespace scenes {

void addPlayKeys(bp::World& world);

}  // namespace scenes
