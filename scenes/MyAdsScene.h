// "MyAds": the game's title card, and the objects that live for the rest of the run
// once it has been shown: the game splash, the sound manager and the package audio
// object (each keeps the first of its kind and removes later copies).
#pragma once

namespace bp {
class World;
}

namespace scenes {

inline constexpr const char* kMyAds = "MyAds";

void buildMyAdsScene(bp::World& world);

}  // namespace scenes
