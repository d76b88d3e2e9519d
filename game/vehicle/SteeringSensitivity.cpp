/*
 * The stored value is tested for being finite before the division because clamp would let a NaN
 * through.
 */
#include "game/vehicle/SteeringSensitivity.h"

#include <algorithm>
#include <cmath>

#include "prefs/PrefStore.h"

float SteeringSensitivityScale(const bp::PrefStore& prefs) {
    float s = prefs.getFloat(kSensitivityKey, kDefaultSensitivity);
    if (!std::isfinite(s)) s = kDefaultSensitivity;
    return std::clamp(s / kDefaultSensitivity, 0.2f, 2.f);
}
