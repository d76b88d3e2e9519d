/*
 * Appends the stored level number directly to the given name, with no separator.
 */
#include "pkg/services/FireBaseEventCall.h"

#include "pkg/services/EventLevel.h"
#include "services/AnalyticsService.h"

void FireBaseEventCall::EventLevelCall(const std::string& str) {
    bp::logAnalyticsEvent(world(), str + std::to_string(TarvoPkg::CurrentLevelForEvents(world())));
}
