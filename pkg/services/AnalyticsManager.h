// The facade over the engine's analytics: a plain event, and an event named after the
// level in play. Scene-local: the last one created holds the slot.
#pragma once

#include <string>

#include "core/Component.h"
#include "core/Handle.h"

namespace TarvoPkg {

class AnalyticsManager : public bp::Component {
    BP_COMPONENT(AnalyticsManager)
    BP_OPS(AnalyticsManager, BP_OP_STRING(AnalyticsManager, SimpleEvent),
           BP_OP_STRING(AnalyticsManager, GameplayEvent))

  public:
    static inline bp::Ref<AnalyticsManager> Instance;

    void Awake() override;

    // The event `str` as it stands.
    void SimpleEvent(const std::string& str);
    // The current level, "-" and `str`: level 12 and "Show-Admob-Rect" give 12-Show-Admob-Rect.
    void GameplayEvent(const std::string& str);
};

}  // namespace TarvoPkg
