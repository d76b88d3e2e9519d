// The first scene the game opens: the long-lived holders of the player's progress and
// the cross-scene flags, which keep themselves alive across every later load.
#pragma once

namespace bp {
class World;
}

namespace scenes {

void buildStartScene(bp::World& world);
// The log switch, the services' bootstrap and the reminder: part of the start scene,
// and added to the first scene of a run that starts elsewhere (--level, --sandbox).
void buildServicesObject(bp::World& world);

}  // namespace scenes
