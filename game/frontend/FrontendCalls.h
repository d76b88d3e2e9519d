// Small helpers the menu components share: switching a referenced panel, and the calls
// into services that may not be live (the ad manager, the sound manager), which are
// skipped when nobody answers.
#pragma once

#include <string_view>

#include "core/GameObject.h"
#include "core/Handle.h"

namespace bp {
class World;
class PrefStore;
}  // namespace bp

namespace frontend {

// Switches the object when the reference is live; a missing panel is scene data gone
// wrong and is logged once per call site, never a crash.
void show(const bp::Ref<bp::GameObject>& object, bool on, const char* what);

// Asks the live ad manager for `op` ("ShowAdmobBanner", ...); nothing when none is live.
void adManager(bp::World& world, std::string_view op);

// The button click of the sound manager, when one is live.
void buttonClick();

// The stored volumes the settings sliders chose ("MusicVolume", "SfxVolume"), 1 when
// never chosen; stored values outside [0, 1] read as the nearest end.
inline constexpr const char* kMusicVolumeKey = "MusicVolume";
inline constexpr const char* kSfxVolumeKey = "SfxVolume";
float storedVolume(const bp::PrefStore* prefs, const char* key);

}  // namespace frontend
