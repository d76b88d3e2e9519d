// The first scene the game opens: the package splash with the studio's badge, the
// user-report facility and the package manager object it switches on, and the
// long-lived holders of the player's progress, which keep themselves alive across
// every later load.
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
