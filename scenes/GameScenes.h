// Every scene the game can load, registered by name on a World. The app, the tests and
// the benchmarks all build scenes through here, so they see the same objects.
#pragma once

#include <string>

namespace bp {
class World;
}

namespace scenes {

inline constexpr const char* kStart = "Start";
inline constexpr const char* kSandbox = "Sandbox";
inline constexpr const char* kMainMenu = "MainMenu";

void registerGameScenes(bp::World& world);

// Where the start scene hands over: the first scene of the game flow once it exists,
// the sandbox lot until then.
std::string sceneAfterStart(const bp::World& world);

}  // namespace scenes
