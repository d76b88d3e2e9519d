/*
 * Forwards event names to the engine's analytics, putting the stored level number in front of
 * gameplay events; without a preference store that number is 0.
 */
#include "pkg/services/AnalyticsManager.h"

#include "core/Slot.h"
#include "pkg/services/EventLevel.h"
#include "services/AnalyticsService.h"

namespace TarvoPkg {

void AnalyticsManager::Awake() {
    bp::claimLatest(Instance, *this);
}

void AnalyticsManager::SimpleEvent(const std::string& str) {
    bp::sendCustomEvent(world(), str);
}

void AnalyticsManager::GameplayEvent(const std::string& str) {
    bp::sendCustomEvent(world(), std::to_string(CurrentLevelForEvents(world())) + "-" + str);
}

}  // namespace TarvoPkg
