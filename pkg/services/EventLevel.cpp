/*
 * Reads the stored level afresh on each call, giving 0 when the key is absent.
 */
#include "pkg/services/EventLevel.h"

#include "core/World.h"
#include "prefs/PrefStore.h"

namespace TarvoPkg {

int CurrentLevelForEvents(const bp::World& world) {
    const auto* prefs = world.service<bp::PrefStore>();
    return prefs ? prefs->getInt(kCurrentLevelKey, 0) : 0;
}

}  // namespace TarvoPkg
