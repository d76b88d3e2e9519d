// The level number that event names carry: the stored current level (the same key the
// game's progress accessor reads), zero-based, in decimal.
#pragma once

namespace bp {
class World;
}

namespace TarvoPkg {

inline constexpr const char* kCurrentLevelKey = "currentLevel";

// 0 when the world has no preference store.
int CurrentLevelForEvents(const bp::World& world);

}  // namespace TarvoPkg
