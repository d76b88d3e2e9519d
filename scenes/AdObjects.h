// The advertising layer's scene data: the object that carries the ad manager, both
// network controllers, the ad gate's two components, the rating dialog and the ad views,
// filled from the ad settings, and the ad test menu scene.
#pragma once

namespace bp {
class World;
class GameObject;
}  // namespace bp

namespace scenes {

inline constexpr const char* kAdTestMenu = "AdTestMenu";

// Creates the ad objects in the scene being built (the manager keeps them across loads
// and removes a later copy). Needs world.service<TarvoPkg::AdPlatform>() for the
// identifiers; without it the controllers keep empty identifiers and no ads come.
bp::GameObject& buildAdObjects(bp::World& world);

// The ad test menu: the ad objects plus a panel of buttons, one per ad operation.
void buildAdTestMenu(bp::World& world);

}  // namespace scenes
