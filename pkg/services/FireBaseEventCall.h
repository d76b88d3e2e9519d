// Scene controls report themselves to the analytics service through this: the control's
// own name followed by the current level (Tap on level 3 is Tap3).
#pragma once

#include <string>

#include "core/Component.h"

class FireBaseEventCall : public bp::Component {
    BP_COMPONENT(FireBaseEventCall)
    BP_OPS(FireBaseEventCall, BP_OP_STRING(FireBaseEventCall, EventLevelCall))

  public:
    void EventLevelCall(const std::string& str);
};
