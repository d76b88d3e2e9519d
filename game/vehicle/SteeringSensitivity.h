// The player's steering sensitivity (the settings panel's slider, stored as the float
// "Sensitivity") as a factor on the steering rate of every control set, read when a
// level starts. The slider's default, 0.5, is the tuned steering exactly.
#pragma once

namespace bp {
class PrefStore;
}

inline constexpr const char* kSensitivityKey = "Sensitivity";
inline constexpr float kDefaultSensitivity = 0.5f;

// 1 at 0.5 (and when none is stored or the value is not a number), 2 at 1, never below
// 0.2 so a slider at its left end still steers.
float SteeringSensitivityScale(const bp::PrefStore& prefs);
