// Switches the engine's log output on or off for the whole program, when created.
#pragma once

#include "core/Component.h"

namespace TarvoPkg {

class LogsManager : public bp::Component {
    BP_COMPONENT(LogsManager)
  public:
    bool enableLogs = true;

    void Awake() override;
};

}  // namespace TarvoPkg
